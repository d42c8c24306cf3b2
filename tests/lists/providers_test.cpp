/*
 * Runs the day list and calendar providers against a snapshot file in a test container and checks
 * the entries they build. Most tests concern the wait for a category that is offered but has no
 * summary yet: the provider leaves a hint for the host, pauses, reads the snapshot again and stops
 * at the first reason to. A fake clock makes the pauses instant, and its afterSleep hook plays the
 * host by changing the file between reads. The marker added to generatedAt then tells which read
 * an entry came from.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/sha256.h"
#include "tests/lists/lists_fixture.h"
#include "widgets/lists/calendar_provider.h"
#include "widgets/lists/calendar_selection_store.h"
#include "widgets/lists/day_plenda_provider.h"

namespace {

using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;
using platform::widgetkit::TimelineReloadPolicy;
using platform::widgetkit::WidgetFamily;
using namespace plenda;
using namespace plenda::testing;
namespace fs = std::filesystem;

const std::string kNewCategory = "category.new";

// The sample snapshot offering one more category, whose summary the host has
// not written yet; `marker` tells the snapshots of a test apart.
JSONValue withNewCategory(double marker = 0) {
  auto json = sampleSnapshot();
  member(json, "generatedAt") = kNowMs + marker;
  // Appended last, so a test can withdraw exactly this category with pop_back().
  member(json, "listOptions").array()->push_back(option(kNewCategory, "New", "category"));
  return json;
}

JSONValue withNewSummary(double marker, bool withoutExpired = true) {
  auto json = withNewCategory(marker);
  // All counts are zero and there are no tasks. An entry is still ready with it, because readiness
  // depends on the summary being there and not on its content.
  JSONValue summary =
      JSONValue::Object{{"id", kNewCategory}, {"title", "New"},    {"kind", "category"},         {"total", 0},
                        {"completed", 0},     {"visibleTotal", 0}, {"tasks", JSONValue::Array{}}};
  // Leaving this part out gives a summary that serves only configurations that show expired
  // to-dos.
  if (withoutExpired) {
    member(summary, "withoutExpired") =
        JSONValue::Object{{"total", 0}, {"completed", 0}, {"visibleTotal", 0}, {"tasks", JSONValue::Array{}}};
  }
  member(json, "lists").array()->push_back(summary);
  // One hour after now, in milliseconds, so the summaries are still current during the waits of
  // these tests.
  member(json, "listsValidUntil") = kNowMs + 3600000.0;
  return json;
}

DayPlendaConfigurationIntent showing(const std::string& list) {
  DayPlendaConfigurationIntent configuration;
  configuration.list = WidgetListEntity{list, list, std::nullopt};
  return configuration;
}

class DayPlendaTimeline : public ListsTest {
 protected:
  // Uses a new provider for each call, so nothing carries over between calls except the files and
  // the context.
  Timeline<PlendaEntry> timeline(const DayPlendaConfigurationIntent& configuration) {
    return DayPlendaProvider{}.timeline(configuration, {WidgetFamily::systemMedium, false}, context);
  }
  // The name is the digest of account key and list id joined together, so each pair has its own
  // hint file.
  fs::path hintFile() const {
    return container.container() / "list-selections" /
           (platform::foundation::sha256Hex(kAccountKey + kNewCategory) + ".json");
  }
  // After the n-th pause, do something (as the host would meanwhile).
  void onSleep(std::size_t n, std::function<void()> action) {
    // The hook already set is copied into the new one before the assignment and runs first, so
    // several onSleep() calls add up instead of replacing each other. Comparing the count with n
    // makes each action run after one pause only.
    clock.afterSleep = [this, n, action, previous = clock.afterSleep](FakeTaskClock& fake) {
      if (previous) previous(fake);
      if (fake.sleeps().size() == n) action();
    };
  }
  // Nothing returned means that the entry was built without a snapshot. The timeline has to hold
  // at least one entry, since front() is read unchecked.
  static std::optional<double> generatedAt(const Timeline<PlendaEntry>& timeline) {
    const auto& snapshot = timeline.entries.front().snapshot;
    if (!snapshot) return std::nullopt;
    return snapshot->generatedAt;
  }
};

TEST_F(DayPlendaTimeline, ACategoryWithoutSummaryHintsTheHostAndWaitsTenTimes) {
  write(withNewCategory());
  const auto result = timeline(showing(kNewCategory));
  // Ten pauses of 100,000,000 ns make one second, which is why the first entry below is dated kNow
  // + 1.0. That date is compared with a tolerance, as sums of tenths are not exact.
  EXPECT_EQ(clock.sleeps(), std::vector<std::uint64_t>(10, 100'000'000));
  ASSERT_TRUE(fs::exists(hintFile()));
  const auto hint = JSONValue::parse(readFile(hintFile()));
  EXPECT_EQ(*hint->find("listId")->string(), kNewCategory);
  // The stamp is the starting time and not one second later, so it was taken before the first
  // pause.
  EXPECT_EQ(*hint->find("updatedAt")->integer(), static_cast<std::int64_t>(kNowMs));
  ASSERT_EQ(result.entries.size(), 2u);  // now, and the end of the summaries' validity
  EXPECT_NEAR(result.entries.front().date, kNow + 1.0, 1e-6);
  // This date comes from the snapshot, so the wait does not shift it. The reload date, in
  // contrast, counts an hour from the end of the wait.
  EXPECT_EQ(result.entries.back().date, kNow + 3600);
  EXPECT_EQ(result.entries.front().state(), ContentState::loadingList);
  EXPECT_NEAR(result.policy.date(), kNow + 1.0 + 3600, 1e-6);
}

TEST_F(DayPlendaTimeline, TheWaitEndsWithTheReReadThatBringsTheSummary) {
  write(withNewCategory());
  // The summary appears after the third pause and is found by the read that follows, so the
  // remaining seven pauses are not spent.
  onSleep(3, [this] { write(withNewSummary(3)); });
  const auto result = timeline(showing(kNewCategory));
  EXPECT_EQ(clock.sleeps().size(), 3u);
  EXPECT_EQ(generatedAt(result), kNowMs + 3);
  EXPECT_EQ(result.entries.front().state(), ContentState::ready);
}

TEST_F(DayPlendaTimeline, EachEarlyExitOfTheWait) {
  struct Case {
    const char* name;
    std::function<void(const ContainerFixture&)> hostDoes;
    bool withSnapshot;  // built from the re-read snapshot, or with none
  };
  // Wraps a change to the JSON into a host action. The change is captured by copy, because the
  // returned function runs long after this call has ended. Marker 7 separates the rewritten
  // snapshot from the first one, which has marker 0.
  const auto rewrite = [](auto change) {
    return [change](const ContainerFixture& fixture) {
      auto json = withNewCategory(7);
      change(json);
      fixture.writeSnapshot(dumpJSON(json));
    };
  };
  // A locked snapshot or one without the category is still used for the entry, while one of
  // another account, another zone or past its validity is not. For the last of these, validity
  // ends 50 ms after now and the first pause takes 100 ms, so the snapshot has expired by the
  // second read.
  const Case cases[] = {
      {"the snapshot is gone",
       [](const ContainerFixture& fixture) { fs::remove(fixture.container() / "snapshot.json"); }, false},
      {"locked", rewrite([](JSONValue& json) { member(json, "privacyState") = "locked"; }), true},
      {"another account", rewrite([](JSONValue& json) { member(json, "accountKey") = std::string(64, 'b'); }), false},
      {"another zone", rewrite([](JSONValue& json) { member(json, "timeZone") = "Asia/Tokyo"; }), false},
      {"no longer valid", rewrite([](JSONValue& json) { member(json, "validUntil") = kNowMs + 50; }), false},
      {"the category is gone", rewrite([](JSONValue& json) { member(json, "listOptions").array()->pop_back(); }), true},
      {"the summary arrived",
       [](const ContainerFixture& fixture) { fixture.writeSnapshot(dumpJSON(withNewSummary(7))); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, because the case before has removed or replaced the file.
    write(withNewCategory());
    // A new clock starts each case at kNow with no pauses counted. The context has to be pointed
    // at it each time, as the clock ends with its round of the loop.
    FakeTaskClock fresh(kNow);
    context.clock = &fresh;
    fresh.afterSleep = [&](FakeTaskClock&) { c.hostDoes(container); };
    auto configuration = showing(kNewCategory);
    const auto result = DayPlendaProvider{}.timeline(configuration, {WidgetFamily::systemSmall, false}, context);
    EXPECT_EQ(fresh.sleeps().size(), 1u);
    EXPECT_EQ(generatedAt(result), c.withSnapshot ? std::optional(kNowMs + 7) : std::nullopt);
  }
}

TEST_F(DayPlendaTimeline, ChangingWhatTheConfigurationResolvesToEndsTheWait) {
  // "category-list" without a chosen category shows the uncategorised one;
  // the host marking another category so switches the list.
  auto json = withNewCategory();
  member(element(member(json, "listOptions"), 2), "isUncategorized") = true;
  write(json);
  onSleep(2, [this] {
    auto moved = withNewCategory(2);
    // Built from scratch, so the flag on index 2 is gone and only index 0, category.work, is
    // marked. The configuration now resolves to that list, and the wait for the old one has no
    // purpose.
    member(element(member(moved, "listOptions"), 0), "isUncategorized") = true;
    write(moved);
  });
  const auto result = timeline(showing("category-list"));
  EXPECT_EQ(clock.sleeps().size(), 2u);
  EXPECT_EQ(generatedAt(result), kNowMs + 2);
  EXPECT_EQ(result.entries.front().selectedListId, "category.work");
}

TEST_F(DayPlendaTimeline, CancellingTheTaskBuildsFromTheLastSnapshotRead) {
  write(withNewCategory());
  onSleep(1, [this] { write(withNewCategory(1)); });
  // The summary is written together with the cancellation but is not picked up: cancelling is
  // noticed after the pause and before the next read. The entry therefore keeps marker 1 and is
  // still loading.
  onSleep(2, [this] {
    write(withNewSummary(2));
    context.cancellation.cancel();
  });
  const auto result = timeline(showing(kNewCategory));
  EXPECT_EQ(clock.sleeps().size(), 2u);
  EXPECT_EQ(generatedAt(result), kNowMs + 1);
  EXPECT_EQ(result.entries.front().state(), ContentState::loadingList);
}

TEST_F(DayPlendaTimeline, HiddenExpiredToDosNeedTheSummaryWithoutThem) {
  write(withNewCategory());
  // This summary arrives after the first pause but lacks the part without expired to-dos, so the
  // wait goes on until the full one arrives after the fourth.
  onSleep(1, [this] { write(withNewSummary(1, /*withoutExpired=*/false)); });
  onSleep(4, [this] { write(withNewSummary(4)); });
  auto configuration = showing(kNewCategory);
  configuration.showExpired = false;
  const auto result = timeline(configuration);
  EXPECT_EQ(clock.sleeps().size(), 4u);
  EXPECT_EQ(generatedAt(result), kNowMs + 4);
  EXPECT_FALSE(result.entries.front().showExpired);
  EXPECT_EQ(result.entries.front().state(), ContentState::ready);

  // Unset, any summary of the list will do.
  clock.afterSleep = nullptr;
  write(withNewSummary(9, /*withoutExpired=*/false));
  configuration.showExpired = std::nullopt;
  const auto unset = timeline(configuration);
  // The clock keeps counting across both calls, so a total still at four means that the second one
  // did not pause.
  EXPECT_EQ(clock.sleeps().size(), 4u);
  EXPECT_TRUE(unset.entries.front().showExpired);
}

