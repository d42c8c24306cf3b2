#pragma once

#include <cstdint>
#include <string>

namespace plenda {

// "还有 N 项": how many more to-dos or items a list holds than it shows.
std::string remainingCountText(std::int64_t count);

}  // namespace plenda
