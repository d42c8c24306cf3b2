/*
 * Builds the three lists with which the widget bundle is started: widget declarations, action
 * intent types and configuration intent descriptors. Each call makes a new vector and no state is
 * shared.
 */
#include "app/plenda_widgets.h"

#include "widgets/channel/control_tomato_intent.h"
#include "widgets/channel/set_plenda_complete_intent.h"
#include "widgets/focus/tomato_focus_widget.h"
#include "widgets/grid/calendar_month_widget.h"
#include "widgets/grid/calendar_week_configuration_intent.h"
#include "widgets/grid/set_calendar_grid_position_intent.h"
#include "widgets/lists/list_widgets.h"
#include "widgets/lists/select_calendar_date_intent.h"

namespace plenda {

// Each widget object is a temporary that is gone when this function returns, so a declaration must
// not refer back to the widget that made it. The order here is the bundle's fixed order.
std::vector<platform::widgetkit::WidgetDeclaration> PlendaWidgets::body() {
  return {
      DayPlendaWidget().body(),
      CalendarOverviewWidget().body(),
      CalendarMonthWidget().body(),
      TomatoFocusWidget().body(),
  };
}

// Action intents are listed by type, without an instance; a new one has to be added here to be
// part of the bundle's list.
std::vector<platform::intents::ActionIntentType> PlendaWidgets::intents() {
  return {
      platform::intents::ActionIntentType::of<SetPlendaCompleteIntent>(),
      platform::intents::ActionIntentType::of<SelectCalendarDateIntent>(),
      platform::intents::ActionIntentType::of<SetCalendarGridPositionIntent>(),
      platform::intents::ActionIntentType::of<ControlTomatoIntent>(),
  };
}

std::vector<platform::intents::ConfigurationIntentDescriptor>
PlendaWidgets::configurationIntents() {
  return {platform::intents::describeConfigurationIntent<CalendarWeekConfigurationIntent>()};
}

}  // namespace plenda
