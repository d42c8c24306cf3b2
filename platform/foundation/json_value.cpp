/*
 * Reads JSON text into a tree of values and writes such a tree back as text. Reading walks the
 * cursors handed out by readJSONDocument, building each value as it is met; writing first copies
 * the tree into an nlohmann::json, which does the printing. In both directions a refusal anywhere
 * below makes each enclosing call return false, so the caller gets the whole result or none.
 */
#include "platform/foundation/json_value.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/foundation/json_document.h"

namespace platform::foundation {
namespace {

// On false, out may hold part of the tree, so the caller must drop it.
bool toNlohmann(const JSONValue& value, nlohmann::json& out) {
  switch (value.type()) {
    case JSONValue::Type::null:
      out = nullptr;
      return true;
    case JSONValue::Type::boolean:
      out = *value.boolean();
      return true;
    case JSONValue::Type::integer:
      out = *value.integer();
      return true;
    case JSONValue::Type::number: {
      const double number = *value.number();
      // nlohmann would print an infinity or NaN as null, silently changing the value.
      if (!std::isfinite(number)) return false;
      out = number;
      return true;
    }
    case JSONValue::Type::string:
      out = *value.string();
      return true;
    case JSONValue::Type::array: {
      // Set before the loop, so that an array without elements is written as [] and not as null.
      out = nlohmann::json::array();
      for (const auto& element : *value.array()) {
        nlohmann::json converted;
        if (!toNlohmann(element, converted)) return false;
        out.push_back(std::move(converted));
      }
      return true;
    }
    case JSONValue::Type::object: {
      out = nlohmann::json::object();
      for (const auto& [key, member] : *value.object()) {
        nlohmann::json converted;
        if (!toNlohmann(member, converted)) return false;
        out[key] = std::move(converted);
      }
      return true;
    }
  }
  return false;
}

using NumbersBeyondRange = JSONValue::NumbersBeyondRange;

// The value under the cursor, read by the system's rule; false when the
// document breaks it.
bool readValue(JSONCursor& cursor, NumbersBeyondRange beyondRange, JSONValue& out) {
  const auto kind = cursor.kind();
  if (!kind) return false;
  switch (*kind) {
    case JSONCursor::Kind::null:
      out = nullptr;
      return cursor.isNull();
    case JSONCursor::Kind::boolean: {
      bool value = false;
      if (!cursor.boolean(value)) return false;
      out = value;
      return true;
    }
    case JSONCursor::Kind::number: {
      std::int64_t whole = 0;
      // Tried before number(), which takes integers too but as doubles: 9007199254740993 would
      // come back as 9007199254740992. A refused integer read leaves the value unread, so 1.5 or
      // 9223372036854775808 can still be read below.
      if (cursor.integer(whole)) {
        out = whole;
        return true;
      }
      // Beyond the signed range, or not written as a whole number: a
      // number, but no integer.
      double value = 0;
      // The wider read comes last and only on request: 1e400 becomes infinity under `infinite` and
      // fails the document under `refused`.
      if (!cursor.number(value) &&
          !(beyondRange == NumbersBeyondRange::infinite && cursor.numberBeyondRange(value))) {
        return false;
      }
      out = value;
      return true;
    }
    case JSONCursor::Kind::string: {
      std::string value;
      if (!cursor.string(value)) return false;
      out = std::move(value);
      return true;
    }
    case JSONCursor::Kind::array: {
      JSONValue::Array array;
      if (!cursor.forEachElement([&](JSONCursor& element) {
            // The reference from emplace_back stays good because the element is read completely
            // before the next one can grow the array.
            return readValue(element, beyondRange, array.emplace_back());
          }))
        return false;
      out = std::move(array);
      return true;
    }
    case JSONCursor::Kind::object: {
      JSONValue::Object object;
      const bool read = cursor.forEachField([&](std::string_view key, JSONCursor& field) {
        JSONValue value;
        if (!readValue(field, beyondRange, value)) return false;
        // A key given twice keeps its last value.
        object.insert_or_assign(std::string(key), std::move(value));
        return true;
      });
      if (!read) return false;
      out = std::move(object);
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<bool> JSONValue::boolean() const {
  if (const auto* value = std::get_if<bool>(&value_)) return *value;
  return std::nullopt;
}

// A double is never converted, even one with a whole value: JSONValue(2.0) gives nothing here.
std::optional<std::int64_t> JSONValue::integer() const {
  if (const auto* value = std::get_if<std::int64_t>(&value_)) return *value;
  return std::nullopt;
}

std::optional<double> JSONValue::number() const {
  if (const auto* value = std::get_if<double>(&value_)) return *value;
  if (const auto* value = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*value);
  return std::nullopt;
}

// The pointer leads into this value's own map, so it must not outlive the member. A member that is
// null gives a pointer to a null value, unlike a missing one.
const JSONValue* JSONValue::find(std::string_view key) const {
  const auto* members = object();
  if (members == nullptr) return nullptr;
  const auto found = members->find(key);
  return found == members->end() ? nullptr : &found->second;
}

std::optional<std::string> JSONValue::dump() const {
  nlohmann::json converted;
  if (!toNlohmann(*this, converted)) return std::nullopt;
  try {
    return converted.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // invalid UTF-8 in a string
  }
}

std::string JSONValue::encoded() const {
  auto text = dump();
  if (!text) throw JSONEncodingError();
  return std::move(*text);
}

std::optional<JSONValue> JSONValue::parse(std::string_view text, NumbersBeyondRange beyondRange) {
  JSONValue value;
  // A string_view promises no readable bytes past its end, hence not padded.
  if (!readJSONDocument(text, /*padded=*/false,
                        [&](JSONCursor& root) { return readValue(root, beyondRange, value); }))
    return std::nullopt;
  return value;
}

}  // namespace platform::foundation
