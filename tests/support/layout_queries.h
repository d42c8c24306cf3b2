#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/layout_node.h"
#include "platform/ui/view.h"
#include "platform/ui/widget_layout.h"
#include "tests/support/fixed_text_measurer.h"

namespace plenda::testing {

// Lays a view out as a widget of the given size with the fixed measurer.
platform::ui::WidgetLayout layOut(const platform::ui::View& view, platform::ui::Size size,
                                  const platform::ui::EnvironmentValues& environment = {});

// Nodes of a laid-out tree, in drawing order.
std::vector<const platform::ui::LayoutNode*> findAll(
    const platform::ui::LayoutNode& root,
    const std::function<bool(const platform::ui::LayoutNode&)>& match);
std::vector<const platform::ui::LayoutNode*> nodesOfKind(const platform::ui::LayoutNode& root,
                                                         platform::ui::NodeKind kind);
// The one text node showing exactly this text; fails the test when there is
// not exactly one.
const platform::ui::LayoutNode& textNode(const platform::ui::LayoutNode& root,
                                         const std::string& text);

}  // namespace plenda::testing
