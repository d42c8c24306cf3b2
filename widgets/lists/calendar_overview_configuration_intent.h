#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/intents/configuration_intent.h"
#include "widgets/lists/calendar_view_entity.h"

namespace plenda {

// The configuration of a calendar overview widget: only its view identity,
// made when the widget is added and kept by the system from then on.
struct CalendarOverviewConfigurationIntent {
  static constexpr std::string_view name = "CalendarOverviewConfigurationIntent";
  static constexpr std::string_view title = "事件 + 日历设置";

  std::optional<CalendarViewEntity> view = CalendarViewEntity::make();

  static const std::vector<platform::intents::ConfigurationParameter<CalendarOverviewConfigurationIntent>>&
  parameters();

  // A fixed text and no parameter to edit: the identity stays hidden.
  platform::intents::ParameterSummary parameterSummary() const { return {"事件 + 日历", {}}; }
};

}  // namespace plenda
