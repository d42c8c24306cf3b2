/*
 * Turns an extension's JSON answer into a timeline and works out from it what a widget shows and
 * when it must act next. Parsing checks the whole answer and throws before any timeline is
 * returned, so the two queries can rely on at least one entry and finite dates. Both take the
 * caller's clock and change nothing; passing them the same instant keeps the planned event in step
 * with the chosen entry.
 */
#include "platform/widgetd/widget_timeline.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/widgetd/instants.h"

namespace platform::widgetd {
namespace {

using foundation::JSONValue;

double dateOf(const JSONValue& value, const std::string& what) {
  const auto milliseconds = value.number();
  if (!milliseconds || !std::isfinite(*milliseconds))
    throw std::invalid_argument(what + " is not a finite number");
  return *milliseconds / 1000;
}

WidgetTimeline::Policy policyOf(const JSONValue* value) {
  using Kind = WidgetTimeline::Policy::Kind;
  // A missing policy is refused; the struct's default of atEnd never stands in for it.
  if (value == nullptr) throw std::invalid_argument("the timeline has no policy");
  if (const auto* name = value->string()) {
    if (*name == "atEnd") return {Kind::atEnd, 0};
    if (*name == "never") return {Kind::never, 0};
  }
  if (const auto* after = value->find("after"); after && value->object()->size() == 1) {
    return {Kind::after, dateOf(*after, "the policy's date")};
  }
  throw std::invalid_argument("the policy is not \"atEnd\", \"never\" or {\"after\":ms}");
}

}  // namespace

WidgetTimeline WidgetTimeline::parse(std::string_view answer, double askedAt) {
  const auto json = JSONValue::parse(answer);
  if (!json || !json->object()) throw std::invalid_argument("the answer is not a JSON object");
  const auto* entries = json->find("entries");
  if (entries == nullptr || entries->array() == nullptr || entries->array()->empty()) {
    throw std::invalid_argument("the timeline has no entries");
  }
  WidgetTimeline timeline;
  timeline.askedAt = askedAt;
  for (const auto& entry : *entries->array()) {
    const auto* date = entry.find("date");
    if (date == nullptr) throw std::invalid_argument("an entry has no date");
    // Both vectors grow together, so an index found among the dates also picks the entry.
    timeline.dates.push_back(dateOf(*date, "an entry's date"));
    timeline.entries.push_back(entry);
  }
  timeline.policy = policyOf(json->find("policy"));
  return timeline;
}

std::size_t WidgetTimeline::currentEntry(double now) const {
  std::optional<std::size_t> current;
  std::size_t earliest = 0;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    // Dates need not be sorted. With 10, 30, 20, 20 and now 25, index 3 wins; with now 5, none has
    // come and index 0 is the earliest.
    if (dates[i] <= now && (!current || dates[i] >= dates[*current])) current = i;
    if (dates[i] < dates[earliest]) earliest = i;
  }
  return current.value_or(earliest);
}

std::optional<WidgetTimeline::Event> WidgetTimeline::nextEvent(double now,
                                                               double minimumReloadInterval) const {
  std::optional<Event> next;
  for (const double date : dates) {
    // Strictly later, since currentEntry already counts a date equal to now as come.
    if (date > now && (!next || date < next->date)) next = Event{Event::Kind::draw, date};
  }
  std::optional<double> reload;
  if (policy.kind == Policy::Kind::after) reload = policy.date;
  if (policy.kind == Policy::Kind::atEnd) reload = *std::max_element(dates.begin(), dates.end());
  if (reload) {
    const double date = std::max(*reload, askedAt + minimumReloadInterval);
    // A tie goes to the reload. Asked at 1000 with an interval of 300, atEnd and a last date of
    // 1200 draw at 1200 and reload at 1300; a last date of 1400 only reloads.
    if (!next || date <= next->date) next = Event{Event::Kind::reload, date};
  }
  return next;
}

std::string policyDescription(const WidgetTimeline::Policy& policy) {
  switch (policy.kind) {
    case WidgetTimeline::Policy::Kind::atEnd:
      return "reload at the end";
    case WidgetTimeline::Policy::Kind::never:
      return "never reload";
    case WidgetTimeline::Policy::Kind::after:
      return "reload after " + instantText(policy.date);
  }
  return {};
}

}  // namespace platform::widgetd
