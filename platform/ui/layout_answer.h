#pragma once

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/ui/geometry.h"

namespace platform::ui {

// The offers along one axis that an answer holds for: lengths from `low` to
// `high` (either may be infinite), and no offer at all when `absent`. A NaN
// offer is in no range. When `follows`, the answer's length along the axis
// is the offer itself, whichever in the range is made (a view that takes the
// width it is given); such a range lies within followable().
struct OfferRange {
  double low = kInfinity;  // empty: low above high
  double high = -kInfinity;
  bool absent = false;
  bool follows = false;

  // Exactly this offer.
  static OfferRange only(std::optional<double> offer);
  // Whatever is offered, or nothing.
  static OfferRange any() { return {-kInfinity, kInfinity, true}; }

  // The offers a length may follow: those that clamping and comparing with
  // lengths leave as they are (positive, so never -0, and finite within
  // kMaxLength).
  static OfferRange followable() {
    return {std::numeric_limits<double>::denorm_min(), kMaxLength, false, true};
  }

  bool contains(std::optional<double> offer) const {
    return offer ? low <= *offer && *offer <= high : absent;
  }
  // The offers in both; it follows when both do.
  OfferRange intersected(const OfferRange& other) const {
    return {std::max(low, other.low), std::min(high, other.high), absent && other.absent,
            follows && other.follows};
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
  // This answer as given to `proposal`, one it holds for: its lengths that
  // follow the offer are the offer's.
  Answer givenTo(const ProposedSize& proposal) const {
    Answer given = *this;
    if (width.follows) given.size.width = *proposal.width;
    if (height.follows) given.size.height = *proposal.height;
    return given;
  }
};

}  // namespace platform::ui
