/*
 * Lays out views with fixed text sizes and searches the resulting tree. The searches all go
 * through one recursive walk that takes a node before its children and siblings in their stored
 * order.
 */
#include "tests/support/layout_queries.h"

#include <gtest/gtest.h>

namespace plenda::testing {
namespace {

void collect(const platform::ui::LayoutNode& node,
             const std::function<bool(const platform::ui::LayoutNode&)>& match,
             std::vector<const platform::ui::LayoutNode*>& found) {
  if (match(node)) found.push_back(&node);
  for (const auto& child : node.children) collect(child, match, found);
}

}  // namespace

platform::ui::WidgetLayout layOut(const platform::ui::View& view, platform::ui::Size size,
                                  const platform::ui::EnvironmentValues& environment) {
  const FixedTextMeasurer measurer;
  return platform::ui::layoutWidget(view, size, environment, measurer);
}

std::vector<const platform::ui::LayoutNode*> findAll(
    const platform::ui::LayoutNode& root,
    const std::function<bool(const platform::ui::LayoutNode&)>& match) {
  // The pointers lead into the caller's tree, so they hold only while `root` lives and its
  // children stay unchanged.
  std::vector<const platform::ui::LayoutNode*> found;
  collect(root, match, found);
  return found;
}

std::vector<const platform::ui::LayoutNode*> nodesOfKind(const platform::ui::LayoutNode& root,
                                                         platform::ui::NodeKind kind) {
  return findAll(root, [kind](const platform::ui::LayoutNode& node) { return node.kind == kind; });
}

const platform::ui::LayoutNode& textNode(const platform::ui::LayoutNode& root,
                                         const std::string& text) {
  const auto found = findAll(root, [&text](const platform::ui::LayoutNode& node) {
    return node.text && node.text->text == text;
  });
  // Static, so that the returned reference stays valid when nothing matches. EXPECT_EQ records the
  // failure and carries on, so the caller then gets this empty node, or the first match when there
  // are several.
  static const platform::ui::LayoutNode missing;
  EXPECT_EQ(found.size(), 1u) << "text \"" << text << "\"";
  return found.empty() ? missing : *found.front();
}

}  // namespace plenda::testing
