#pragma once

#include <optional>
#include <string>

#include "widgets/core/plenda_entry.h"

namespace plenda {

// The link that opens the host's focus timer: "<scheme>://widget/tomato",
// with the query "account=<account key>" when the entry is ready. Nothing
// when the URL scheme is empty or forms no URL.
std::optional<std::string> tomatoURL(const PlendaEntry& entry);

}  // namespace plenda
