/*
 * Checks how an entry turns a decoded snapshot, a selected list id and a moment in time into what
 * a widget shows: its state, list, title, calendar day and link. The fixture pins the device time
 * zone and the app bundle, because state depends on the first and links on the second. The table
 * of state cases starts each time from a snapshot that counts as ready and changes part of it.
 * Links depend on state in turn, so an entry that is not ready gives a barer one.
 */
#include "widgets/core/plenda_entry.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/container_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/snapshot_fixture.h"
#include "widgets/core/snapshot_decoder.h"

namespace {

using plenda::ContentState;
using plenda::PlendaEntry;
using plenda::WidgetSnapshot;
using namespace plenda::testing;

class Entry : public ::testing::Test {
 protected:
  // The sample snapshot is ready only while the device zone matches its own. Without this line the
  // results would depend on the machine that runs the tests.
  void SetUp() override { env.set("TZ", "Asia/Shanghai"); }

  // Goes through JSON text and the decoder, so entries hold what a document really decodes to.
  // Each call gives a separate value, which a test may alter freely.
  static WidgetSnapshot snapshot() { return *plenda::decodeWidgetSnapshot(dumpJSON(sampleSnapshot())); }
  static PlendaEntry entry(std::optional<WidgetSnapshot> data, std::string list = "day-plenda",
                           bool showExpired = false) {
    PlendaEntry e;
    e.date = kNow;
    e.snapshot = std::move(data);
    e.selectedListId = std::move(list);
    e.showExpired = showExpired;
    return e;
  }

  ScopedEnvironment env;
  ScopedMainBundle bundle{std::string("group.test"), std::string("plenda")};
};

TEST_F(Entry, StateRulesInOrder) {
  struct Case {
    const char* name;
    std::string list;
    std::function<void(WidgetSnapshot&)> change;
    ContentState expected;
  };
  // Validity ends at the stated millisecond: kNowMs is already expired, kNowMs + 1 is still ready.
  // The recent list also needs listsValidUntil to lie ahead. A category must be offered as one in
  // listOptions, otherwise the state is needsSelection even though its summary is there; offered
  // but without a usable summary, it is loadingList.
  const Case cases[] = {
      {"ready day list", "day-plenda", [](WidgetSnapshot&) {}, ContentState::ready},
      {"locked beats expiry and account", "day-plenda",
       [](WidgetSnapshot& s) {
         // Sets three conditions at once. Taken alone, a validUntil of 0 would give expired and an
         // empty key unavailable, so the result shows that the lock is tested first.
         s.privacyState = "locked";
         s.validUntil = 0;
         s.accountKey.clear();
       },
       ContentState::locked},
      {"signed out", "day-plenda", [](WidgetSnapshot& s) { s.privacyState = "signedOut"; }, ContentState::signedOut},
      {"unknown privacy", "day-plenda", [](WidgetSnapshot& s) { s.privacyState = "READY"; }, ContentState::unavailable},
      {"no account", "day-plenda", [](WidgetSnapshot& s) { s.accountKey.clear(); }, ContentState::unavailable},
      {"other zone is expired", "day-plenda", [](WidgetSnapshot& s) { s.timeZone = "Europe/Paris"; },
       ContentState::expired},
      {"valid until now", "day-plenda", [](WidgetSnapshot& s) { s.validUntil = kNowMs; }, ContentState::expired},
      {"valid until a millisecond later", "day-plenda", [](WidgetSnapshot& s) { s.validUntil = kNowMs + 1; },
       ContentState::ready},
      {"day list without today", "day-plenda", [](WidgetSnapshot& s) { s.days.clear(); }, ContentState::ready},
      {"recent", "recent", [](WidgetSnapshot&) {}, ContentState::ready},
      {"recent without list validity", "recent", [](WidgetSnapshot& s) { s.listsValidUntil.reset(); },
       ContentState::expired},
      {"recent with lapsed lists", "recent", [](WidgetSnapshot& s) { s.listsValidUntil = kNowMs; },
       ContentState::expired},
      {"recent not yet summarised", "recent", [](WidgetSnapshot& s) { s.lists->erase(s.lists->begin()); },
       ContentState::loadingList},
      {"category offered", "category.work", [](WidgetSnapshot&) {}, ContentState::ready},
      {"folder id", "folder.home", [](WidgetSnapshot&) {}, ContentState::needsSelection},
      {"unresolved configuration value", "category-list", [](WidgetSnapshot&) {}, ContentState::needsSelection},
      {"category offered only as folder", "category.work",
       [](WidgetSnapshot& s) { s.listOptions->at(0).kind = "folder"; }, ContentState::needsSelection},
      {"same id as folder then category", "category.work",
       [](WidgetSnapshot& s) {
         // A copy, not a reference, because the insert below shifts the elements. With the folder
         // in front, a lookup that stopped at the first matching id would answer needsSelection.
         auto folder = s.listOptions->at(0);
         folder.kind = "folder";
         s.listOptions->insert(s.listOptions->begin(), folder);
       },
       ContentState::ready},
      {"no list options", "category.work", [](WidgetSnapshot& s) { s.listOptions.reset(); },
       ContentState::needsSelection},
      {"category without its trimmed variant", "category.work",
       [](WidgetSnapshot& s) { s.lists->at(1).withoutExpired.reset(); }, ContentState::loadingList},
  };
  // Kept out of the table because a case's change needs a snapshot to work on.
  EXPECT_EQ(entry(std::nullopt).state(), ContentState::unavailable);
  for (const auto& c : cases) {
    auto data = snapshot();
    c.change(data);
    // showExpired stays false here, which is why the last case, whose list lacks withoutExpired,
    // counts as still loading.
    EXPECT_EQ(entry(data, c.list).state(), c.expected) << c.name;
  }
}

TEST_F(Entry, SelectedListOfTheDay) {
  auto data = snapshot();
  // 7 differs from the list's total of 1, so the checks below can tell the two counts apart.
  data.days[0].dayPlendaVisibleTotal = 7;
  const auto list = entry(data, "day-plenda", true).selectedList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->id, "day-plenda");
  EXPECT_EQ(list->kind, "day-plenda");
  EXPECT_EQ(list->title, "Day Plenda");
  EXPECT_EQ(list->total, 1);
  EXPECT_EQ(list->visibleTotal, 7);
  EXPECT_EQ(list->tasks.size(), 1u);
  // The day's list carries no trimmed variant, yet the last check asks with showExpired false and
  // still gets a list.
  EXPECT_FALSE(list->withoutExpired);
  data.days[0].dayPlendaVisibleTotal.reset();
  EXPECT_EQ(entry(data).selectedList()->visibleTotal, 1);
}

