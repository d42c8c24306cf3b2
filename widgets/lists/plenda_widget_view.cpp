#include "widgets/lists/plenda_widget_view.h"

#include <memory>

#include "platform/foundation/time_zone.h"
#include "platform/ui/geometry_reader.h"
#include "widgets/core/privacy_view.h"
#include "widgets/lists/calendar_overview_view.h"
#include "widgets/lists/calendar_view_entity.h"
#include "widgets/lists/day_plenda_view.h"

namespace plenda {

namespace ui = platform::ui;

namespace {

// The widget's own margins (the platform's are switched off); the day
// list's row capacity counts the 12 points of vertical inset.
constexpr ui::EdgeInsets kMargins{6, 8, 6, 8};

}  // namespace

std::optional<std::string> PlendaWidgetView::widgetURL() const {
  std::optional<std::string> date;
  // A calendar overview opens the day it shows, when it shows one: a ready
  // entry that is a preview or carries a valid view id.
  if (calendar && entry.snapshot && entry.state() == ContentState::ready &&
      (entry.preview || CalendarViewEntity::isValidID(entry.calendarViewID))) {
    date = entry.selectedCalendarDateKey ? *entry.selectedCalendarDateKey
                                         : entry.snapshot->dateKey(entry.date);
  }
  return entry.url(calendar, date, std::nullopt, false);
}

std::string PlendaWidgetView::timeZone() const {
  if (entry.snapshot)
    return platform::foundation::timeZoneIdentifierOrDevice(entry.snapshot->timeZone);
  return platform::foundation::deviceTimeZoneIdentifier();
}

ui::View PlendaWidgetView::body() const {
  const ui::View content =
      calendar ? CalendarOverviewView{entry}.body() : DayPlendaView{entry}.body();
  const auto url = widgetURL();
  const auto zone = timeZone();
  const auto shown = std::make_shared<const PlendaEntry>(entry);
  return ui::EnvironmentReader([=](const ui::EnvironmentValues& environment) {
    const WidgetVisualColors colors = PrivacyView::colors(*shown, environment);
    return content.padding(kMargins)
        .foregroundStyle(colors.foreground())
        .containerBackground(colors.surface())
        .widgetURL(url)
        .environment([zone](ui::EnvironmentValues& values) { values.timeZone = zone; })
        .privacySensitive();
  });
}

}  // namespace plenda
