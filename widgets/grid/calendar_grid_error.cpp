/*
 * Gives unavailable its own fixed message and the other case the stale-position one.
 */
#include "widgets/grid/calendar_grid_error.h"

namespace plenda {

const char* CalendarGridError::errorDescription(Case errorCase) {
  return errorCase == Case::unavailable ? kUnavailableText : kStalePositionText;
}

}  // namespace plenda
