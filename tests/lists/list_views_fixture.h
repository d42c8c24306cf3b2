#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/environment.h"
#include "platform/ui/layout_node.h"
#include "platform/widgetkit/widget_family.h"
#include "platform/widgetkit/widget_rendering_mode.h"
#include "tests/lists/lists_fixture.h"
#include "tests/support/container_fixture.h"
#include "tests/support/layout_queries.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/snapshot_fixture.h"
#include "widgets/core/plenda_entry.h"

namespace plenda::testing {

inline constexpr char kViewID[] = "4f9a1c2e-0b7d-4e11-9c3a-5d6e7f8091ab";

// The device in Asia/Shanghai (so the sample snapshot is ready) and an
// extension whose URL scheme is "plenda", for the list views.
class ListViewsTest : public ::testing::Test {
 protected:
  ListViewsTest() { environment_.set("TZ", "Asia/Shanghai"); }

  // An entry at kNow showing the list of that snapshot.
  static PlendaEntry listEntry(const JSONValue& snapshot,
                               const std::string& listID = "day-plenda") {
    PlendaEntry entry;
    entry.date = kNow;
    entry.snapshot = decodeSnapshot(snapshot);
    entry.selectedListId = listID;
    entry.showExpired = true;
    entry.showAddButton = true;
    return entry;
  }
  // A calendar overview entry of that snapshot with a valid view id.
  static PlendaEntry calendarEntry(const JSONValue& snapshot) {
    PlendaEntry entry = listEntry(snapshot);
    entry.showAddButton = false;
    entry.calendarViewID = kViewID;
    return entry;
  }

  ScopedEnvironment environment_;
  ScopedMainBundle bundle_{std::string("group.test.plenda"), std::string("plenda")};
};

inline platform::ui::EnvironmentValues environment(
    platform::ui::ColorScheme scheme = platform::ui::ColorScheme::light,
    platform::widgetkit::WidgetRenderingMode mode =
        platform::widgetkit::WidgetRenderingMode::fullColor,
    platform::widgetkit::WidgetFamily family = platform::widgetkit::WidgetFamily::systemMedium) {
  platform::ui::EnvironmentValues values;
  values.colorScheme = scheme;
  values.widgetRenderingMode = mode;
  values.widgetFamily = family;
  values.locale = "zh_CN";
  values.timeZone = "Asia/Shanghai";
  return values;
}

inline platform::ui::Color hex(unsigned rgb, double opacity = 1) {
  return platform::ui::Color::sRGB(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                                   (rgb & 0xff) / 255.0, opacity);
}

// A calendar palette of distinct colours: surface #000001, today's surface
// 02, foreground 03, secondary foreground 04, grid 05, accent 06, then the
// holiday and work colours 07 to 0a.
inline JSONValue calendarPalette() {
  return JSONValue::Object{{"surface", "#000001"},
                           {"todaySurface", "#000002"},
                           {"foreground", "#000003"},
                           {"secondaryForeground", "#000004"},
                           {"grid", "#000005"},
                           {"accent", "#000006"},
                           {"holidayForeground", "#000007"},
                           {"holidayBackground", "#000008"},
                           {"workForeground", "#000009"},
                           {"workBackground", "#00000a"}};
}

// The texts of a laid-out tree, in drawing order.
inline std::vector<std::string> texts(const platform::ui::LayoutNode& root) {
  std::vector<std::string> result;
  for (const auto* node : nodesOfKind(root, platform::ui::NodeKind::text))
    result.push_back(node->text->text);
  return result;
}

// A task of the snapshot format.
inline JSONValue task(const std::string& id, const std::string& title, bool complete = false,
                      const std::optional<std::string>& token = std::nullopt) {
  JSONValue value = sampleTask(id, title);
  member(value, "complete") = complete;
  if (token) member(value, "actionToken") = *token;
  return value;
}

}  // namespace plenda::testing
