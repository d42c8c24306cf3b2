#pragma once

#include "platform/ui/view.h"

namespace plenda::testing {

// Stacks nested `depth` levels deep, horizontal and vertical in turn, as
// widget rows and columns nest: each level holds a block of 20 short texts
// (four columns of five, some in fixed frames, some in frames that take the
// whole width) and, padded, the next level; depth 0 is one text. It fits a
// large widget up to depth 12.
platform::ui::View nestedStacks(int depth);

// The number of texts in nestedStacks(depth).
int nestedStacksTextCount(int depth);

}  // namespace plenda::testing