TEST_F(DayPlendaTimeline, OnlyAnOfferedCategoryOfAReadySnapshotIsHinted) {
  write(withNewSummary(0));
  timeline(showing(kNewCategory));  // fresh at once: a hint, but no wait
  EXPECT_TRUE(clock.sleeps().empty());
  EXPECT_TRUE(fs::exists(hintFile()));
  // Removed so that the check at the end can only find a hint written by the later calls.
  fs::remove(hintFile());

  for (const auto& list : {std::string("recent"), std::string("day-plenda"), std::string("category.unknown")}) {
    timeline(showing(list));
  }
  // A locked snapshot offers the category but leads to neither a hint nor a wait. The same holds
  // below for one from another time zone.
  auto locked = withNewCategory();
  member(locked, "privacyState") = "locked";
  write(locked);
  timeline(showing(kNewCategory));
  auto elsewhere = withNewCategory();
  member(elsewhere, "timeZone") = "Asia/Tokyo";
  write(elsewhere);
  timeline(showing(kNewCategory));
  EXPECT_TRUE(clock.sleeps().empty());
  EXPECT_FALSE(fs::exists(container.container() / "list-selections" / hintFile().filename()));
}

TEST_F(DayPlendaTimeline, AHintThatCannotBeWrittenDoesNotStopTheTimeline) {
  write(withNewSummary(0));
  // A plain file takes the place of the directory, so the hint cannot be stored. The timeline is
  // expected to be complete regardless.
  writeFile(container.container() / "list-selections", "in the way");
  const auto result = timeline(showing(kNewCategory));
  EXPECT_EQ(result.entries.front().state(), ContentState::ready);
}

