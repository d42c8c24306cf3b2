#pragma once

#include <cstddef>
#include <string_view>

// The parser's own types stay in the sources that walk its documents.
namespace simdjson::dom {
class element;
class parser;
}  // namespace simdjson::dom

namespace platform::foundation {

// The one rule by which the system reads JSON, shared by JSONValue::parse and
// by the decoders that walk a parsed document themselves (the snapshot's):
// - RFC 8259, strictly: one document of valid UTF-8 and nothing after it;
// - arrays and objects nested at most kMaxJSONDepth levels deep;
// - every number is a finite double, and one written as a whole number
//   within the signed 64-bit range is an integer as well. JSON allows wider
//   whole numbers; the parser holds 64 bits, so a document that has one is
//   read once more with each such number written as a fraction, which reads
//   as the same double. That costs one scan and one parse more, never more.
inline constexpr std::size_t kMaxJSONDepth = 512;

// Bytes that must be readable after the text of a padded parse.
std::size_t jsonPadding();

// Parses one document by that rule into `parser`, where it lives until the
// parser's next parse. `padded`: jsonPadding() bytes after the text may be
// read (else the text is copied first). The root, or false on any error.
bool parseJSONDocument(simdjson::dom::parser& parser, std::string_view text, bool padded,
                       simdjson::dom::element& root);

}  // namespace platform::foundation
