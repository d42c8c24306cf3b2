/*
 * Draws the agenda of the selected day. The view's body builds one Agenda from the entry, which
 * fixes the day, its total and the keys of today and of the selection. The geometry reader then
 * calls content with the size at hand, and CalendarAgendaLayout decides from the height how many
 * rows go between the header and the line for the remaining items. Only that part depends on the
 * size, so the same Agenda can serve several sizes.
 */
#include "widgets/lists/calendar_agenda.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/unicode_text.h"
#include "platform/ui/environment_geometry_reader.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/core/privacy_view.h"
#include "widgets/core/widget_visual_style.h"
#include "widgets/lists/calendar_agenda_layout.h"
#include "widgets/lists/remaining_count.h"
#include "widgets/lists/task_line.h"

namespace plenda {

namespace ui = platform::ui;

namespace {

// CalendarAgendaLayout counts with these same heights as plain numbers: 16 + 6 = 22 for the
// header, 18 + 2 = 20 for a row and 6 + 14 = 20 for the remaining line. Change one here and the
// layout must follow, or the rows it grants no longer fit.
constexpr double kHeaderHeight = 16;
constexpr double kSpacing = 6;
constexpr double kRowSpacing = 2;
constexpr double kRemainingLineHeight = 14;

// The day the agenda shows and what it says about it, worked out once per
// body; the geometry reader builds the rows that fit its height.
class Agenda {
 public:
  // todayKey_ must be set before selectedKey_, which falls back to it when the entry has no
  // selected date. A negative total counts as 0, so the title and the remaining count never show
  // one.
  explicit Agenda(const PlendaEntry& entry) : entry_(entry), day_(entry.selectedCalendarDay()) {
    if (entry.snapshot) todayKey_ = entry.snapshot->dateKey(entry.date);
    selectedKey_ = entry.selectedCalendarDateKey.value_or(todayKey_);
    if (day_) total_ = std::max<std::int64_t>(day_->calendarTotal, 0);
  }

  ui::View content(ui::Size size, const ui::EnvironmentValues& environment) const {
    const WidgetVisualColors colors = PrivacyView::colors(entry_, environment);
    std::vector<ui::View> parts{header(colors)};
    if (const auto empty = emptyText()) {
      parts.push_back(ui::Text(std::string(*empty))
                          .font(WidgetVisualStyle::caption())
                          .foregroundStyle(colors.secondaryForeground()));
    }
    // Stands in for the tasks of a missing day; total_ is 0 then too, so neither rows nor a
    // remaining line appear.
    const std::vector<WidgetTask> none;
    const auto& tasks = day_ ? day_->calendarTasks : none;
    // With a height of 100 and 5 items, all sent, 78 points are left below the header, enough for
    // 4 rows. As that is not all 5, the remaining line takes its 20 points and 3 rows are shown.
    // The result never exceeds tasks.size(), which keeps the indexing below in range.
    const auto shown = CalendarAgendaLayout::visibleCount(size.height, total_,
                                                          static_cast<std::int64_t>(tasks.size()));
    if (shown > 0) {
      // Rows go by their place in the day: two items with one id are both drawn.
      std::vector<ui::View> rows;
      for (std::int64_t i = 0; i < shown; ++i) {
        rows.push_back(TaskLine{tasks[static_cast<std::size_t>(i)], entry_, true, selectedKey_,
                                true, true, false}
                           .content(environment));
      }
      parts.push_back(ui::VStack(ui::HorizontalAlignment::leading, kRowSpacing, std::move(rows)));
    }
    // Counted from the day's total, not from the tasks sent: with a total of 12 and 8 tasks sent,
    // even a very tall agenda shows 8 rows and reports 4 more.
    if (const auto more = std::max<std::int64_t>(total_ - shown, 0); more >= 1) {
      parts.push_back(ui::Text(remainingCountText(more))
                          .font(WidgetVisualStyle::detail())
                          .foregroundStyle(colors.secondaryForeground())
                          .frame(ui::FixedFrame{.height = kRemainingLineHeight}));
    }
    return ui::VStack(ui::HorizontalAlignment::leading, kSpacing, std::move(parts))
        .frame(ui::FixedFrame{size.width, size.height, ui::Alignment::topLeading()})
        .foregroundStyle(colors.foreground())
        .clipped(false);
  }

 private:
  // "今日" for today, else the key's month and day ("03/08"); with the count
  // when the snapshot lists the day.
  std::string title() const {
    std::string label;
    if (selectedKey_ == todayKey_) {
      label = kAgendaTodayLabel;
    } else {
      label = platform::foundation::lastCharacters(selectedKey_, 5);
      std::replace(label.begin(), label.end(), '-', '/');
    }
    // A missing day gets no count, while a listed day without items reads "今日 0 项".
    if (!day_) return label;
    return label + " " + std::to_string(total_) + " 项";
  }

  ui::View header(const WidgetVisualColors& colors) const {
    std::vector<ui::View> parts{
        ui::Text(title())
            .font(WidgetVisualStyle::caption().withWeight(ui::FontWeight::semibold))
            .lineLimit(1),
        ui::Spacer(),
    };
    if (day_ && day_->calendarCompleted >= 1) {
      parts.push_back(ui::Text("已完成 " + std::to_string(day_->calendarCompleted))
                          .font(WidgetVisualStyle::detail())
                          .foregroundStyle(colors.secondaryForeground())
                          .lineLimit(1));
    }
    return ui::HStack(ui::VerticalAlignment::center, std::nullopt, std::move(parts))
        .frame(ui::FixedFrame{.height = kHeaderHeight});
  }

  // Tells a day the snapshot does not list from a listed day with nothing in it. In both cases
  // total_ is 0, so this text and task rows never appear together.
  std::optional<std::string_view> emptyText() const {
    if (!day_) return kAgendaDayUnavailable;
    if (day_->calendarTotal < 1) {
      return selectedKey_ == todayKey_ ? kAgendaTodayEmpty : kAgendaDayEmpty;
    }
    return std::nullopt;
  }

  PlendaEntry entry_;
  std::optional<WidgetDay> day_;
  std::string todayKey_;
  std::string selectedKey_;
  std::int64_t total_ = 0;
};

}  // namespace

ui::View CalendarAgenda::body() const {
  // The reader's closure shares ownership of the Agenda, which holds its own copy of the entry, so
  // it does not rely on this view still existing when it runs.
  const auto agenda = std::make_shared<const Agenda>(entry);
  return ui::EnvironmentGeometryReader(
      [agenda](ui::Size size, const ui::EnvironmentValues& environment) {
        return agenda->content(size, environment);
      });
}

}  // namespace plenda