// With showExpired the list comes back whole, with 2 tasks and its variant attached. Without it
// the variant's total and tasks take over, 1 of each, and no further variant hangs below.
TEST_F(Entry, SelectedListHonoursShowExpired) {
  const auto all = entry(snapshot(), "recent", true).selectedList();
  ASSERT_TRUE(all);
  EXPECT_EQ(all->tasks.size(), 2u);
  EXPECT_TRUE(all->withoutExpired);
  const auto trimmed = entry(snapshot(), "recent", false).selectedList();
  ASSERT_TRUE(trimmed);
  EXPECT_EQ(trimmed->title, "Recent");
  EXPECT_EQ(trimmed->total, 1);
  EXPECT_EQ(trimmed->tasks.size(), 1u);
  EXPECT_FALSE(trimmed->withoutExpired);
}

TEST_F(Entry, ListTitleFallsBackThroughOptionsAndFixedTitles) {
  auto data = snapshot();
  // Without the trimmed variant the category has no selected list, so its title has to come from
  // listOptions.
  data.lists->at(1).withoutExpired.reset();
  EXPECT_EQ(entry(data, "category.work").listTitle(), "Work");      // option title
  EXPECT_EQ(entry(data, "folder.home").listTitle(), "Home");        // options of any kind
  EXPECT_EQ(entry(data, "category.gone").listTitle(), "分类清单");
  EXPECT_EQ(entry(std::nullopt, "recent").listTitle(), "最近待办");
  EXPECT_EQ(entry(std::nullopt, "day-plenda").listTitle(), "Day Plenda");
  EXPECT_EQ(entry(data, "recent").listTitle(), "Recent");           // the summary's own title
}

TEST_F(Entry, SelectedCalendarDayUsesTheChosenKeyOrToday) {
  auto e = entry(snapshot());
  EXPECT_EQ(e.selectedCalendarDay()->date, "2026-01-15");
  e.selectedCalendarDateKey = "2026-01-16";
  EXPECT_EQ(e.selectedCalendarDay()->date, "2026-01-16");
  // A key outside the snapshot's days yields nothing; it does not fall back to today.
  e.selectedCalendarDateKey = "2030-01-01";
  EXPECT_FALSE(e.selectedCalendarDay());
  EXPECT_FALSE(entry(std::nullopt).selectedCalendarDay());
}

TEST_F(Entry, LinksOfAReadyEntry) {
  const std::string account = "&account=" + kAccountKey;
  EXPECT_EQ(entry(snapshot()).url(true, std::nullopt, std::nullopt, true),
            "plenda://widget/calendar?date=2026-01-15" + account + "&add=1");
  // The & and = inside the task id must be escaped, or the link would read as a task named "task"
  // followed by a separate parameter x.
  EXPECT_EQ(entry(snapshot(), "category.work").url(false, "2026-01-20", "task&x=1", false),
            "plenda://widget/day-plenda?date=2026-01-20" + account + "&list=category.work&task=task%26x%3D1");
}

TEST_F(Entry, LinksOfAnEntryThatIsNotReadyCarryTheDeviceDateAlone) {
  env.set("TZ", "Europe/Paris");
  auto e = entry(snapshot());  // snapshot in Shanghai: expired here
  e.date = 1768507200.0;       // 2026-01-15 20:00 UTC: the 16th in Shanghai, the 15th in Paris
  EXPECT_EQ(e.state(), ContentState::expired);
  // Task and add flag are dropped along with the account. The date is the 15th, so it follows the
  // device's zone and not the snapshot's, where it is already 04:00 on the 16th.
  EXPECT_EQ(e.url(false, std::nullopt, "t1", true), "plenda://widget/day-plenda?date=2026-01-15");
  EXPECT_EQ(entry(std::nullopt).url(true, "2026-02-03", "t", true), "plenda://widget/calendar?date=2026-02-03");
}

TEST_F(Entry, NoLinksWithoutAUsableScheme) {
  for (const char* scheme : {"", "not a scheme"}) {
    // Stands in for the fixture's bundle during one pass of the loop. A URL scheme may not contain
    // spaces, so the second value gives no link either.
    ScopedMainBundle other(std::string("group.test"), std::string(scheme));
    EXPECT_FALSE(entry(snapshot()).url(false, std::nullopt, std::nullopt, false)) << scheme;
  }
}

}  // namespace
