/*
 * Draws the day list widget from one entry. An entry that is not ready goes to PrivacyView; a
 * ready one becomes a DayList, which takes its totals, title and links from the entry before any
 * size is known. The geometry reader then calls content() with the height and environment it has.
 * That stacks the header over either the rows that fit or a single label. The count in the closing
 * link depends on how many rows were drawn, so it is worked out last.
 */
#include "widgets/lists/day_plenda_view.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date_formatter.h"
#include "platform/ui/controls.h"
#include "platform/ui/environment_geometry_reader.h"
#include "platform/ui/image.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/core/privacy_view.h"
#include "widgets/core/widget_visual_style.h"
#include "widgets/lists/remaining_count.h"
#include "widgets/lists/task_line.h"
#include "widgets/lists/widget_list_layout.h"

namespace plenda {

namespace ui = platform::ui;

namespace {

constexpr double kHeaderHeight = 22;
constexpr double kHeaderSpacing = 3;
constexpr double kRowSpacing = 2;
// The root view's vertical margins, which the row capacity counts.
constexpr double kVerticalMargins = 12;

// What the view shows of a ready entry, worked out once per body; the
// geometry reader builds the rows from it for the height it is given.
class DayList {
 public:
  // Copies the entry, so the object can outlive the view that made it. Without a selected list
  // both totals stay 0, which sends content() to the empty label.
  explicit DayList(const PlendaEntry& entry)
      : entry_(entry), list_(entry.selectedList()), title_(entry.listTitle()) {
    if (list_) {
      total_ = list_->total;
      // A negative count is raised to 0, so it reads as nothing visible and never reaches the
      // capacity or the remaining count.
      visible_ = std::max<std::int64_t>(list_->visibleTotal, 0);
    }
    // An empty addURL_ is how header() learns that the add link is switched off.
    if (entry.showAddButton) addURL_ = entry.url(false, std::nullopt, std::nullopt, true);
    listURL_ = entry.url(false, std::nullopt, std::nullopt, false);
  }

  // Rows need both totals above zero. With total 5 and visible 0 the label says the list is done;
  // with total 0 it says there are no to-dos.
  ui::View content(double height, const ui::EnvironmentValues& environment) const {
    const WidgetVisualColors colors = PrivacyView::colors(entry_, environment);
    std::vector<ui::View> parts{header(colors, environment)};
    if (list_ && total_ > 0 && visible_ > 0) {
      rows(height, colors, environment, parts);
    } else {
      // The two spacers share the free height, which holds the label midway between the header and
      // the bottom edge.
      parts.push_back(ui::Spacer(0));
      parts.push_back(emptyLabel()
                          .font(WidgetVisualStyle::caption())
                          .foregroundStyle(colors.secondaryForeground()));
      parts.push_back(ui::Spacer(0));
    }
    return ui::VStack(ui::HorizontalAlignment::leading, kHeaderSpacing, std::move(parts))
        .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity,
                                 .maxHeight = ui::kInfinity,
                                 .alignment = ui::Alignment::topLeading()})
        .foregroundStyle(colors.foreground());
  }

 private:
  ui::View header(const WidgetVisualColors& colors,
                  const ui::EnvironmentValues& environment) const {
    std::vector<ui::View> parts{
        ui::Text(title_)
            .font(WidgetVisualStyle::title())
            .foregroundStyle(colors.accent())
            .lineLimit(1),
        ui::Spacer(3),
    };
    if (entry_.selectedListId != kRecentListID) {
      // Month and day as two digits, in the locale's order and separators.
      const platform::foundation::DateFormatter monthDay("MMdd", environment.locale,
                                                         environment.timeZone);
      parts.push_back(ui::Text(monthDay.string(entry_.date))
                          .font(WidgetVisualStyle::caption())
                          .foregroundStyle(colors.secondaryForeground()));
    }
    if (addURL_) {
      parts.push_back(ui::Link(*addURL_, ui::Image(std::string(kAddSymbol))
                                             .font(ui::Font::system(16))
                                             .foregroundStyle(colors.accent())
                                             .frame(ui::FixedFrame{.width = 20, .height = 20}))
                          .accessibilityLabel(std::string(kAddLabel)));
    }
    return ui::HStack(ui::VerticalAlignment::center, std::nullopt, std::move(parts))
        .frame(ui::FixedFrame{.height = kHeaderHeight});
  }

