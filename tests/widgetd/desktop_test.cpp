/*
 * Checks how a desktop hands out widget ids, and how its file is saved, loaded and set aside when
 * damaged. The id tests work on a Desktop in memory or parsed from text; the file tests each use a
 * new temporary directory and look at the file and its folder as well as the loaded value. Taking
 * an id moves the counter but adds no widget, so the tests push the widget themselves. Loading
 * moves a damaged file away, so each damaged text has to be written anew before the next load.
 */
#include "platform/widgetd/desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>
#include <stdexcept>

#include "tests/support/temporary_directory.h"

namespace {

using platform::foundation::JSONValue;
using platform::widgetd::Desktop;
using platform::widgetd::DesktopFile;
using platform::widgetd::PlacedWidget;
using plenda::testing::folderEntries;
using plenda::testing::readFile;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeFile;

// Holds w1 without a configuration and w2 with one, so both forms go through saving and loading.
// Each call starts from a new Desktop, so two results compare equal.
Desktop sampleDesktop() {
  Desktop desktop;
  desktop.extensions = {"/apps/Plenda.app/Contents/PlugIns/PlendaWidgets.appex"};
  desktop.widgets.push_back(
      {desktop.takeWidgetId(), "app.widgets", "DayPlenda", "medium", nullptr});
  desktop.widgets.push_back({desktop.takeWidgetId(), "app.widgets", "CalendarMonth", "large",
                             JSONValue::Object{{"mode", "week"}, {"view", "9b2d"}}});
  return desktop;
}

TEST(Desktop, GivesFreshIdsThatAreNeverReused) {
  auto desktop = sampleDesktop();
  EXPECT_EQ(desktop.widgets[0].id, "w1");
  EXPECT_EQ(desktop.widgets[1].id, "w2");
  // Removing w2 does not free its number: the counter has already moved past 2, so the next id is
  // w3.
  desktop.widgets.pop_back();
  EXPECT_EQ(desktop.takeWidgetId(), "w3");
  EXPECT_NE(desktop.widget("w1"), nullptr);
  EXPECT_EQ(desktop.widget("w2"), nullptr);
}

std::string desktopText(const std::vector<std::string>& ids, const std::string& next) {
  std::string widgets;
  for (const auto& id : ids) {
    // The conditional yields a plain C string, so the literal after it is made a std::string for +
    // to join them.
    widgets += (widgets.empty() ? "" : ",") + std::string(R"({"id":")") + id +
               R"(","extension":"e","kind":"K","family":"small"})";
  }
  return R"({"version":1,"extensions":[],"widgets":[)" + widgets + R"(],"nextWidgetNumber":)" +
         next + "}";
}

// A new id is never one on the desktop, whatever the counter says; a
// counter that cannot serve is ignored, not a reason to lose the desktop.
TEST(Desktop, ANewIdIsNeverOneInUseWhateverTheCounterSays) {
  struct Case {
    std::vector<std::string> ids;
    std::string next;
    std::vector<std::string> given;  // by takeWidgetId, one after the other
  };
  // The higher of the counter and the largest number in use plus one decides. With w5 and w2 and a
  // counter of 3, that is 5 + 1 = 6, so w6 and w7 follow; with w3 and a counter of 10, the counter
  // wins and gives w10.
  const Case cases[] = {
      {{"w1"}, "1", {"w2", "w3"}},  // a counter behind the widgets
      {{"w5", "w2"}, "3", {"w6", "w7"}},
      {{"w3"}, "10", {"w10", "w11"}},  // ahead: removed ids stay unused
      {{}, "1", {"w1", "w2"}},
      {{"w1"}, "9223372036854775807", {"w2"}},  // cannot serve: ignored
      {{"w4"}, "0", {"w5"}},
      {{"w4"}, "-7", {"w5"}},
      {{"w4"}, "2.5", {"w5"}},
      {{"w4"}, "1e30", {"w5"}},
      {{"w4"}, "9223372036854775808", {"w5"}},
      {{"w4"}, "-9223372036854775808", {"w5"}},
      {{"w4"}, "1e400", {"w5"}},  // beyond a double's range
      {{"w4"}, "-1e400", {"w5"}},
      {{"w4"}, "1.7976931348623159e308", {"w5"}},
      // The last number, then (the numbers run out) the smallest free one.
      {{"w1"}, "9223372036854775806", {"w9223372036854775806", "w2", "w3"}},
      {{"w9223372036854775806", "w1", "w3"}, "5", {"w2", "w4"}},
      // Ids no number gives do not count.
      {{"w9223372036854775807", "w99999999999999999999", "w01", "w0", "x7", "w-3"},
       "1",
       {"w1", "w2"}},
  };
  for (const auto& test : cases) {
    const auto text = desktopText(test.ids, test.next);
    SCOPED_TRACE(text);
    auto desktop = Desktop::parse(text);
    for (const auto& expected : test.given) {
      const auto id = desktop.takeWidgetId();
      EXPECT_EQ(id, expected);
      // The lookup has to come before the push, which puts the id on the desktop for the next
      // round to avoid.
      EXPECT_EQ(desktop.widget(id), nullptr) << id << " is on the desktop already";
      desktop.widgets.push_back({id, "e", "K", "small", nullptr});
    }
    // What it saves loads again as it was.
    EXPECT_EQ(Desktop::fromJSON(desktop.json()).widgets, desktop.widgets);
  }
}

