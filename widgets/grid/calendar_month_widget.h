#pragma once

#include <string_view>

#include "platform/widgetkit/widget_declaration.h"

namespace plenda {

// The calendar grid widget: a month, one week or two weeks of the calendar,
// moved with its own buttons. Not offered in the small size.
struct CalendarMonthWidget {
  static constexpr std::string_view kind = "CalendarMonth";
  platform::widgetkit::WidgetDeclaration body() const;
};

}  // namespace plenda