  // The rows that fit, then the link to the list when some are left out.
  void rows(double height, const WidgetVisualColors& colors,
            const ui::EnvironmentValues& environment, std::vector<ui::View>& parts) const {
    // The margins are added back because the capacity is reckoned on the height including them: a
    // given height of 140 is passed as 152.
    const int capacity = WidgetListLayout::capacity(height + kVerticalMargins, visible_);
    const auto& tasks = list_->tasks;
    // The cast needs a capacity of zero or more; a negative one would become a huge size and let
    // every task through.
    const std::size_t shown = std::min(tasks.size(), static_cast<std::size_t>(capacity));
    // Rows go by their place in the list: two tasks with one id are both drawn.
    std::vector<ui::View> lines;
    lines.reserve(shown);
    const std::string today = entry_.snapshot ? entry_.snapshot->dateKey(entry_.date) : "";
    for (std::size_t i = 0; i < shown; ++i) {
      const auto& task = tasks[i];
      // A task without a date of its own is drawn under the entry's day. The last flag is false
      // only for the day list itself.
      lines.push_back(TaskLine{task, entry_, false, task.date.value_or(today), true, true,
                               entry_.selectedListId != kDayPlendaListID}
                          .content(environment));
    }
    // The unbounded height takes up the spare room, keeping the rows at the top and pushing the
    // link to the bottom.
    parts.push_back(ui::VStack(ui::HorizontalAlignment::leading, kRowSpacing, std::move(lines))
                        .frame(ui::FlexibleFrame{.maxHeight = ui::kInfinity,
                                                 .alignment = ui::Alignment::top()}));
    // Counts from visible_, not from the tasks at hand: with 12 visible, 8 tasks and a capacity of
    // 5, the link counts 7. When the tasks drawn reach or exceed visible_, there is no link.
    const auto left = visible_ - static_cast<std::int64_t>(shown);
    if (left > 0 && listURL_) {
      parts.push_back(ui::Link(*listURL_, ui::Text(remainingCountText(left))
                                              .font(WidgetVisualStyle::detail())
                                              .foregroundStyle(colors.secondaryForeground())));
    }
  }

  ui::View emptyLabel() const {
    // content() comes here with a positive total only when nothing is visible, hence the done
    // text.
    if (list_ && total_ > 0)
      return ui::Label(std::string(kListDoneText), std::string(kListDoneSymbol));
    if (entry_.selectedListId == kDayPlendaListID)
      return ui::Label(std::string(kNoTodosTodayText), std::string(kNoTodosSymbol));
    return ui::Label(std::string(kNoTodosInListText), std::string(kNoTodosSymbol));
  }

  PlendaEntry entry_;
  std::optional<WidgetListSummary> list_;
  std::string title_;
  std::int64_t total_ = 0;
  std::int64_t visible_ = 0;
  std::optional<std::string> addURL_;
  std::optional<std::string> listURL_;
};

}  // namespace

ui::View DayPlendaView::body() const {
  if (entry.state() != ContentState::ready) {
    return PrivacyView{entry, false, std::nullopt, std::string()}.body();
  }
  // The list is worked out once; the reader builds the rows that fit its
  // height, in the colour scheme, rendering mode, locale and zone around it.
  const auto list = std::make_shared<const DayList>(entry);
  // The closure shares ownership of the list, so it stays alive for as long as the reader may ask
  // for content again.
  return ui::EnvironmentGeometryReader(
      [list](ui::Size size, const ui::EnvironmentValues& environment) {
        return list->content(size.height, environment);
      });
}

}  // namespace plenda
