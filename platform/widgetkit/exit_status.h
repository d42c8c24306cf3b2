#pragma once

namespace platform::widgetkit {

// Exit statuses of a request to a widget bundle, and of the widget service's
// own commands.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the request ran and failed
inline constexpr int kExitUsage = 64;   // the request itself is malformed
inline constexpr int kExitOutputFailed = 74;  // the answer could not be written out
inline constexpr int kExitBusy = 75;          // not taken for now: try again later
inline constexpr int kExitCancelled = 130;

}  // namespace platform::widgetkit
