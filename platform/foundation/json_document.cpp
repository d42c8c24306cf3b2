#include "platform/foundation/json_document.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::foundation {
namespace {

namespace od = simdjson::ondemand;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A number token as JSON writes it (RFC 8259): an optional minus, 0 or
// digits without a leading zero, then optionally a fraction and an exponent.
// Whether it is a whole number (no fraction, no exponent) goes to `whole`.
bool isJSONNumber(std::string_view token, bool& whole) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < token.size() && isDigit(token[at])) ++at;
    return at > start;
  };
  if (at < token.size() && token[at] == '-') ++at;
  if (at < token.size() && token[at] == '0') {
    ++at;
  } else if (!digits()) {
    return false;
  }
  whole = true;
  if (at < token.size() && token[at] == '.') {
    ++at;
    if (!digits()) return false;
    whole = false;
  }
  if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
    ++at;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
    if (!digits()) return false;
    whole = false;
  }
  return at == token.size();
}

// Numbers are read from their text here rather than by the parser's own
// conversion, which this version of it gets wrong for some long fractions.
// A whole number within the signed 64-bit range is an integer; any number is
// a double, correctly rounded; one too small for a double is zero, and one
// too large is refused.
struct NumberText {
  std::string_view text;
  bool whole = false;

  bool integer(std::int64_t& out) const {
    if (!whole) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
  }

  bool number(double& out) const {
    std::int64_t value = 0;
    if (integer(value)) {
      out = static_cast<double>(value);
      return true;
    }
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, out);
    if (last != end) return false;
    if (error == std::errc::result_out_of_range && decimalExponent() < 0) {
      out = text.front() == '-' ? -0.0 : 0.0;  // too small for a double
      return true;
    }
    return error == std::errc() && std::isfinite(out);
  }

  // A number too large for a double: the infinity of its sign.
  bool beyondRange(double& out) const {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (last != end || error != std::errc::result_out_of_range || decimalExponent() < 0)
      return false;
    out = text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    return true;
  }

  // The power of ten of the number's first significant digit, saturated
  // far beyond any double's range (0 for zero).
  std::int64_t decimalExponent() const {
    constexpr std::int64_t kFar = 1'000'000;
    std::int64_t position = 0;  // of the digit read, relative to the point
    std::optional<std::int64_t> first;
    std::size_t at = text.front() == '-' ? 1 : 0;
    for (; at < text.size() && isDigit(text[at]); ++at, ++position) {
      if (!first && text[at] != '0') first = position;
    }
    const std::int64_t point = position;
    if (at < text.size() && text[at] == '.') {
      for (++at; at < text.size() && isDigit(text[at]); ++at, ++position) {
        if (!first && text[at] != '0') first = position;
      }
    }
    if (!first) return 0;
    std::int64_t exponent = 0;
    if (at < text.size()) {  // e or E
      ++at;
      const bool negative = text[at] == '-';
      if (text[at] == '-' || text[at] == '+') ++at;
      for (; at < text.size(); ++at) exponent = std::min(kFar, exponent * 10 + (text[at] - '0'));
      if (negative) exponent = -exponent;
    }
    return point - 1 - *first + exponent;
  }
};

// The first quote or backslash from `at` on, inside a string whose closing
// quote stage one has found, a block of bytes at a time: the document's
// padding keeps reads past that quote in bounds.
const char* quoteOrEscape(const char* at) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  for (;; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash))));
    if (found != 0) return at + std::countr_zero(found);
  }
#else
  while (*at != '"' && *at != '\\') ++at;
  return at;
#endif
}

// The JSONCursor of a value inside the document.
class Cursor final : public JSONCursor {
 public:
  Cursor(od::value& value, std::size_t depth) : value_(value), depth_(depth) {}

  std::optional<Kind> kind() override {
    od::json_type type;
    if (value_.type().get(type) != simdjson::SUCCESS) return std::nullopt;
    switch (type) {
      case od::json_type::null:
        return Kind::null;
      case od::json_type::boolean:
        return Kind::boolean;
      case od::json_type::number:
        return Kind::number;
      case od::json_type::string:
        return Kind::string;
      case od::json_type::array:
        return Kind::array;
      case od::json_type::object:
        return Kind::object;
    }
    return std::nullopt;
  }

  bool isNull() override {
    bool null = false;
    return value_.is_null().get(null) == simdjson::SUCCESS && null && use();
  }

  bool string(std::string& out) override {
    std::string_view text;
    if (!stringView(text)) return false;
    out.assign(text);
    return true;
  }

  // A number is left to the parser to pass over once it has been read.
  bool integer(std::int64_t& out) override {
    NumberText number;
    return numberText(number) && number.integer(out) && use();
  }

  bool number(double& out) override {
    NumberText number;
    return numberText(number) && number.number(out) && use();
  }

  bool numberBeyondRange(double& out) override {
    NumberText number;
    return numberText(number) && number.beyondRange(out) && use();
  }

  bool boolean(bool& out) override {
    return value_.get_bool().get(out) == simdjson::SUCCESS && use();
  }

