/*
 * Builds the title and date label of a to-do row and lays them out beside a checkbox. Callers make
 * the pieces first, choosing the colours, and hand them to taskRow(); fonts come from
 * WidgetVisualStyle.
 */
#include "widgets/lists/task_row.h"

#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/core/widget_visual_style.h"

namespace plenda {

namespace ui = platform::ui;

namespace {

constexpr double kTaskRowHeight = 18;
constexpr double kTaskRowSpacing = 5;

}  // namespace

ui::View taskRowTitle(const std::string& title, const ui::Color& color, bool complete) {
  return ui::Text(title)
      .strikethrough(complete)
      .font(WidgetVisualStyle::body())
      .foregroundStyle(color)
      .lineLimit(1);
}

ui::View taskRowDateLabel(const std::optional<std::string>& label, const ui::Color& color) {
  // An empty view stands in for a missing label, so taskRow() gets a view for that place either
  // way.
  if (!label) return ui::EmptyView();
  return ui::Text(*label)
      .font(WidgetVisualStyle::detail())
      .foregroundStyle(color)
      .lineLimit(1)
      .fixedSize();
}

ui::View taskRow(const ui::View& checkbox, const ui::View& title, const ui::View& dateLabel) {
  // The spacer takes up the free width and pushes the date label to the right edge; with a minimum
  // of 0 it can give all of it to a long title.
  return ui::HStack(ui::VerticalAlignment::center, kTaskRowSpacing,
                    {checkbox, title, ui::Spacer(0), dateLabel})
      .frame(ui::FixedFrame{.height = kTaskRowHeight});
}

}  // namespace plenda
