#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/intents/app_enum.h"
#include "platform/intents/configuration_intent.h"
#include "widgets/lists/calendar_view_entity.h"

namespace plenda {

// How many weeks a week view shows. (`double` is a keyword here, so its
// second case carries a trailing underscore; its raw value is "double".)
enum class CalendarWeekSpan { single, double_ };

}  // namespace plenda

template <>
struct platform::intents::AppEnumTraits<plenda::CalendarWeekSpan> {
  static constexpr std::string_view typeDisplayName = "显示范围";
  static std::span<const AppEnumCase<plenda::CalendarWeekSpan>> allCases() {
    static constexpr std::array<AppEnumCase<plenda::CalendarWeekSpan>, 2> kCases{{
        {plenda::CalendarWeekSpan::single, "single", "单周"},
        {plenda::CalendarWeekSpan::double_, "double", "双周"},
    }};
    return kCases;
  }
};

namespace plenda {

// A week view's configuration: its view identity and whether it shows one
// week or two. Declared for the editor; no widget uses it. A new
// configuration gets a fresh identity and one week.
struct CalendarWeekConfigurationIntent {
  static constexpr std::string_view name = "CalendarWeekConfigurationIntent";
  static constexpr std::string_view title = "周视图设置";

  std::optional<CalendarViewEntity> view = CalendarViewEntity::make();
  std::optional<CalendarWeekSpan> span = CalendarWeekSpan::single;

  static const std::vector<
      platform::intents::ConfigurationParameter<CalendarWeekConfigurationIntent>>&
  parameters();

  // The span, with the identity listed beneath it.
  platform::intents::ParameterSummary parameterSummary() const;
};

}  // namespace plenda
