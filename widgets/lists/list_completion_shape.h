#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/path.h"
#include "platform/ui/shape.h"

namespace plenda {

// The outline of a list checkbox, designed in a box 448 units wide and 512
// high and scaled to the rectangle it is drawn in: the rounded square alone
// (outer), the square with its inside taken out (unchecked, a ring under
// the even-odd rule), or the square with a check mark (checked, the mark
// left out under the even-odd rule).
struct ListCompletionShape {
  enum class Part { outer, unchecked, checked };

  static constexpr platform::ui::Size kDesignSize{448, 512};

  Part part = Part::outer;

  // The outline in design units, before it is scaled.
  platform::ui::Path designPath() const;
  // The outline scaled into `rect`: (x, y) goes to
  // (minX + x * width / 448, minY + y * height / 512).
  platform::ui::Path path(const platform::ui::Rect& rect) const;
  // As a view that fills what it is offered.
  platform::ui::Shape shape() const;
};

}  // namespace plenda
