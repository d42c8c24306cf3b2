/*
 * Writes numbers, instants and reload policies as the JSON values the answers carry.
 */
#include "platform/widgetkit/widget_provider.h"

#include <cstdint>

namespace platform::widgetkit {

foundation::JSONValue numberJSON(double value) {
  constexpr double kExactLimit = 9007199254740992.0;  // 2^53
  // Up to this limit a whole double converts to the integer without loss; infinities and NaN must
  // not reach the cast.
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kExactLimit) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

foundation::JSONValue millisecondsJSON(double seconds) {
  // 1.5 s becomes the integer 1500, 0.0005 s the fraction 0.5.
  return numberJSON(seconds * 1000.0);
}

foundation::JSONValue reloadPolicyJSON(const TimelineReloadPolicy& policy) {
  switch (policy.kind()) {
    case TimelineReloadPolicy::Kind::atEnd:
      return "atEnd";
    case TimelineReloadPolicy::Kind::never:
      return "never";
    case TimelineReloadPolicy::Kind::after:
      return foundation::JSONValue::Object{{"after", millisecondsJSON(policy.date())}};
  }
  return "atEnd";
}

}  // namespace platform::widgetkit
