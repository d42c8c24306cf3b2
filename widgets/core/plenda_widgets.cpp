/*
 * Supplies the bundle's widget declarations and its list of intent types, both built anew on each
 * call.
 */
#include "widgets/core/plenda_widgets.h"

#include "widgets/channel/set_plenda_complete_intent.h"

namespace plenda {
namespace {

// Each widget's own declaration replaces its stand-in here as it arrives.
platform::widgetkit::WidgetDeclaration pendingWidget(const char* kind) {
  // Only the kind is set and the other fields keep their defaults, so the kind string is all that
  // tells these declarations apart.
  platform::widgetkit::WidgetDeclaration declaration;
  declaration.kind = kind;
  return declaration;
}

}  // namespace

std::vector<platform::widgetkit::WidgetDeclaration> PlendaWidgets::body() {
  return {
      pendingWidget("DayPlenda"),
      pendingWidget("CalendarOverview"),
      pendingWidget("CalendarMonth"),
      pendingWidget("TomatoFocus"),
  };
}

std::vector<platform::intents::ActionIntentType> PlendaWidgets::intents() {
  return {
      platform::intents::ActionIntentType::of<SetPlendaCompleteIntent>(),
  };
}

}  // namespace plenda
