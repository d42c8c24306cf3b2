#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/json_value.h"

namespace platform::widgetd {

// A widget's timeline as the extension answered it. Instants are seconds
// since 1970; the answer's dates are milliseconds.
struct WidgetTimeline {
  struct Policy {
    enum class Kind { atEnd, never, after };
    Kind kind = Kind::atEnd;
    double date = 0;  // for `after`
  };

  // The "now" the extension was asked at. Pictures of this timeline's entries
  // are drawn with the same now, so that they are the entries of this answer.
  double askedAt = 0;
  std::vector<foundation::JSONValue> entries;  // as answered, in answer order
  std::vector<double> dates;                   // the entries' dates
  Policy policy;

  // {"entries":[{"date":ms,...},...],"policy":{"after":ms}|"never"|"atEnd"}:
  // at least one entry, every date a finite number. Throws
  // std::invalid_argument naming what is wrong.
  static WidgetTimeline parse(std::string_view answer, double askedAt);

  // The entry to show at `now`: the latest one whose date has come (of equal
  // dates the later in the answer); before every date, the earliest one.
  std::size_t currentEntry(double now) const;

  // What happens next to a widget showing this timeline at `now`: the next
  // entry's date comes, or the reload policy asks for a new timeline. A
  // reload comes no sooner than `minimumReloadInterval` after askedAt, so an
  // extension whose policy lies in the past is not asked again at once.
  struct Event {
    enum class Kind { draw, reload };
    Kind kind;
    double date;
  };
  std::optional<Event> nextEvent(double now, double minimumReloadInterval) const;
};

std::string policyDescription(const WidgetTimeline::Policy& policy);

}  // namespace platform::widgetd
