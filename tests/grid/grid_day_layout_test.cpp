#include "widgets/grid/calendar_grid_day_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using plenda::CalendarGridDayLayout;

TEST(CalendarGridDayLayout, PillRowsThatFitAndTheirSizes) {
  struct Case {
    bool month;
    double height;
    double reserved;
    int capacity;
    double pill;
    double spacing;
    double header;
    double font;
  };
  const Case cases[] = {
      // Week and fortnight cells: pills of 11 below a header of 12 and 1 of padding.
      {false, 100, 0, 7, 11, 1, 12, 9},
      {false, 60, 0, 3, 11, 1, 12, 9},
      {false, 60, 34, 1, 11, 1, 12, 9},
      {false, 200, 0, 8, 11, 1, 12, 9},  // never more than eight
      {false, 25, 0, 1, 11, 1, 12, 9},   // exactly one row
      {false, 24.9, 0, 0, 11, 1, 12, 9},
      // Month cells: a third of the height less 16, from 8 to 11.
      {true, 60, 0, 3, 11, 1, 12, 9},
      {true, 45, 0, 3, 29.0 / 3, 1, 12, 29.0 / 3 / 1.2 - 0.1},  // pill ~9.667, font ~7.956
      {true, 30, 0, 1, 8, 1, 12, 7},
      {true, 40, 34, 0, 8, 1, 12, 7},
      // Compact month cells, lower than 25: header 10, pills 8 with gaps of 0.5.
      {true, 24, 0, 1, 8, 0.5, 10, 7},
      {true, 18, 0, 0, 8, 0.5, 10, 7},
      {true, 0, 0, 0, 8, 0.5, 10, 7},
  };
  for (const auto& c : cases) {
    const CalendarGridDayLayout layout{c.month, c.height, c.reserved};
    SCOPED_TRACE(testing::Message()
                 << (c.month ? "month " : "week ") << c.height << " less " << c.reserved);
    EXPECT_EQ(layout.capacity(), c.capacity);
    EXPECT_NEAR(layout.pillHeight(), c.pill, 1e-9);
    EXPECT_EQ(layout.pillSpacing(), c.spacing);
    EXPECT_EQ(layout.headerHeight(), c.header);
    EXPECT_NEAR(layout.pillFont().size, c.font, 1e-9);
  }
}

TEST(CalendarGridDayLayout, HeightsThatAreNoNumberFitNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ((CalendarGridDayLayout{true, nan, 0}.capacity()), 0);
  EXPECT_EQ((CalendarGridDayLayout{false, infinity, 0}.capacity()), 0);
  EXPECT_EQ((CalendarGridDayLayout{false, 100, nan}.capacity()), 0);
  EXPECT_EQ((CalendarGridDayLayout{false, 100, 200}.capacity()), 0);  // more reserved than there is
}

}  // namespace
