#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/intents/app_enum.h"
#include "platform/intents/configuration_intent.h"
#include "platform/widgetkit/widget_family.h"
#include "widgets/grid/calendar_grid_mode.h"
#include "widgets/lists/calendar_view_entity.h"

namespace plenda {

// The display mode the editor offers for the large sizes of the grid; the
// configuration-side twin of CalendarGridMode.
enum class CalendarWidgetMode { month, week, fortnight };

// The grid mode of the same name.
CalendarGridMode gridMode(CalendarWidgetMode mode);

}  // namespace plenda

template <>
struct platform::intents::AppEnumTraits<plenda::CalendarWidgetMode> {
  static constexpr std::string_view typeDisplayName = "日历视图";
  static std::span<const AppEnumCase<plenda::CalendarWidgetMode>> allCases() {
    static constexpr std::array<AppEnumCase<plenda::CalendarWidgetMode>, 3> kCases{{
        {plenda::CalendarWidgetMode::month, "month", "月视图"},
        {plenda::CalendarWidgetMode::week, "week", "单周"},
        {plenda::CalendarWidgetMode::fortnight, "fortnight", "双周"},
    }};
    return kCases;
  }
};

namespace plenda {

// The configuration of a calendar grid widget: its view identity (never
// shown), the mode of its large sizes, and whether it shows its add button.
// A new widget gets a fresh identity, a month grid and the add button.
struct CalendarConfigurationIntent {
  static constexpr std::string_view name = "CalendarConfigurationIntent";
  static constexpr std::string_view title = "日历设置";

  std::optional<CalendarViewEntity> view = CalendarViewEntity::make();
  std::optional<CalendarWidgetMode> mode = CalendarWidgetMode::month;
  std::optional<bool> showAddButton = true;

  static const std::vector<platform::intents::ConfigurationParameter<CalendarConfigurationIntent>>&
  parameters();

  // The medium widget always shows one week, so its editor offers only the
  // add button; the larger ones show the mode and list the add button
  // beneath it. The identity is listed nowhere.
  platform::intents::ParameterSummary parameterSummary(
      platform::widgetkit::WidgetFamily family) const;
};

}  // namespace plenda