TEST(Desktop, TakesIdsWithoutOverflowWhateverTheCounterHolds) {
  for (const std::int64_t next :
       {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max() - 1,
        std::numeric_limits<std::int64_t>::min(), std::int64_t{0}}) {
    Desktop desktop;
    // Set directly, without going through parse, so takeWidgetId itself has to cope with both ends
    // of the 64-bit range and with zero.
    desktop.nextWidgetNumber = next;
    const auto first = desktop.takeWidgetId();
    desktop.widgets.push_back({first, "e", "K", "small", nullptr});
    const auto second = desktop.takeWidgetId();
    EXPECT_NE(first, second) << next;
    EXPECT_GE(desktop.nextWidgetNumber, 1) << next;
  }
}

TEST(DesktopFile, NeverWritesADesktopThatHoldsAnIdTwice) {
  TemporaryDirectory dir;
  const DesktopFile file(dir / "desktop.json");
  // A good file comes first, so that the refused save has something to leave unchanged.
  file.save(sampleDesktop());
  const auto saved = readFile(dir / "desktop.json");
  auto twice = sampleDesktop();
  // The copy keeps its id, so the list now holds w1, w2, w1.
  twice.widgets.push_back(twice.widgets.front());
  try {
    file.save(twice);
    // Reached only if save did not throw; without it a missing exception would go unnoticed.
    ADD_FAILURE() << "saved";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write " + (dir / "desktop.json").string() +
                                             ": the id w1 would be given twice");
  }
  EXPECT_EQ(readFile(dir / "desktop.json"), saved);
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"desktop.json"});
}

// What is saved loads back: a desktop whose file takes the most that is
// loaded is saved, and one a byte larger is refused, the file before it kept.
TEST(DesktopFile, NeverWritesADesktopThatWouldNotLoadBack) {
  TemporaryDirectory dir;
  const DesktopFile file(dir / "desktop.json");
  auto desktop = sampleDesktop();
  // Fills the first widget's notes with size letters. An n needs no JSON escape, so each letter
  // adds exactly one byte to the file.
  const auto withNotes = [&desktop](std::size_t size) {
    desktop.widgets.front().configuration = JSONValue::Object{{"notes", std::string(size, 'n')}};
  };
  withNotes(0);
  // Measured with empty notes, so the dump is the fixed part; the 1 is the byte the file has
  // beyond the dump. For a dump of 400 bytes, room would be 16777216 - 401 = 16776815.
  const auto room = DesktopFile::kSizeLimit - (desktop.json().dump()->size() + 1);
  withNotes(room);
  file.save(desktop);
  EXPECT_EQ(std::filesystem::file_size(dir / "desktop.json"), DesktopFile::kSizeLimit);
  const auto loaded = file.load();
  EXPECT_FALSE(loaded.keptAside) << loaded.damage;
  EXPECT_EQ(loaded.desktop, desktop);

  const auto saved = readFile(dir / "desktop.json");
  // One letter more makes 16777216 + 1 = 16777217 bytes, the number in the message below.
  withNotes(room + 1);
  try {
    file.save(desktop);
    ADD_FAILURE() << "saved";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write " + (dir / "desktop.json").string() +
                  ": the desktop would take 16777217 bytes, more than the 16 MiB that are "
                  "loaded back");
  }
  // A plain comparison, because EXPECT_EQ would print both 16 MiB texts on a mismatch.
  EXPECT_TRUE(readFile(dir / "desktop.json") == saved);
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"desktop.json"});
}

