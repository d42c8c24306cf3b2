#pragma once

#include <algorithm>
#include <optional>

#include "platform/ui/geometry.h"

namespace platform::ui {

// The offers along one axis that an answer holds for: lengths from `low` to
// `high` (either may be infinite), and no offer at all when `absent`. A NaN
// offer is in no range.
struct OfferRange {
  double low = kInfinity;  // empty: low above high
  double high = -kInfinity;
  bool absent = false;

  // Exactly this offer.
  static OfferRange only(std::optional<double> offer);
  // Whatever is offered, or nothing.
  static OfferRange any() { return {-kInfinity, kInfinity, true}; }

  bool contains(std::optional<double> offer) const {
    return offer ? low <= *offer && *offer <= high : absent;
  }
  OfferRange intersected(const OfferRange& other) const {
    return {std::max(low, other.low), std::min(high, other.high), absent && other.absent};
  }
  friend bool operator==(const OfferRange&, const OfferRange&) = default;
};

// A node's size for a proposal, with the proposals it gives the same size
// for: every proposal whose width and height lie in the two ranges. Nodes
// made of others work out their ranges from their children's, and a layout
// pass answers any proposal in the ranges from memory.
struct Answer {
  Size size;
  OfferRange width;
  OfferRange height;

  // Holds for this proposal only.
  static Answer only(Size size, const ProposedSize& proposal) {
    return {size, OfferRange::only(proposal.width), OfferRange::only(proposal.height)};
  }
  // Holds whatever is proposed.
  static Answer always(Size size) { return {size, OfferRange::any(), OfferRange::any()}; }

  OfferRange& along(Axis axis) { return axis == Axis::horizontal ? width : height; }
  OfferRange& across(Axis axis) { return axis == Axis::horizontal ? height : width; }
  const OfferRange& along(Axis axis) const { return axis == Axis::horizontal ? width : height; }
  const OfferRange& across(Axis axis) const { return axis == Axis::horizontal ? height : width; }
  bool holdsFor(const ProposedSize& proposal) const {
    return width.contains(proposal.width) && height.contains(proposal.height);
  }
};

}  // namespace platform::ui
