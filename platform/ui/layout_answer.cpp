/*
 * Builds the range that admits a single offer, or its absence.
 */
#include "platform/ui/layout_answer.h"

namespace platform::ui {

OfferRange OfferRange::only(std::optional<double> offer) {
  if (!offer) return {kInfinity, -kInfinity, true};
  return {*offer, *offer, false};
}

}  // namespace platform::ui
