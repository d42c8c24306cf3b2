#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/intents/configuration_intent.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/lists/widget_category_query.h"
#include "widgets/lists/widget_list_query.h"

namespace plenda {

// The configuration of a day list widget: which list it shows, and whether
// it shows expired to-dos and its add button. Performs nothing itself.
struct DayPlendaConfigurationIntent {
  static constexpr std::string_view name = "DayPlendaConfigurationIntent";
  static constexpr std::string_view title = "清单设置";

  // A new widget shows the day's to-dos with expired to-dos and the add button.
  std::optional<WidgetListEntity> list =
      WidgetListEntity{std::string(kDayPlendaListID), std::string(kDayPlendaTitle), std::nullopt};
  // Consulted only when `list` is a folder; no summary lists it.
  std::optional<WidgetListEntity> category;
  // Consulted only when `list` is "category-list".
  std::optional<WidgetCategoryEntity> selectedCategory;
  std::optional<bool> showExpired = true;
  std::optional<bool> showAddButton = true;

  static const std::vector<platform::intents::ConfigurationParameter<DayPlendaConfigurationIntent>>& parameters();

  // The summary shows the chosen list and lists the switches that matter
  // for it: the category chooser only for "category-list", the expired
  // switch for every list but the day's.
  platform::intents::ParameterSummary parameterSummary() const;
};

}  // namespace plenda