TEST(DesktopFile, SavesAndLoadsTheDesktopAsItWas) {
  TemporaryDirectory dir;
  const DesktopFile file(dir / "desktop.json");
  EXPECT_EQ(file.load().desktop, Desktop{});  // no file yet: an empty desktop
  file.save(sampleDesktop());
  const auto loaded = file.load();
  EXPECT_EQ(loaded.desktop, sampleDesktop());
  EXPECT_FALSE(loaded.keptAside);
  EXPECT_EQ(folderEntries(dir.path()),
            std::vector<std::string>{"desktop.json"});  // no temporary file left
  struct stat info {};
  ASSERT_EQ(::stat((dir / "desktop.json").c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits: only the owner may read and write.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A counter of any size is only a counter: the file loads with its widgets,
// nothing is set aside, and what it saves loads again.
TEST(DesktopFile, ACounterBeyondEveryRangeLosesNoWidget) {
  TemporaryDirectory dir;
  const DesktopFile file(dir / "desktop.json");
  for (const char* next : {"1e400", "-1e400", "1e99999999999999999999", "0"}) {
    SCOPED_TRACE(next);
    writeFile(dir / "desktop.json", desktopText({"w1", "w4"}, next));
    auto loaded = file.load();
    EXPECT_FALSE(loaded.keptAside) << loaded.damage;
    EXPECT_EQ(loaded.desktop.widgets.size(), 2u);
    // The highest id is w4, so 4 + 1 gives w5. This also moves the counter in loaded.desktop, and
    // the save and load below must bring that moved counter back.
    EXPECT_EQ(loaded.desktop.takeWidgetId(), "w5");
    file.save(loaded.desktop);
    EXPECT_EQ(file.load().desktop, loaded.desktop);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"desktop.json"});
  }
}

TEST(DesktopFile, KeepsADamagedFileAsideAndNeverOverwritesAnEarlierOne) {
  TemporaryDirectory dir;
  const DesktopFile file(dir / "desktop.json");
  // Each text breaks one rule: JSON syntax, the version, an absolute extension path, a known
  // family, unique ids, the kind of value a configuration may be, a counter being present, the
  // form of an id, and twice the range of a number.
  const std::string damaged[] = {
      "not json",
      R"({"version":2,"extensions":[],"widgets":[],"nextWidgetNumber":1})",
      R"({"version":1,"extensions":["relative.appex"],"widgets":[],"nextWidgetNumber":1})",
      R"({"version":1,"extensions":[],"widgets":[{"id":"w1","extension":"e","kind":"K","family":"huge"}],"nextWidgetNumber":2})",
      R"({"version":1,"extensions":[],"widgets":[{"id":"w1","extension":"e","kind":"K","family":"small"},)"
      R"({"id":"w1","extension":"e","kind":"K","family":"small"}],"nextWidgetNumber":2})",
      R"({"version":1,"extensions":[],"widgets":[{"id":"w1","extension":"e","kind":"K","family":"small","configuration":3}],"nextWidgetNumber":2})",
      R"({"version":1,"extensions":[],"widgets":[]})",
      R"({"version":1,"extensions":[],"widgets":[{"id":"../w1","extension":"e","kind":"K","family":"small"}],"nextWidgetNumber":2})",
      // A number beyond a double's range where the desktop needs a value.
      R"({"version":1e400,"extensions":[],"widgets":[],"nextWidgetNumber":1})",
      R"({"version":1,"extensions":[],"widgets":[{"id":"w1","extension":"e","kind":"K","family":"small","configuration":{"n":1e400}}],"nextWidgetNumber":2})",
  };
  int number = 0;
  for (const auto& text : damaged) {
    SCOPED_TRACE(text);
    writeFile(dir / "desktop.json", text);
    const auto loaded = file.load();
    EXPECT_EQ(loaded.desktop, Desktop{});
    EXPECT_FALSE(loaded.damage.empty());
    ++number;
    // The first file set aside gets the bare name, the second ends in -2 and the tenth in -10, as
    // the earlier ones are still there.
    const auto aside = dir / (number == 1 ? "desktop.json.damaged"
                                          : "desktop.json.damaged-" + std::to_string(number));
    ASSERT_EQ(loaded.keptAside, aside);
    EXPECT_EQ(readFile(aside), text);
    // Moved, not copied: the name is free again for the next text.
    EXPECT_FALSE(std::filesystem::exists(dir / "desktop.json"));
  }
}

}  // namespace
