#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "widgets/core/widget_snapshot.h"

namespace plenda {

// Strict decoding of "snapshot.json": every record must be an object, every
// required key present, non-null and of its type, a present optional key of
// another type fails, and one bad array element fails the whole document.
// Unknown keys are ignored. The document is read by the system's one JSON
// rule (platform/foundation/json_document.h): invalid UTF-8, malformed JSON,
// nesting deeper than its limit and numbers that are not finite fail.
// Integers must be whole numbers within the signed 64-bit range; numbers may
// be any other number, wider whole numbers included. Nothing is range-checked
// here.
std::optional<WidgetSnapshot> decodeWidgetSnapshot(std::string_view bytes);

// The same without copying: `data` must have snapshotDecodePadding() readable
// bytes after `length`.
std::optional<WidgetSnapshot> decodeWidgetSnapshotPadded(const char* data, std::size_t length);
std::size_t snapshotDecodePadding();

}  // namespace plenda
