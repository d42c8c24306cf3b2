// The table a layout pass keeps its per-node memory in: every key keeps its
// own value as the table grows, and the tag tells keys of one node apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/node_table.h"
#include "platform/ui/view.h"

namespace {

namespace ui = platform::ui;

TEST(NodeTable, KeepsEveryValueAsItGrows) {
  // Far more keys than the table starts with, so it doubles several times;
  // nodes made one after the other have addresses close together.
  std::vector<ui::View> views;
  for (int i = 0; i < 3000; ++i) views.emplace_back(ui::Color::black());
  ui::NodeTable<int> table;
  for (std::size_t i = 0; i < views.size(); ++i) {
    for (std::uint64_t tag = 0; tag < 3; ++tag) {
      table[{views[i].node().get(), tag}] = static_cast<int>(i * 3 + tag);
    }
  }
  for (std::size_t i = 0; i < views.size(); ++i) {
    for (std::uint64_t tag = 0; tag < 3; ++tag) {
      const int* value = table.find({views[i].node().get(), tag});
      ASSERT_NE(value, nullptr) << i << " " << tag;
      EXPECT_EQ(*value, static_cast<int>(i * 3 + tag));
    }
  }
  EXPECT_EQ(table.find({views[0].node().get(), 3}), nullptr);
  const ui::View other(ui::Color::white());
  EXPECT_EQ(table.find({other.node().get(), 0}), nullptr);
}

}  // namespace
