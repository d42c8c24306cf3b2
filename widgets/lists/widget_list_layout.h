#pragma once

#include <cstdint>

namespace plenda {

// How many task rows of 18 points (2 points apart) fit under the day list's
// header, leaving 15 points for the remaining-count link only when not all
// `total` to-dos fit. Never less than 1.
struct WidgetListLayout {
  static int capacity(double height, std::int64_t total);
};

}  // namespace plenda
