/*
 * Drives the installed widget extension as separate processes and checks the calendar grid from
 * outside. A timeline request answers entries and stores a position in the container; a perform
 * request carrying an entry's values moves that position, and the next request shows the new week.
 * Each position has a revision, so a button drawn earlier stops working once the position has
 * moved. Further tests cover previews and the configuration editor, find and tap the arrow in a
 * rendered tree, and let several processes compete for one move.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/foundation/calendar.h"
#include "platform/foundation/json_value.h"
#include "tests/e2e/installed_extension.h"
#include "tests/support/process.h"
#include "tests/support/reply.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/snapshot_fixture.h"
#include "tests/support/temporary_directory.h"
#include "widgets/core/widget_snapshot.h"

namespace {

namespace fs = std::filesystem;
using platform::foundation::JSONValue;
using namespace plenda::testing;

// Requests naming the same view share one stored position, which is how a later timeline can show
// what an earlier tap moved.
const std::string kView = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";
constexpr const char* kUnavailable = "请打开 Plenda清单并解锁后重试。";

// The sample snapshot holding every day of December 2025 to February 2026,
// valid for 30 days.
JSONValue gridSnapshot() {
  auto json = sampleSnapshot();
  const auto calendar = platform::foundation::Calendar::gregorian("Asia/Shanghai");
  JSONValue::Array days;
  // The day runs on past the end of December and relies on the calendar to roll it over: day 32 is
  // 1 January and day 90 is 28 February. The 90 days stay within the hundred that the store
  // accepts.
  for (int day = 1; day <= 31 + 31 + 28; ++day)
    days.push_back(sampleDay(plenda::formatDateKey(calendar, *calendar.date(2025, 12, day))));
  member(json, "days") = std::move(days);
  member(json, "validUntil") = kNowMs + 30 * 86400000.0;
  return json;
}

// The first node of a laid-out tree (depth first) that matches.
const JSONValue* findNode(const JSONValue& node,
                          const std::function<bool(const JSONValue&)>& match) {
  // A parent is tested before its children. The result points into the given tree, so that tree
  // must outlive it.
  if (match(node)) return &node;
  if (const auto* children = node.find("children"); children && children->array()) {
    for (const auto& child : *children->array()) {
      if (const auto* found = findNode(child, match)) return found;
    }
  }
  return nullptr;
}

std::function<bool(const JSONValue&)> hasText(const std::string& text) {
  // The text is captured by value because the returned function outlives the argument. A node
  // without a text, or with one that is no string, simply does not match.
  return [text](const JSONValue& node) {
    const auto* shown = node.find("text");
    return shown && shown->string() && *shown->string() == text;
  };
}

// The real extension in a temporary bundle with a container holding a
// snapshot that covers three months, asked at 2026-01-15 12:00 in Shanghai.
class CalendarGridRequests : public InstalledExtension {
 protected:
  void SetUp() override { container.writeSnapshot(dumpJSON(gridSnapshot())); }

  JSONValue timeline(const std::string& configuration = "{\"view\":\"" + kView +
                                                        "\",\"mode\":\"week\"}") const {
    return answer({"timeline", "--kind", "CalendarMonth", "--family", "large", "--configuration",
                   configuration});
  }

  // The parameters of the "next" button of an entry, as the grid draws it.
  static std::vector<std::string> next(const JSONValue& entry, const std::string& value) {
    // Everything but the target date is taken from the entry, so an entry kept from an earlier
    // timeline produces exactly the outdated tap that its button would send.
    const auto& position = at(entry, {"position"});
    const auto text = [&](const char* key) { return textAt(position, {key}); };
    // The token names the position the button was drawn for, for example
    // "unified-v2:large:week:2026-01-12:" followed by the revision.
    const auto token = "unified-v2:" + textAt(entry, {"unifiedFamily"}) + ":" + text("mode") +
                       ":" + text("anchor") + ":" + text("revision");
    const JSONValue parameters = JSONValue::Object{
        {"accountKey", text("accountKey")},
        {"viewID", textAt(entry, {"viewID"})},
        {"mode", text("mode")},
        {"generationMonth", text("generationMonth")},
        {"currentMonth", text("currentMonth")},
        {"timeZone", text("timeZone")},
        {"sourcePosition", token},
        {"operation", "next"},
        {"value", value},
    };
    // The encoded parameters must stay last, since a test below takes them from the end of the
    // list to alter them.
    return {"perform", "SetCalendarGridPositionIntent", "--parameters", dumpJSON(parameters)};
  }

  // The folder appears once a timeline has stored a position; a preview must leave it absent.
  fs::path positions() const { return container.container() / "calendar-grid-positions"; }
};

TEST_F(CalendarGridRequests, TimelineAndNavigationThroughTheExtension) {
  const auto first = timeline();
  const auto& entries = items(at(first, {"entries"}));
  ASSERT_EQ(entries.size(), 3u);  // now, the coming midnight, the end of validity
  // The next reload is due at 13:00 in Shanghai, one hour after the time of the request, well
  // before the coming midnight.
  EXPECT_EQ(dumpJSON(at(first, {"policy"})), "{\"after\":1768453200000}");
  const auto& now = entries[0];
  EXPECT_EQ(at(now, {"state"}), JSONValue("ready"));
  EXPECT_EQ(at(now, {"title"}), JSONValue("1月12日–1月18日"));
  EXPECT_EQ(at(now, {"mode"}), JSONValue("week"));
  EXPECT_EQ(at(now, {"unified"}), JSONValue(true));
  // 15 January 2026 is a Thursday, so its week is anchored on Monday the 12th.
  EXPECT_EQ(at(now, {"position", "anchor"}), JSONValue("2026-01-12"));
  EXPECT_EQ(at(now, {"position", "followsToday"}), JSONValue(true));
  // Asking for the timeline is enough to store a position, before any button is tapped.
  ASSERT_EQ(folderEntries(positions()).size(), 1u);

  const auto moved = run(next(now, "2026-01-19"));
  EXPECT_EQ(moved.exitCode, 0) << moved.err;
  EXPECT_EQ(moved.out, "{\"ok\":true}\n");
  const auto after = timeline();
  const auto& shown = at(after, {"entries", 0});
  EXPECT_EQ(at(shown, {"title"}), JSONValue("1月19日–1月25日"));
  // Moving by hand ends the following of today, and the new revision is what makes the first
  // timeline's button outdated.
  EXPECT_EQ(at(shown, {"position", "followsToday"}), JSONValue(false));
  EXPECT_NE(at(shown, {"position", "revision"}), at(now, {"position", "revision"}));

  // The button of the first timeline is outdated now: nothing changes, and
  // nothing is said.
  ASSERT_EQ(folderEntries(positions()).size(), 1u);
  const auto file = positions() / folderEntries(positions()).front();
  const auto stored = readFile(file);
  const auto stale = run(next(now, "2026-01-19"));
  EXPECT_EQ(stale.exitCode, 0);
  EXPECT_EQ(stale.out, "{\"ok\":true}\n");
  EXPECT_EQ(readFile(file), stored);

  // The tap is built from the current entry, so its revision is valid and the altered mode is the
  // only reason left to refuse it.
  auto arguments = next(shown, "2026-01-26");
  auto parameters = *JSONValue::parse(arguments.back());
  member(parameters, "mode") = "Week";
  arguments.back() = dumpJSON(parameters);
  const auto refused = run(arguments);
  // A refused request fails with a message on standard output, unlike the outdated tap, which
  // reports success and changes nothing. The stored file stays the same in both cases.
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, dumpJSON(JSONValue::Object{{"error", kUnavailable}}) + "\n");
  EXPECT_EQ(readFile(file), stored);
}

TEST_F(CalendarGridRequests, PreviewsAndTheEditor) {
  const auto preview =
      answer({"timeline", "--kind", "CalendarMonth", "--family", "medium", "--preview"});
  EXPECT_EQ(dumpJSON(at(preview, {"policy"})), "\"never\"");
  ASSERT_EQ(items(at(preview, {"entries"})).size(), 1u);
  const auto& sample = at(preview, {"entries", 0});
  EXPECT_EQ(at(sample, {"preview"}), JSONValue(true));
  EXPECT_EQ(at(sample, {"mode"}), JSONValue("week"));
  EXPECT_EQ(at(sample, {"state"}), JSONValue("ready"));
  // A preview has one entry, never asks for a reload and must leave no trace in the container.
  EXPECT_FALSE(fs::exists(positions()));

  const auto placeholder =
      answer({"placeholder", "--kind", "CalendarMonth", "--family", "extraLarge"});
  // The large format starts with a month where the medium preview shows a week.
  EXPECT_EQ(at(at(placeholder, {"entries", 0}), {"mode"}), JSONValue("month"));
  EXPECT_FALSE(placeholder.find("policy"));

  const auto editor =
      answer({"configuration", "CalendarMonth", "--family", "medium", "--configuration",
              "{\"view\":\"" + kView + "\",\"mode\":\"fortnight\",\"showAddButton\":null}"});
  // The medium editor offers no choice of mode, so its summary holds only the add button. The
  // large one shows the mode and lists the button as a further parameter.
  EXPECT_EQ(dumpJSON(at(editor, {"summary"})), "{\"parameters\":[],\"text\":\"${showAddButton}\"}");
  EXPECT_EQ(at(editor, {"title"}), JSONValue("日历设置"));
  const auto large = answer({"configuration", "CalendarMonth", "--family", "large"});
  EXPECT_EQ(dumpJSON(at(large, {"summary"})),
            "{\"parameters\":[\"showAddButton\"],\"text\":\"${mode}\"}");

  const auto medium =
      answer({"snapshot", "--kind", "CalendarMonth", "--family", "medium", "--configuration",
              "{\"view\":\"" + kView + "\",\"mode\":\"fortnight\",\"showAddButton\":null}"});
  const auto& entry = at(medium, {"entries", 0});
  // The configured "fortnight" is answered as a week and the null showAddButton as true, so such a
  // configuration still gives a usable entry.
  EXPECT_EQ(at(entry, {"mode"}), JSONValue("week"));
  EXPECT_EQ(at(entry, {"showAddButton"}), JSONValue(true));
  EXPECT_EQ(at(entry, {"unifiedFamily"}), JSONValue("medium"));

  // This widget does not offer the small family, and kinds are matched with their exact case. Both
  // are usage errors, which exit with 64.
  EXPECT_EQ(run({"timeline", "--kind", "CalendarMonth", "--family", "small"}).exitCode, 64);
  EXPECT_EQ(run({"timeline", "--kind", "calendarMonth", "--family", "large"}).exitCode, 64);

  // The week view's configuration, which no widget uses, is still described.
  const auto week = answer({"configuration", "CalendarWeekConfigurationIntent"});
  EXPECT_EQ(at(week, {"title"}), JSONValue("周视图设置"));
  EXPECT_EQ(dumpJSON(at(week, {"summary"})), "{\"parameters\":[\"view\"],\"text\":\"${span}\"}");
  EXPECT_EQ(at(week, {"initial", "span"}), JSONValue("single"));
  EXPECT_FALSE(week.find("kind"));
}

// The example snapshot's grid as the widget service shows it: a picture and
// its tree, a tap on the next arrow, the intent it answers performed, and
// the grid drawn again on the following week.
TEST_F(CalendarGridRequests, TheExampleGridMovesToTheNextWeekByItsArrow) {
  // This replaces the snapshot that SetUp has written.
  container.writeSnapshot(readFile(PLENDA_EXAMPLE_SNAPSHOT));
  // All requests below share these options. The view has to be among them, or the later drawings
  // would not show the position moved by the intent.
  const std::vector<std::string> shown = {
      "--kind", "CalendarMonth",   "--family",
      "large",  "--configuration", "{\"view\":\"" + kView + "\",\"mode\":\"week\"}"};
  const auto request = [&](std::vector<std::string> arguments,
                           const std::vector<std::string>& own) {
    arguments.insert(arguments.end(), shown.begin(), shown.end());
    arguments.insert(arguments.end(), own.begin(), own.end());
    return answer(arguments);
  };
  // The tree of the grid drawn now, and the frame of its arrow to the next period.
  const auto drawn = [&](const std::string& name) {
    // The file name decides what is written: a .json name gives the laid-out tree and a .png name
    // the picture.
    const auto out = (dir / name).string();
    const auto rendered = request({"render"}, {"--out", out});
    EXPECT_EQ(at(rendered, {"out"}), JSONValue(out));
    return JSONValue::parse(readFile(out)).value_or(JSONValue());
  };

  const auto picture = request({"render"}, {"--out", (dir / "grid.png").string()});
  EXPECT_EQ(at(picture, {"entry", "title"}), JSONValue("1月12日–1月18日"));
  const auto png = readFile(dir / "grid.png");
  ASSERT_GT(png.size(), 24u);
  // The first byte of a PNG file is not a letter, so the readable part of the signature starts at
  // index 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");

  const auto before = drawn("grid.json");
  EXPECT_EQ(at(before, {"family"}), JSONValue("large"));
  // The arrow is recognised by the operation of its intent, not by its place or look. The pointer
  // leads into "before", which must stay alive while it is used.
  const auto* next = findNode(at(before, {"root"}), [](const JSONValue& node) {
    const auto* intent = node.find("intent");
    return intent && at(*intent, {"parameters", "operation"}) == JSONValue("next");
  });
  ASSERT_TRUE(next);
  EXPECT_TRUE(findNode(at(before, {"root"}), hasText("1月12日–1月18日")));
  const auto& frame = at(*next, {"frame"});
  const auto centre = [&](const char* origin, const char* length) {
    // The middle is the origin plus half the length: an x of 10 and a width of 20 give 20. The tap
    // depends on frames being measured from the same corner as the point.
    return numberAt(frame, {origin}) + numberAt(frame, {length}) / 2;
  };
  const auto point =
      std::to_string(centre("x", "width")) + "," + std::to_string(centre("y", "height"));

  const auto tapped = request({"tap"}, {"--at", point});
  const auto* intent = tapped.find("intent");
  ASSERT_TRUE(intent) << dumpJSON(tapped);
  EXPECT_EQ(at(*intent, {"type"}), JSONValue("SetCalendarGridPositionIntent"));
  EXPECT_EQ(at(*intent, {"parameters", "value"}), JSONValue("2026-01-19"));
  // A tap only answers which intent the point would run. Nothing moves until that intent is
  // performed with the parameters it returned.
  const auto performed = run({"perform", "SetCalendarGridPositionIntent", "--parameters",
                              dumpJSON(at(*intent, {"parameters"}))});
  EXPECT_EQ(performed.exitCode, 0) << performed.err;
  EXPECT_EQ(performed.out, "{\"ok\":true}\n");

  const auto after = drawn("moved.json");
  EXPECT_TRUE(findNode(at(after, {"root"}), hasText("1月19日–1月25日")));
  EXPECT_FALSE(findNode(at(after, {"root"}), hasText("1月12日–1月18日")));
  // The snapshot ends with that week: the arrow onwards is inert now.
  EXPECT_EQ(request({"tap"}, {"--at", point}).find("intent"), nullptr);
}

// Watches a folder for files renamed into it.
class RenameWatch {
 public:
  // Without IN_NONBLOCK the reading loop would wait for ever once the queue is empty. IN_CLOEXEC
  // keeps the descriptor out of the processes a test starts.
  explicit RenameWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO) < 0)
      throw std::runtime_error("inotify");
  }
  ~RenameWatch() { ::close(fd_); }
  // The object owns its descriptor, and a copy would close it a second time.
  RenameWatch(const RenameWatch&) = delete;
  RenameWatch& operator=(const RenameWatch&) = delete;

  // How many files of this name arrived since the watch began.
  int arrivals(const std::string& name) const {
    // Reading takes the events out of the queue, so a second call would count only files that
    // arrived after the first.
    int count = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t length = ::read(fd_, buffer, sizeof buffer);
      // An empty queue gives a negative result here, which is the normal end of the loop.
      if (length <= 0) break;
      for (ssize_t offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name == event->name) ++count;
        // Events vary in size: a fixed header is followed by len bytes that hold the name and its
        // padding. The next event starts after both.
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count;
  }

 private:
  int fd_;
};

TEST_F(CalendarGridRequests, SeveralProcessesTappingOneButtonMoveThePositionOnce) {
  const auto first = timeline();
  const auto& now = at(first, {"entries", 0});
  ASSERT_EQ(folderEntries(positions()).size(), 1u);
  const auto name = folderEntries(positions()).front();
  const auto stored = readFile(positions() / name);
  // All processes get these same arguments and thus the same revision, so only the first to be
  // served can find it current.
  const auto tap = next(now, "2026-01-19");

  // Hold the grid's lock as another extension process would, so that all
  // taps arrive at it together.
  const int held =
      ::open((container.container() / "calendar-grid-unified.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // The file is opened without O_CREAT, so the first timeline must already have made it. O_CLOEXEC
  // matters too: a child that inherited the descriptor would keep the lock after it is closed
  // here.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // The watch starts after the first timeline has stored its position and before any tap runs, so
  // it counts the taps' writes alone.
  const RenameWatch watch(positions());
  std::vector<std::unique_ptr<RunningProcess>> taps;
  for (int i = 0; i < 8; ++i) {
    taps.push_back(std::make_unique<RunningProcess>(widgets, tap, environment()));
  }
  // Real time is what a waiting process needs; a moment is enough to see
  // that none gets past the lock while another process holds it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const auto& process : taps) EXPECT_FALSE(process->hasEnded());
  EXPECT_EQ(readFile(positions() / name), stored);
  ::close(held);

  // With the descriptor closed the lock is free and the waiting taps are served in turn. The
  // outdated ones report success as well, so exit codes cannot tell who moved the position.
  for (auto& process : taps) {
    const auto result = process->wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "{\"ok\":true}\n");
  }
  // The anchor alone would not prove a single move, because every tap asks for the same date.
  // Counting the renames onto this file shows that just one of the eight wrote it.
  EXPECT_EQ(watch.arrivals(name), 1);
  // The entry is copied, since the timeline's answer is a temporary that ends with this statement.
  const auto shown = at(timeline(), {"entries", 0});
  EXPECT_EQ(at(shown, {"position", "anchor"}), JSONValue("2026-01-19"));
}

}  // namespace
