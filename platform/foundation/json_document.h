#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/function_ref.h"

namespace platform::foundation {

// The one rule by which the system reads JSON, shared by JSONValue::parse and
// by the decoders that fill their records straight from a document (the
// snapshot's):
// - RFC 8259, strictly: one document of valid UTF-8 and nothing after it;
// - every value at most kMaxJSONDepth levels deep (the root is level 1);
// - every number is a finite double, and one written as a whole number
//   within the signed 64-bit range is an integer as well; wider whole numbers
//   are numbers.
// A document is read in one pass, in order, without building a tree: each
// value is handed to the reader as a JSONCursor, and whatever the reader
// leaves unread is checked by the same rule all the same, so a document is
// accepted only when all of it is valid.
inline constexpr std::size_t kMaxJSONDepth = 512;

// Bytes that must be readable after the text of a padded read.
std::size_t jsonPadding();

// One value of a document being read. A cursor is valid only during the
// callback that hands it out, and its value is read at most once: after a
// read that succeeded, the value is used up. Every read returns false when
// the value is not of its kind or breaks the rule; the caller then gives up
// the whole document (only a value that is not of the kind read may still be
// read in another way: isNull, then string; integer, then number, then
// numberBeyondRange).
class JSONCursor {
 public:
  enum class Kind { null, boolean, number, string, array, object };

  // What the value is, without reading it; nothing when it is malformed.
  virtual std::optional<Kind> kind() = 0;
  // Whether the value is null (read only then).
  virtual bool isNull() = 0;
  virtual bool string(std::string& out) = 0;
  // A whole number written as such within the signed 64-bit range.
  virtual bool integer(std::int64_t& out) = 0;
  // Any number; integers as doubles.
  virtual bool number(double& out) = 0;
  // A number too large for a double (beyond about 1.8e308 either way, such
  // as 1e400), which JSON allows but the rule does not: the infinity of its
  // sign. Only for a reader that can take it as a value it cannot use; left
  // unread, it breaks the rule as before.
  virtual bool numberBeyondRange(double& out) = 0;
  virtual bool boolean(bool& out) = 0;
  // The elements or fields in document order, until `visit` returns false
  // (which fails the read). A key given twice is handed out twice.
  virtual bool forEachElement(FunctionRef<bool(JSONCursor&)> visit) = 0;
  virtual bool forEachField(FunctionRef<bool(std::string_view key, JSONCursor& value)> visit) = 0;
  // The number of elements of an array, leaving it unread (it may be read
  // next): a pass over the array's structure, cheaper than moving large
  // records each time a store grows to hold them.
  virtual bool elementCount(std::size_t& out) = 0;
  // Checks the value by the rule and passes over it.
  virtual bool skip() = 0;

 protected:
  ~JSONCursor() = default;
};

// Reads one document by the rule: its root goes to `visit`. True when
// `visit` returned true and the whole document is valid. `padded`:
// jsonPadding() readable bytes follow the text (else it is copied first).
bool readJSONDocument(std::string_view text, bool padded, FunctionRef<bool(JSONCursor&)> visit);

}  // namespace platform::foundation