  bool forEachElement(FunctionRef<bool(JSONCursor&)> visit) override {
    od::array array;
    if (value_.get_array().get(array) != simdjson::SUCCESS) return false;
    for (auto element : array) {
      if (element.error() != simdjson::SUCCESS) return false;
      Cursor child(element.value_unsafe(), depth_ + 1);
      if (!child.withinDepth() || !visit(child) || !child.finish()) return false;
    }
    return use();
  }

  bool forEachField(FunctionRef<bool(std::string_view, JSONCursor&)> visit) override {
    od::object object;
    if (value_.get_object().get(object) != simdjson::SUCCESS) return false;
    for (auto result : object) {
      if (result.error() != simdjson::SUCCESS) return false;
      od::field& field = result.value_unsafe();
      std::string_view key;
      if (!keyOf(field, key)) return false;
      Cursor child(field.value(), depth_ + 1);
      if (!child.withinDepth() || !visit(key, child) || !child.finish()) return false;
    }
    return use();
  }

  bool elementCount(std::size_t& out) override {
    return value_.count_elements().get(out) == simdjson::SUCCESS;
  }

  bool skip() override {
    const auto type = kind();
    if (!type) return false;
    switch (*type) {
      case Kind::null:
        return isNull();
      case Kind::boolean: {
        bool value = false;
        return boolean(value);
      }
      case Kind::number: {
        double value = 0;
        return number(value);
      }
      case Kind::string: {
        std::string_view value;
        return stringView(value);
      }
      case Kind::array:
        return forEachElement([](JSONCursor&) { return true; });
      case Kind::object:
        return forEachField([](std::string_view, JSONCursor&) { return true; });
    }
    return false;
  }

  // Checks what the reader left unread.
  bool finish() { return used_ || skip(); }
  bool withinDepth() const { return depth_ <= kMaxJSONDepth; }

 private:
  bool use() {
    used_ = true;
    return true;
  }

  // The token of the value, without the blanks after it.
  std::string_view token() {
    auto text = value_.raw_json_token();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r')) {
      text.remove_suffix(1);
    }
    return text;
  }

  bool numberText(NumberText& number) {
    number.text = token();
    return isJSONNumber(number.text, number.whole);
  }

  // The text of a string: a view into the document itself when the string
  // holds no escape (stage one has checked its bytes), else unescaped (and
  // so checked) into the parser's string buffer. Valid until the parser's
  // next document.
  bool stringView(std::string_view& out) {
    const char* open = value_.raw_json_token().data();
    if (*open == '"') {
      const char* end = quoteOrEscape(open + 1);
      if (*end == '"') {
        od::raw_json_string raw;
        if (value_.get_raw_json_string().get(raw) != simdjson::SUCCESS) return false;
        out = std::string_view(open + 1, static_cast<std::size_t>(end - open - 1));
        return use();
      }
    }
    return value_.get_string().get(out) == simdjson::SUCCESS && use();
  }

  static bool keyOf(od::field& field, std::string_view& key) {
    const char* begin = field.key().raw();
    const char* end = quoteOrEscape(begin);
    if (*end == '"') {
      key = std::string_view(begin, static_cast<std::size_t>(end - begin));
      return true;
    }
    return field.unescaped_key().get(key) == simdjson::SUCCESS;
  }

  od::value& value_;
  std::size_t depth_;
  bool used_ = false;
};

// Nothing may follow the root: the document's end is out of bounds.
bool atEnd(od::document& document) {
  return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

bool readPadded(od::parser& parser, const char* data, std::size_t length,
                FunctionRef<bool(JSONCursor&)> visit) {
  od::document document;
  if (parser.iterate(data, length, length + simdjson::SIMDJSON_PADDING).get(document) !=
      simdjson::SUCCESS) {
    return false;
  }
  od::value root;
  const auto error = document.get_value().get(root);
  if (error == simdjson::SUCCESS) {
    Cursor cursor(root, 1);
    return visit(cursor) && cursor.finish() && atEnd(document);
  }
  if (error != simdjson::SCALAR_DOCUMENT_AS_VALUE) return false;

  // A lone string, number or literal is read as the one element of an
  // array around it, so that it is read as any other value is.
  std::string wrapped;
  wrapped.reserve(length + 2);
  wrapped.append("[").append(data, length).append("]");
  const simdjson::padded_string text(wrapped);
  od::parser wrapper;
  if (wrapper.iterate(text).get(document) != simdjson::SUCCESS) return false;
  od::array array;
  if (document.get_array().get(array) != simdjson::SUCCESS) return false;
  std::size_t elements = 0;
  for (auto element : array) {
    od::value value;
    if (++elements > 1 || std::move(element).get(value) != simdjson::SUCCESS) return false;
    Cursor cursor(value, 1);
    if (!visit(cursor) || !cursor.finish()) return false;
  }
  return elements == 1 && atEnd(document);
}

}  // namespace

std::size_t jsonPadding() {
  return simdjson::SIMDJSON_PADDING;
}

bool readJSONDocument(std::string_view text, bool padded, FunctionRef<bool(JSONCursor&)> visit) {
  od::parser parser;
  if (padded) return readPadded(parser, text.data(), text.size(), visit);
  const simdjson::padded_string copy(text);
  return readPadded(parser, copy.data(), copy.size(), visit);
}

}  // namespace platform::foundation
