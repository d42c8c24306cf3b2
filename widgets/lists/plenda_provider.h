#pragma once

#include <vector>

#include "platform/foundation/calendar.h"
#include "platform/foundation/clock.h"
#include "widgets/core/plenda_entry.h"

namespace plenda {

// What the two list widgets share.
struct PlendaProvider {
  // The fixed sample shown while a widget is previewed or not yet loaded: a
  // ready sample snapshot of the device's day at `now` with three to-dos (one
  // done) and no completion actions. Reads and writes no file.
  static PlendaEntry previewEntry(double now = platform::foundation::now());
};

// The first instant of each of the `count` days after the day of `now` in
// the calendar. Days are counted by date, so each is that day's own start
// (its first existing instant when its midnight is skipped), whatever the
// length of the days in between.
std::vector<double> comingDayStarts(const platform::foundation::Calendar& calendar, double now, int count);

}  // namespace plenda
