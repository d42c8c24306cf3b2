#pragma once

#include <filesystem>
#include <iosfwd>

#include "platform/foundation/json_value.h"

namespace platform::widgetd {

// Sends one request to the service listening at the control socket, prints
// its answer (one JSON line on `out`, an error line on `err`) and returns its
// exit status: 0, 1 or 64.
int sendControlRequest(const std::filesystem::path& socket, const foundation::JSONValue& request,
                       std::ostream& out, std::ostream& err);

}  // namespace platform::widgetd
