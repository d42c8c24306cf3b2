/*
 * Chooses between the state view and the real calendar content, and sizes that content for the
 * widget family. body() asks shownState() first, and only when it returns nothing is the entry
 * copied into shared storage for two nested geometry readers. The outer reader supplies the
 * environment for the colors and the month title, and the inner one measures the area that
 * overview() divides between agenda and month grid.
 */
#include "widgets/lists/calendar_overview_view.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/foundation/date_formatter.h"
#include "platform/ui/environment_geometry_reader.h"
#include "platform/ui/shape.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/core/privacy_view.h"
#include "widgets/core/widget_visual_style.h"
#include "widgets/lists/calendar_agenda.h"
#include "widgets/lists/calendar_view_entity.h"
#include "widgets/lists/month_grid.h"

namespace plenda {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;

namespace {

constexpr double kSpacing = 6;
// Medium: the two spacings of 16 around the 1-point divider.
constexpr double kMediumSpacing = 16;
constexpr double kMediumGaps = 2 * kMediumSpacing + 1;
// Large: the two spacings of 6 around the 1-point divider.
constexpr double kLargeGaps = 2 * kSpacing + 1;
// The grid's share of the height that remains after the gaps; the agenda has no fixed height and
// fills the rest.
constexpr double kLargeGridShare = 0.56;

// A length that the subtraction made negative, or no number, is 0.
double atLeastZero(double length) {
  // NaN > 0 is false, so NaN also ends up as 0; std::max(length, 0.0) would hand the NaN on to the
  // frame.
  return length > 0 ? length : 0;
}

// The agenda and the month for the reader's size and family.
ui::View overview(const PlendaEntry& entry, ui::Size size, const ui::EnvironmentValues& environment,
                  const WidgetVisualColors& colors) {
  const double width = size.width;
  const double height = size.height;
  switch (environment.widgetFamily) {
    case WidgetFamily::systemMedium: {
      // Both halves get the same width: 333 points less the gaps of 33 leave 300, so 150 each. A
      // width below 33 gives 0 instead of a negative frame.
      const double half = atLeastZero((width - kMediumGaps) * 0.5);
      return ui::HStack(ui::VerticalAlignment::top, kMediumSpacing,
                        {CalendarAgenda{entry}.body().frame(
                             ui::FixedFrame{half, height, ui::Alignment::topLeading()}),
                         ui::Rectangle().fill(colors.grid()).frame(ui::FixedFrame{.width = 1}),
                         MonthGrid{entry, true}.body().frame(ui::FixedFrame{half, height})});
    }
    // Only the grid gets a height: of 313 points, 13 go to the gaps and 0.56 of the remaining 300,
    // 168, to the grid.
    case WidgetFamily::systemLarge:
      return ui::VStack(ui::HorizontalAlignment::leading, kSpacing,
                        {MonthGrid{entry, false}.body().frame(ui::FixedFrame{
                             .height = atLeastZero((height - kLargeGaps) * kLargeGridShare)}),
                         ui::Rectangle().fill(colors.grid()).frame(ui::FixedFrame{.height = 1}),
                         CalendarAgenda{entry}.body()});
    default:
      return ui::Text(std::string(kCalendarOverviewOtherFamily))
          .font(WidgetVisualStyle::caption())
          .foregroundStyle(colors.secondaryForeground());
  }
}

}  // namespace

std::optional<ContentState> CalendarOverviewView::shownState() const {
  const ContentState state = entry.state();
  if (state != ContentState::ready) return state;
  // The entry's own state has been ruled out before this, so a missing id never masks it. A
  // preview entry needs no id.
  if (!entry.preview && !CalendarViewEntity::isValidID(entry.calendarViewID)) {
    return ContentState::needsCalendarView;
  }
  return std::nullopt;
}

ui::View CalendarOverviewView::body() const {
  if (const auto state = shownState()) {
    return PrivacyView{entry, true, *state, std::string(kCalendarOverviewTitle)}.body();
  }
  // The closures own the entry through this pointer, so they do not depend on this view, and the
  // nested closure copies a pointer rather than a whole entry.
  const auto shown = std::make_shared<const PlendaEntry>(entry);
  return ui::EnvironmentGeometryReader([shown](ui::Size, const ui::EnvironmentValues& environment) {
    const WidgetVisualColors colors = PrivacyView::colors(*shown, environment);
    // The year and the month's full name, as the locale writes them.
    const platform::foundation::DateFormatter yearMonth("yMMMM", environment.locale,
                                                        environment.timeZone);
    const ui::View header = ui::HStack(ui::VerticalAlignment::center, std::nullopt,
                                       {ui::Text(yearMonth.string(shown->date))
                                            .font(WidgetVisualStyle::title())
                                            .foregroundStyle(colors.accent()),
                                        ui::Spacer()});
    // A second reader is needed because the outer size still includes the title; splitting that
    // size would make the grid too tall.
    const ui::View content = ui::EnvironmentGeometryReader(
        [shown, colors](ui::Size size, const ui::EnvironmentValues& inner) {
          return overview(*shown, size, inner, colors)
              .frame(ui::FixedFrame{size.width, size.height, ui::Alignment::topLeading()});
        });
    return ui::VStack(ui::HorizontalAlignment::leading, kSpacing, {header, content})
        .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity,
                                 .maxHeight = ui::kInfinity,
                                 .alignment = ui::Alignment::topLeading()});
  });
}

}  // namespace plenda
