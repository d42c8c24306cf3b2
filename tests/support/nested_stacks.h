#pragma once

#include "platform/ui/view.h"

namespace plenda::testing {

// Stacks nested `depth` levels deep, vertical and horizontal in turn, as
// widget rows and columns nest: each level holds `textsPerLevel` texts (plain,
// in a fixed-width frame, or in a frame that takes the whole width, in turn)
// and, inside padding and a flexible frame, the next level. Depth 0 is one text.
platform::ui::View nestedStacks(int depth, int textsPerLevel);

// The number of texts in nestedStacks(depth, textsPerLevel).
int nestedStacksTextCount(int depth, int textsPerLevel);

}  // namespace plenda::testing
