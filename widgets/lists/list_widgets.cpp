#include "widgets/lists/list_widgets.h"

#include "platform/widgetkit/widget_configuration.h"
#include "widgets/core/plenda_entry_json.h"
#include "widgets/lists/calendar_provider.h"
#include "widgets/lists/day_plenda_provider.h"

namespace plenda {

using platform::widgetkit::AppIntentConfiguration;
using platform::widgetkit::WidgetFamily;

// Both widgets draw edge to edge with margins of their own; their view
// joins these declarations with the list views.

platform::widgetkit::WidgetDeclaration DayPlendaWidget::body() const {
  return AppIntentConfiguration(std::string(kind), DayPlendaProvider{})
      .configurationDisplayName("列表小组件")
      .description("选择今天、最近或分类列表，并直接勾选完成。")
      .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge})
      .contentMarginsDisabled();
}

platform::widgetkit::WidgetDeclaration CalendarOverviewWidget::body() const {
  return AppIntentConfiguration(std::string(kind), CalendarProvider{})
      .configurationDisplayName("事件 + 日历")
      .description(" ")
      .supportedFamilies({WidgetFamily::systemMedium, WidgetFamily::systemLarge})
      .contentMarginsDisabled();
}

}  // namespace plenda
