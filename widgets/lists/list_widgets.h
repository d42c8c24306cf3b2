#pragma once

#include <string_view>

#include "platform/widgetkit/widget_declaration.h"

namespace plenda {

// The day list widget: a list of the day's, the recent or a category's to-dos.
struct DayPlendaWidget {
  static constexpr std::string_view kind = "DayPlenda";
  platform::widgetkit::WidgetDeclaration body() const;
};

// The calendar overview widget: a month with the agenda of one day.
struct CalendarOverviewWidget {
  static constexpr std::string_view kind = "CalendarOverview";
  platform::widgetkit::WidgetDeclaration body() const;
};

}  // namespace plenda
