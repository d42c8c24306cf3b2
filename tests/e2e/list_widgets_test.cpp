/*
 * Starts the extension as a process of its own and judges it from outside, by its exit code, the
 * JSON it prints and the files it leaves in the container. What passes from one request to the
 * next lies in that container: `select` stores a date there and a later timeline request shows it.
 * The steps within a test therefore build on each other and can't be reordered.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/json_value.h"
#include "tests/e2e/installed_extension.h"
#include "tests/support/process.h"
#include "tests/support/reply.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/snapshot_fixture.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/user_database.h"

namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;
using namespace plenda::testing;

// Spliced unescaped into configuration JSON below, so it must hold no quote or backslash.
const std::string kView = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";

// The real extension in a temporary bundle, with a container holding the
// sample snapshot, asked at 2026-01-15 12:00 in Shanghai.
class ListWidgetRequests : public InstalledExtension {
 protected:
  // GoogleTest builds a new fixture for each test, so a test may delete or overwrite the snapshot
  // without affecting the next.
  void SetUp() override { container.writeSnapshot(dumpJSON(sampleSnapshot())); }

  // Hands back the raw result because callers expect refusals as well as success. The month is
  // fixed, so a date outside 2026-01 would contradict it.
  ProcessResult select(const std::string& date) const {
    const JSONValue parameters = JSONValue::Object{{"accountKey", kAccountKey},
                                                   {"viewID", kView},
                                                   {"date", date},
                                                   {"month", "2026-01"},
                                                   {"timeZone", "Asia/Shanghai"}};
    return run({"perform", "SelectCalendarDateIntent", "--parameters", dumpJSON(parameters)});
  }
  std::vector<std::string> selectionFiles() const {
    return folderEntries(container.container() / "calendar-selections");
  }
};

TEST_F(ListWidgetRequests, DayListTimelineFromTheContainer) {
  const auto timeline = answer({"timeline", "--kind", "DayPlenda", "--family", "medium"});
  // Comparing the whole text also catches a field too many. The entries stand at now, at the
  // midnight 43,200,000 ms later and at 24 hours, where the same snapshot has expired. The reload
  // comes 3,600,000 ms after now, before the second entry is due.
  EXPECT_EQ(dumpJSON(timeline),
            "{\"entries\":["
            "{\"date\":1768449600000,\"preview\":false,\"selectedListId\":\"day-plenda\",\"showAddButton\":true,"
            "\"showExpired\":true,\"snapshot\":{\"generatedAt\":1768449600000},\"state\":\"ready\"},"
            "{\"date\":1768492800000,\"preview\":false,\"selectedListId\":\"day-plenda\",\"showAddButton\":true,"
            "\"showExpired\":true,\"snapshot\":{\"generatedAt\":1768449600000},\"state\":\"ready\"},"
            "{\"date\":1768536000000,\"preview\":false,\"selectedListId\":\"day-plenda\",\"showAddButton\":true,"
            "\"showExpired\":true,\"snapshot\":{\"generatedAt\":1768449600000},\"state\":\"expired\"}],"
            "\"policy\":{\"after\":1768453200000}}");

  // The two switches differ on purpose: an explicit false is kept, while null falls back to true,
  // as the checks below show.
  const auto recent = answer({"timeline", "--kind", "DayPlenda", "--family", "small", "--configuration",
                              "{\"list\":\"recent\",\"showExpired\":false,\"showAddButton\":null}"});
  const auto& entries = items(at(recent, {"entries"}));
  ASSERT_EQ(entries.size(), 2u);  // now and the end of the summaries' validity
  EXPECT_EQ(at(entries[0], {"selectedListId"}), JSONValue("recent"));
  EXPECT_EQ(at(entries[0], {"showExpired"}), JSONValue(false));
  EXPECT_EQ(at(entries[0], {"showAddButton"}), JSONValue(true));
  // One hour after now. This list expires before midnight, so the midnight and 24-hour entries of
  // the first timeline don't appear.
  EXPECT_EQ(at(entries[1], {"date"}), JSONValue(1768453200000));
  EXPECT_EQ(at(entries[1], {"state"}), JSONValue("expired"));

  // With no snapshot a single entry remains, without a "snapshot" key, and the reload still comes
  // after an hour so that the widget can recover.
  fs::remove(container.container() / "snapshot.json");
  EXPECT_EQ(dumpJSON(answer({"timeline", "--kind", "DayPlenda", "--family", "large"})),
            "{\"entries\":[{\"date\":1768449600000,\"preview\":false,\"selectedListId\":\"day-plenda\","
            "\"showAddButton\":true,\"showExpired\":true,\"state\":\"unavailable\"}],"
            "\"policy\":{\"after\":1768453200000}}");
}

// A container that another user could change, or one in an App Group root
// they could, is no container: the widgets show their state view as for a
// missing one, and nothing is written there.
TEST_F(ListWidgetRequests, AContainerAnotherUserCouldChangeIsNoContainer) {
  const std::string unavailable =
      "{\"entries\":[{\"date\":1768449600000,\"preview\":false,\"selectedListId\":\"day-plenda\","
      "\"showAddButton\":true,\"showExpired\":true,\"state\":\"unavailable\"}],"
      "\"policy\":{\"after\":1768453200000}}";
  // Tries both reading and writing. The date is one that another test selects successfully, so a
  // failure here comes from the folder. The exit code alone would not show a folder created before
  // the refusal, hence the last check.
  const auto expectRefused = [&](const std::string& why) {
    SCOPED_TRACE(why);
    EXPECT_EQ(dumpJSON(answer({"timeline", "--kind", "DayPlenda", "--family", "large"})), unavailable);
    EXPECT_NE(select("2026-01-16").exitCode, 0);
    EXPECT_FALSE(fs::exists(container.container() / "calendar-selections"));
  };
  // 0777 opens the root to everybody, 0770 opens the container to its group only; the second
  // therefore depends on which group owns the folder.
  const std::pair<fs::path, fs::perms> opened[] = {{container.root(), fs::perms(0777)},
                                                   {container.container(), fs::perms(0770)}};
  for (const auto& [folder, mode] : opened) {
    // Put back after each case, so that only one folder is open at a time and the second refusal
    // can't be caused by the first folder.
    const auto before = fs::status(folder).permissions();
    // A group that may write is someone else only when it is not the
    // owner's private group: without a group of others to give, the case is
    // left out (said on the output) and the others still run.
    if ((mode & fs::perms::others_write) == fs::perms::none &&
        !giveSharedGroupOrLeaveOut(folder, folder.string() + " open to its group"))
      continue;
    fs::permissions(folder, mode);
    expectRefused(folder.string() + " open to others");
    fs::permissions(folder, before);
  }
  // Giving a folder to another user takes root's rights, so other users skip this case. Ownership
  // goes back to 0 because the closing check needs an acceptable root.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(container.root().c_str(), 65534, 65534), 0);
    expectRefused("the root another user's");
    ASSERT_EQ(::chown(container.root().c_str(), 0, 0), 0);
  }
  // The counter-check: with modes and owner restored the same request is no longer refused, so the
  // refusals above came from those changes and not from a broken setup.
  EXPECT_NE(dumpJSON(answer({"timeline", "--kind", "DayPlenda", "--family", "large"})), unavailable);
}

TEST_F(ListWidgetRequests, CalendarOverviewShowsTheDayItsViewSelected) {
  // Asked unchanged before and after each selection, so a difference in the answer can only come
  // from the stored date.
  const std::vector<std::string> request{
      "timeline", "--kind", "CalendarOverview", "--family", "large", "--configuration", "{\"view\":\"" + kView + "\"}"};
  const auto before = answer(request);
  ASSERT_EQ(items(at(before, {"entries"})).size(), 3u);
  EXPECT_EQ(dumpJSON(at(before, {"policy"})), "{\"after\":1768492800000}");  // the coming midnight
  // The key has to be absent, not present with a null value.
  EXPECT_FALSE(at(before, {"entries", 0}).find("selectedCalendarDateKey"));

  const auto chosen = select("2026-01-16");
  EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
  EXPECT_EQ(chosen.out, "{\"ok\":true}\n");
  ASSERT_EQ(selectionFiles().size(), 1u);
  const auto after = answer(request);
  const auto& first = at(after, {"entries", 0});
  EXPECT_EQ(at(first, {"calendarViewID"}), JSONValue(kView));
  EXPECT_EQ(at(first, {"selectedCalendarDateKey"}), JSONValue("2026-01-16"));
  EXPECT_EQ(at(first, {"state"}), JSONValue("ready"));

  // Today is stored as no selection at all: choosing it removes the file written for the 16th, and
  // the key disappears from the timeline again.
  const auto today = select("2026-01-15");
  EXPECT_EQ(today.out, "{\"ok\":true}\n");
  EXPECT_TRUE(selectionFiles().empty());
  EXPECT_FALSE(at(answer(request), {"entries", 0}).find("selectedCalendarDateKey"));

  // The 31st lies in the month sent with it and is still refused, so a matching month isn't
  // enough. The folder was emptied just before, so a file found here would come from this request.
  const auto stale = select("2026-01-31");
  EXPECT_EQ(stale.exitCode, 1);
  EXPECT_EQ(stale.out, "{\"error\":\"日历已更新，请在当前月份重新选择日期。\"}\n");
  EXPECT_TRUE(selectionFiles().empty());
}

TEST_F(ListWidgetRequests, TheEditorsRequests) {
  const auto configuration = answer({"configuration", "DayPlenda"});
  EXPECT_EQ(at(configuration, {"title"}), JSONValue("清单设置"));
  EXPECT_EQ(dumpJSON(at(configuration, {"initial"})),
            "{\"list\":\"day-plenda\",\"showAddButton\":true,\"showExpired\":true}");
  // The summary depends on the chosen list: day-plenda offers only the add button, category-list
  // also a category and the expired switch. `${list}` stays unreplaced in the output.
  EXPECT_EQ(dumpJSON(at(configuration, {"summary"})), "{\"parameters\":[\"showAddButton\"],\"text\":\"${list}\"}");
  const auto categoryList = answer({"configuration", "DayPlenda", "--configuration", "{\"list\":\"category-list\"}"});
  EXPECT_EQ(dumpJSON(at(categoryList, {"summary"})),
            "{\"parameters\":[\"selectedCategory\",\"showExpired\",\"showAddButton\"],\"text\":\"${list}\"}");

  const auto calendar = answer({"configuration", "CalendarOverview"});
  EXPECT_EQ(dumpJSON(at(calendar, {"summary"})), "{\"parameters\":[],\"text\":\"事件 + 日历\"}");
  // Only the length is compared, 36 characters as in `kView`, not the value itself.
  EXPECT_EQ(textAt(calendar, {"initial", "view"}).size(), 36u);

  EXPECT_EQ(dumpJSON(answer({"entities", "WidgetCategoryQuery", "--suggested"})),
            "{\"sections\":[{\"entities\":[{\"id\":\"category.work\",\"title\":\"Work\"}],\"title\":\"分类\"}],"
            "\"typeDisplayName\":\"分类\"}");
  // An unknown id is left out without an error. The folder id is still answered, with a title
  // asking for a new choice and its own name moved to the subtitle.
  EXPECT_EQ(dumpJSON(answer({"entities", "WidgetListQuery", "--ids", "[\"folder.home\",\"gone\"]"})),
            "{\"entities\":[{\"id\":\"folder.home\",\"subtitle\":\"Home\",\"title\":\"请重新选择分类\"}],"
            "\"typeDisplayName\":\"列表\"}");
  EXPECT_EQ(dumpJSON(answer({"entities", "WidgetListQuery", "--default"})),
            "{\"entity\":{\"id\":\"day-plenda\",\"title\":\"Day Plenda\"},\"typeDisplayName\":\"列表\"}");
  EXPECT_EQ(items(at(answer({"entities", "CalendarViewQuery", "--suggested"}), {"sections"})).size(), 1u);

  // 64 is EX_USAGE of sysexits.h: this widget does not come in the small size, so the command line
  // itself is wrong.
  const auto small = run({"timeline", "--kind", "CalendarOverview", "--family", "small"});
  EXPECT_EQ(small.exitCode, 64);
  const auto render = run({"render", "--kind", "DayPlenda", "--family", "small", "--out", (dir / "x.png").string()});
  EXPECT_EQ(render.exitCode, 0) << render.err;
  EXPECT_TRUE(fs::exists(dir / "x.png"));
}

TEST_F(ListWidgetRequests, AWaitForAListEndsWhenTheRequestIsCancelled) {
  // Adds the category to the options only, without a list for it, so the request finds a valid
  // choice whose content has yet to come. This snapshot replaces the one from `SetUp`.
  auto snapshot = sampleSnapshot();
  member(snapshot, "listOptions")
      .array()
      ->push_back(JSONValue::Object{{"id", "category.new"}, {"title", "New"}, {"kind", "category"}});
  container.writeSnapshot(dumpJSON(snapshot));
  // With a real clock the wait would last a second; the hint shows that it began.
  RunningProcess process(
      widgets,
      {"timeline", "--kind", "DayPlenda", "--family", "medium", "--configuration", "{\"list\":\"category.new\"}"},
      environment());
  // The signal must not be sent earlier: before the hint exists the request may not be waiting
  // yet, and the test would prove nothing about the wait.
  ASSERT_TRUE(waitUntil([&] { return !folderEntries(container.container() / "list-selections").empty(); }));
  process.signal(SIGTERM);
  const auto result = process.wait();
  // A cancelled timeline still succeeds and prints an entry to show, unlike a cancelled perform
  // request, which exits with 130 and prints nothing.
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const auto timeline = JSONValue::parse(result.out);
  ASSERT_TRUE(timeline);
  EXPECT_EQ(at(at(*timeline, {"entries", 0}), {"state"}), JSONValue("loadingList"));
}

}  // namespace
