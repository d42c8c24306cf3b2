#pragma once

#include <concepts>
#include <utility>
#include <vector>

namespace platform::widgetkit {

// When the widget service asks for the next timeline: after a date (seconds
// since 1970), never, or once the last entry's date has passed.
class TimelineReloadPolicy {
 public:
  enum class Kind { atEnd, never, after };

  static TimelineReloadPolicy atEnd() { return TimelineReloadPolicy(Kind::atEnd, 0); }
  static TimelineReloadPolicy never() { return TimelineReloadPolicy(Kind::never, 0); }
  static TimelineReloadPolicy after(double date) { return TimelineReloadPolicy(Kind::after, date); }

  Kind kind() const { return kind_; }
  // The reload date of an `after` policy; 0 for the others.
  double date() const { return date_; }

  friend bool operator==(const TimelineReloadPolicy&, const TimelineReloadPolicy&) = default;

 private:
  TimelineReloadPolicy(Kind kind, double date) : kind_(kind), date_(date) {}
  Kind kind_;
  double date_;
};

// A timeline entry: a value shown from its `date` (seconds since 1970) on.
template <class E>
concept TimelineEntry = std::copy_constructible<E> && requires(const E& entry) {
  { entry.date } -> std::convertible_to<double>;
};

template <TimelineEntry Entry>
struct Timeline {
  std::vector<Entry> entries;
  TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd();
};

}  // namespace platform::widgetkit
