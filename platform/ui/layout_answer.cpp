#include "platform/ui/layout_answer.h"

#include <algorithm>

namespace platform::ui {

OfferRange OfferRange::only(std::optional<double> offer) {
  if (!offer) return {kInfinity, -kInfinity, true};
  return {*offer, *offer, false};
}

OfferRange OfferRange::intersected(const OfferRange& other) const {
  return {std::max(low, other.low), std::min(high, other.high), absent && other.absent};
}

}  // namespace platform::ui
