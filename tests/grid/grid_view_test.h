#pragma once

// What the grid view tests share: the device in the snapshot's zone with
// the host's URL scheme, a view laid out with the fixed text measurer, and
// queries on the laid-out tree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/layout_node.h"
#include "platform/ui/view.h"
#include "platform/ui/widget_layout.h"
#include "platform/widgetkit/widget_family.h"
#include "tests/grid/grid_view_fixture.h"
#include "tests/support/container_fixture.h"
#include "tests/support/layout_queries.h"
#include "tests/support/scoped_environment.h"

namespace plenda::testing {

class GridViewTest : public ::testing::Test {
 protected:
  GridViewTest() { zone.set("TZ", "Asia/Shanghai"); }

  static platform::ui::EnvironmentValues environment(
      platform::widgetkit::WidgetFamily family = platform::widgetkit::WidgetFamily::systemLarge,
      platform::widgetkit::WidgetRenderingMode mode =
          platform::widgetkit::WidgetRenderingMode::fullColor,
      platform::ui::ColorScheme scheme = platform::ui::ColorScheme::light) {
    platform::ui::EnvironmentValues values;
    values.widgetFamily = family;
    values.widgetRenderingMode = mode;
    values.colorScheme = scheme;
    return values;
  }

  // The view at the size of the environment's family.
  static platform::ui::WidgetLayout show(
      const platform::ui::View& view,
      const platform::ui::EnvironmentValues& values = environment()) {
    const auto size = platform::widgetkit::familySize(values.widgetFamily);
    return layOut(view, {size.width, size.height}, values);
  }

  ScopedEnvironment zone;
  ScopedMainBundle bundle{"group.test.plenda", "plenda"};
};

inline const std::string kGridAccount(64, 'a');

// The link of the host's calendar the grid opens for these query items.
inline std::string calendarURL(const std::string& query) {
  return "plenda://widget/calendar?" + query;
}

// Nodes that run the grid's navigation with this operation, in drawing order.
inline std::vector<const platform::ui::LayoutNode*> navigation(const platform::ui::LayoutNode& root,
                                                               const std::string& operation) {
  return findAll(root, [&](const platform::ui::LayoutNode& node) {
    if (!node.intent) return false;
    const auto* found = node.intent->parameters.find("operation");
    return found && found->string() && *found->string() == operation;
  });
}

// A parameter of a node's intent ("" when absent).
inline std::string parameter(const platform::ui::LayoutNode& node, const std::string& name) {
  if (!node.intent) return "";
  const auto* found = node.intent->parameters.find(name);
  return found && found->string() ? *found->string() : "";
}

// Nodes carrying a link, in drawing order.
inline std::vector<const platform::ui::LayoutNode*> links(const platform::ui::LayoutNode& root) {
  return findAll(root, [](const platform::ui::LayoutNode& node) { return node.link.has_value(); });
}

// Nodes with this accessibility label.
inline std::vector<const platform::ui::LayoutNode*> labelled(const platform::ui::LayoutNode& root,
                                                             const std::string& label) {
  return findAll(root, [&](const platform::ui::LayoutNode& node) {
    return node.accessibility.label == label;
  });
}

}  // namespace plenda::testing
