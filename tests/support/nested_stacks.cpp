/*
 * Generates a deep view tree of predictable size for layout tests. Each level puts a block of
 * texts beside or above the next level, which is padded, until a single "end" text closes the
 * recursion.
 */
#include "tests/support/nested_stacks.h"

#include <string>
#include <vector>

#include "platform/ui/stack.h"
#include "platform/ui/text.h"

namespace plenda::testing {
namespace {

namespace ui = platform::ui;

constexpr int kColumns = 4;
constexpr int kRows = 5;

// Row 1 at depth 12 reads "B2". Rows 0 and 3 stay plain, 1 and 4 get a fixed width, and 2 may grow
// without limit, so every column mixes the three kinds of sizing.
ui::View blockText(int depth, int row) {
  const ui::View text =
      ui::Text(std::string(1, static_cast<char>('A' + row)) + std::to_string(depth % 10))
          .font(ui::Font::system(8));
  switch (row % 3) {
    case 1:
      return text.frame(ui::FixedFrame{.width = 10});
    case 2:
      return text.frame(
          ui::FlexibleFrame{.maxWidth = ui::kInfinity, .alignment = ui::Alignment::leading()});
    default:
      return text;
  }
}

ui::View block(int depth) {
  std::vector<ui::View> columns;
  for (int column = 0; column < kColumns; ++column) {
    std::vector<ui::View> texts;
    for (int row = 0; row < kRows; ++row) texts.push_back(blockText(depth, row));
    columns.push_back(ui::VStack(ui::HorizontalAlignment::leading, 1, std::move(texts)));
  }
  return ui::HStack(ui::VerticalAlignment::top, 2, std::move(columns));
}

}  // namespace

platform::ui::View nestedStacks(int depth) {
  if (depth <= 0) return ui::Text("end").font(ui::Font::system(8));
  std::vector<ui::View> children{block(depth), nestedStacks(depth - 1).padding(2)};
  if (depth % 2 == 0) return ui::VStack(ui::HorizontalAlignment::leading, 4, std::move(children));
  return ui::HStack(ui::VerticalAlignment::top, 4, std::move(children));
}

// Must follow the shape built by nestedStacks: depth 2 gives 20 + 20 + 1 = 41 texts.
int nestedStacksTextCount(int depth) {
  return depth <= 0 ? 1 : kColumns * kRows + nestedStacksTextCount(depth - 1);
}

}  // namespace plenda::testing
