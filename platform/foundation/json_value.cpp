#include "platform/foundation/json_value.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cmath>

#include "platform/foundation/json_document.h"

namespace platform::foundation {
namespace {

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
      if (!std::isfinite(number)) return false;
      out = number;
      return true;
    }
    case JSONValue::Type::string:
      out = *value.string();
      return true;
    case JSONValue::Type::array: {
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

std::optional<JSONValue> fromElement(simdjson::dom::element element) {
  using simdjson::dom::element_type;
  switch (element.type()) {
    case element_type::NULL_VALUE:
      return JSONValue(nullptr);
    case element_type::BOOL:
      return JSONValue(bool(element.get_bool().value_unsafe()));
    case element_type::INT64:
      return JSONValue(element.get_int64().value_unsafe());
    case element_type::UINT64:
      // Beyond the signed range: a number, but no integer.
      return JSONValue(static_cast<double>(element.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
      return JSONValue(element.get_double().value_unsafe());
    case element_type::STRING:
      return JSONValue(std::string(element.get_string().value_unsafe()));
    case element_type::ARRAY: {
      JSONValue::Array array;
      simdjson::dom::array elements;
      if (element.get_array().get(elements) != simdjson::SUCCESS) return std::nullopt;
      for (auto child : elements) {
        auto converted = fromElement(child);
        if (!converted) return std::nullopt;
        array.push_back(std::move(*converted));
      }
      return JSONValue(std::move(array));
    }
    case element_type::OBJECT: {
      JSONValue::Object object;
      simdjson::dom::object fields;
      if (element.get_object().get(fields) != simdjson::SUCCESS) return std::nullopt;
      for (auto field : fields) {
        auto converted = fromElement(field.value);
        if (!converted) return std::nullopt;
        // A key given twice keeps its last value.
        object.insert_or_assign(std::string(field.key), std::move(*converted));
      }
      return JSONValue(std::move(object));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<bool> JSONValue::boolean() const {
  if (const auto* value = std::get_if<bool>(&value_)) return *value;
  return std::nullopt;
}

std::optional<std::int64_t> JSONValue::integer() const {
  if (const auto* value = std::get_if<std::int64_t>(&value_)) return *value;
  return std::nullopt;
}

std::optional<double> JSONValue::number() const {
  if (const auto* value = std::get_if<double>(&value_)) return *value;
  if (const auto* value = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*value);
  return std::nullopt;
}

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

std::optional<JSONValue> JSONValue::parse(std::string_view text) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (!parseJSONDocument(parser, text, /*padded=*/false, root)) return std::nullopt;
  return fromElement(root);
}

}  // namespace platform::foundation
