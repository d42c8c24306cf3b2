#include "tests/support/nested_stacks.h"

#include <string>
#include <vector>

#include "platform/ui/stack.h"
#include "platform/ui/text.h"

namespace plenda::testing {
namespace {

namespace ui = platform::ui;

ui::View levelText(int depth, int index) {
  // Lengths vary so that some texts wrap or are cut where space runs short.
  const ui::View text = ui::Text("Item " + std::to_string(depth) + "." + std::to_string(index) +
                                 std::string(static_cast<std::size_t>(index % 4) * 3, 'x'))
                            .font(ui::Font::system(10));
  switch (index % 3) {
    case 1:
      return text.frame(ui::FixedFrame{.width = 30});
    case 2:
      return text.frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity});
    default:
      return text;
  }
}

}  // namespace

platform::ui::View nestedStacks(int depth, int textsPerLevel) {
  if (depth <= 0) return levelText(0, 0);
  std::vector<ui::View> children;
  for (int i = 0; i < textsPerLevel; ++i) children.push_back(levelText(depth, i));
  children.push_back(nestedStacks(depth - 1, textsPerLevel)
                         .padding(2)
                         .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity}));
  if (depth % 2 == 0) return ui::VStack(ui::HorizontalAlignment::leading, 4, std::move(children));
  return ui::HStack(ui::VerticalAlignment::top, 4, std::move(children));
}

int nestedStacksTextCount(int depth, int textsPerLevel) {
  return depth <= 0 ? 1 : textsPerLevel + nestedStacksTextCount(depth - 1, textsPerLevel);
}

}  // namespace plenda::testing
