#include "widgets/grid/calendar_grid_day_layout.h"

#include <algorithm>
#include <cmath>

namespace plenda {
namespace {

constexpr int kMaxPills = 8;
// Leaves a row that fits to the last bit of rounding still in.
constexpr double kTolerance = 0.0001;

}  // namespace

bool CalendarGridDayLayout::compact() const {
  return monthMode && height < 25;
}

double CalendarGridDayLayout::headerHeight() const {
  return compact() ? 10 : 12;
}

double CalendarGridDayLayout::pillHeight() const {
  if (!monthMode) return 11;
  if (compact()) return 8;
  return std::clamp((height - 16) / 3, 8.0, 11.0);
}

double CalendarGridDayLayout::pillSpacing() const {
  return compact() ? 0.5 : 1;
}

platform::ui::Font CalendarGridDayLayout::pillFont() const {
  return platform::ui::Font::system(std::clamp(pillHeight() / 1.2 - 0.1, 7.0, 9.0));
}

int CalendarGridDayLayout::capacity() const {
  if (!std::isfinite(height) || !std::isfinite(reservedBottom)) return 0;
  // The header and the content's top padding: 10 + 0 compact, else 12 + 1.
  const double above = compact() ? 10 : 13;
  const double available = height - reservedBottom - above;
  const double rows = std::floor((available + kTolerance) / (pillHeight() + pillSpacing()));
  return static_cast<int>(std::clamp(rows, 0.0, static_cast<double>(kMaxPills)));
}

}  // namespace plenda
