#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/intents/entity.h"
#include "platform/intents/entity_query.h"

namespace plenda {

struct CalendarViewQuery;

// The identity of one calendar widget: a random UUID made when the widget is
// configured, by which the widget's own state files are named. Every
// instance is shown alike; the id itself is never shown.
struct CalendarViewEntity {
  static constexpr std::string_view typeDisplayName = "日历视图";
  static constexpr std::string_view kTitle = "独立日历";
  using DefaultQuery = CalendarViewQuery;

  std::string id;

  platform::intents::DisplayRepresentation displayRepresentation() const { return {std::string(kTitle), std::nullopt}; }

  // A fresh identity: a random UUID in lower case.
  static CalendarViewEntity make();

  // Whether the id is present and a UUID in its canonical text form: 36
  // characters, 8-4-4-4-12 hexadecimal digits (either case) and hyphens.
  static bool isValidID(const std::optional<std::string>& id);

  friend bool operator==(const CalendarViewEntity&, const CalendarViewEntity&) = default;
};

// Keeps every valid stored id as it is (letter case too) and offers a fresh
// identity as suggestion and default; reads no file.
struct CalendarViewQuery {
  static constexpr std::string_view name = "CalendarViewQuery";
  using Entity = CalendarViewEntity;

  std::vector<CalendarViewEntity> entities(const std::vector<std::string>& ids) const;
  platform::intents::IntentItemCollection<CalendarViewEntity> suggestedEntities() const;
  std::optional<CalendarViewEntity> defaultResult() const;
};

}  // namespace plenda
