#include "platform/widgetd/desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
  desktop.widgets.pop_back();
  EXPECT_EQ(desktop.takeWidgetId(), "w3");
  EXPECT_NE(desktop.widget("w1"), nullptr);
  EXPECT_EQ(desktop.widget("w2"), nullptr);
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
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(DesktopFile, KeepsADamagedFileAsideAndNeverOverwritesAnEarlierOne) {
  TemporaryDirectory dir;
  const DesktopFile file(dir / "desktop.json");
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
  };
  int number = 0;
  for (const auto& text : damaged) {
    SCOPED_TRACE(text);
    writeFile(dir / "desktop.json", text);
    const auto loaded = file.load();
    EXPECT_EQ(loaded.desktop, Desktop{});
    EXPECT_FALSE(loaded.damage.empty());
    ++number;
    const auto aside = dir / (number == 1 ? "desktop.json.damaged"
                                          : "desktop.json.damaged-" + std::to_string(number));
    ASSERT_EQ(loaded.keptAside, aside);
    EXPECT_EQ(readFile(aside), text);
    EXPECT_FALSE(std::filesystem::exists(dir / "desktop.json"));
  }
}

}  // namespace
