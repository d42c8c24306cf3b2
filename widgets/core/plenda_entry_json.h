#pragma once

#include "platform/foundation/json_value.h"
#include "widgets/core/plenda_entry.h"

namespace plenda {

// The entry as the widget service receives it: "date" in milliseconds, its
// content "state" by case name, its own fields under their names, absent
// optionals left out. The snapshot is named, not copied: "snapshot" holds
// its "generatedAt" (milliseconds) and is absent when the entry has none.
platform::foundation::JSONValue timelineEntryJSON(const PlendaEntry& entry);

}  // namespace plenda
