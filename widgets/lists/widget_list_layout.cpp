#include "widgets/lists/widget_list_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plenda {
namespace {

// A whole number of rows, the fraction dropped; clamped before the
// conversion so that a huge height cannot overflow.
std::int64_t rows(double available) {
  const double whole = std::trunc(available / 20.0);
  constexpr double kMost = std::numeric_limits<int>::max();
  return static_cast<std::int64_t>(std::clamp(whole, -kMost, kMost));
}

}  // namespace

int WidgetListLayout::capacity(double height, std::int64_t total) {
  // 12 points of vertical margins, the 22-point header and 3 points below it.
  double available = height - 12.0 - 22.0 - 3.0;
  if (!(available >= 0)) available = 0;
  const std::int64_t all = std::max<std::int64_t>(1, rows(available + 2.0));
  if (all >= total) return static_cast<int>(all);
  return static_cast<int>(std::max<std::int64_t>(1, rows(available - 15.0 + 2.0)));
}

}  // namespace plenda
