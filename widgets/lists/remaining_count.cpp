/*
 * Puts a count into a fixed phrase, unchecked: 5 gives "还有 5 项".
 */
#include "widgets/lists/remaining_count.h"

namespace plenda {

std::string remainingCountText(std::int64_t count) {
  return "还有 " + std::to_string(count) + " 项";
}

}  // namespace plenda
