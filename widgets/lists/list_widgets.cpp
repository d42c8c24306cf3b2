/*
 * Declares the two list widgets by tying each kind to its provider, its content and the sizes it
 * supports. A provider produces PlendaEntry values, and the content function turns each one into a
 * PlendaWidgetView body, with a flag choosing between list and calendar.
 */
#include "widgets/lists/list_widgets.h"

#include "platform/widgetkit/widget_configuration.h"
#include "widgets/core/plenda_entry_json.h"
#include "widgets/lists/calendar_provider.h"
#include "widgets/lists/day_plenda_provider.h"
#include "widgets/lists/plenda_widget_view.h"

namespace plenda {

using platform::widgetkit::AppIntentConfiguration;
using platform::widgetkit::WidgetFamily;

namespace {

// The content of both widgets, one flag apart.
platform::widgetkit::EntryContent<PlendaEntry> content(bool calendar) {
  // The flag is captured by value because the function is called long after content() has
  // returned.
  return [calendar](const PlendaEntry& entry) { return PlendaWidgetView{entry, calendar}.body(); };
}

}  // namespace

// Both widgets draw edge to edge with margins of their own.

platform::widgetkit::WidgetDeclaration DayPlendaWidget::body() const {
  return AppIntentConfiguration(std::string(kind), DayPlendaProvider{}, content(false))
      .configurationDisplayName("列表小组件")
      .description("选择今天、最近或分类列表，并直接勾选完成。")
      .supportedFamilies(
          {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge})
      .contentMarginsDisabled();
}

// Unlike the day list, the calendar is not offered in the small size.
platform::widgetkit::WidgetDeclaration CalendarOverviewWidget::body() const {
  return AppIntentConfiguration(std::string(kind), CalendarProvider{}, content(true))
      .configurationDisplayName("事件 + 日历")
      .description(" ")
      .supportedFamilies({WidgetFamily::systemMedium, WidgetFamily::systemLarge})
      .contentMarginsDisabled();
}

}  // namespace plenda
