/*
 * Declares the calendar widget by joining a provider to a view: each entry the provider supplies
 * is wrapped in the grid view, whose body is what gets drawn.
 */
#include "widgets/grid/calendar_month_widget.h"

#include "platform/widgetkit/widget_configuration.h"
#include "widgets/grid/calendar_grid_entry.h"
#include "widgets/grid/calendar_grid_widget_view.h"
#include "widgets/grid/unified_calendar_provider.h"

namespace plenda {

using platform::widgetkit::AppIntentConfiguration;
using platform::widgetkit::WidgetFamily;

// The grid draws edge to edge with margins of its own.
platform::widgetkit::WidgetDeclaration CalendarMonthWidget::body() const {
  // The system knows widgets already placed by their kind, so changing that string would cut them
  // off from this declaration.
  return AppIntentConfiguration(
             std::string(kind), UnifiedCalendarProvider{},
             [](const CalendarGridEntry& entry) { return CalendarGridWidgetView{entry}.body(); })
      .configurationDisplayName("月视图小组件")
      .description(" ")
      .supportedFamilies(
          {WidgetFamily::systemMedium, WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge})
      .contentMarginsDisabled();
}

}  // namespace plenda