class ListProviders : public ListsTest {};

TEST_F(ListProviders, SnapshotsAndPlaceholders) {
  write(sampleSnapshot());
  const TimelineProviderContext preview{WidgetFamily::systemLarge, true};
  const TimelineProviderContext live{WidgetFamily::systemLarge, false};

  // Placeholders count as previews even when the context is a live one.
  EXPECT_TRUE(DayPlendaProvider{}.placeholder(live).preview);
  EXPECT_TRUE(CalendarProvider{}.placeholder(live).preview);
  const auto previewEntry = DayPlendaProvider{}.snapshot(showing("recent"), preview, context);
  EXPECT_TRUE(previewEntry.preview);
  // A preview disregards the configured "recent" and shows the day list.
  EXPECT_EQ(previewEntry.selectedListId, "day-plenda");

  DayPlendaConfigurationIntent configuration = showing("category-list");
  configuration.showExpired = std::nullopt;
  configuration.showAddButton = false;
  const auto entry = DayPlendaProvider{}.snapshot(configuration, live, context);
  EXPECT_FALSE(entry.preview);
  EXPECT_EQ(entry.selectedListId, "category.work");
  // An unset option counts as showing expired to-dos.
  EXPECT_TRUE(entry.showExpired);
  EXPECT_FALSE(entry.showAddButton);
  EXPECT_EQ(entry.state(), ContentState::ready);

  const std::string view = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";
  const auto file = CalendarSelectionStore::location(view, kAccountKey, container.container());
  // The directory has to exist before the selection file can be written into it.
  fs::create_directories(file.parent_path());
  // The stored date is the day after the entry's own, so finding it in the entry proves that it
  // was read from this file.
  writeFile(file, dumpJSON(JSONValue::Object{{"viewID", view},
                                             {"accountKey", kAccountKey},
                                             {"timeZone", "Asia/Shanghai"},
                                             {"month", "2026-01"},
                                             {"date", "2026-01-16"},
                                             {"updatedAt", kNowMs}}));
  CalendarOverviewConfigurationIntent calendar;
  calendar.view = CalendarViewEntity{view};
  const auto calendarEntry = CalendarProvider{}.snapshot(calendar, live, context);
  EXPECT_EQ(calendarEntry.calendarViewID, view);
  EXPECT_EQ(calendarEntry.selectedCalendarDateKey, "2026-01-16");
  EXPECT_EQ(calendarEntry.selectedCalendarDay()->date, "2026-01-16");
  // A preview snapshot leaves the view id out, yet the timeline below still applies the stored
  // selection under the same preview context.
  EXPECT_FALSE(CalendarProvider{}.snapshot(calendar, preview, context).calendarViewID);

  const auto calendarTimelineResult = CalendarProvider{}.timeline(calendar, preview, context);
  ASSERT_EQ(calendarTimelineResult.entries.size(), 3u);  // now, midnight, end of validity
  EXPECT_EQ(calendarTimelineResult.entries[0].selectedCalendarDateKey, "2026-01-16");
  // Without a configured view there is no id to look up a selection with, so the entries carry
  // none.
  calendar.view = std::nullopt;
  for (const auto& e : CalendarProvider{}.timeline(calendar, live, context).entries) EXPECT_FALSE(e.calendarViewID);
}

}  // namespace
