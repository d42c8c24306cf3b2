/*
 * Paints a day's tasks as pills on one canvas and puts real views over them, because drawn text
 * can carry neither links nor accessibility labels. body() turns each task into a PillLook, hands
 * these to the draw closure by value, and then builds one row per task from titleLink(), with
 * count() joined to the last. Canvas and rows work out their layout separately from the same
 * height, spacing and kCountSpacing, so a change to one side must be matched on the other or taps
 * land beside the pills.
 */
#include "widgets/grid/calendar_grid_pills.h"

#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/path.h"
#include "platform/ui/stack.h"
#include "widgets/core/widget_hex_color.h"
#include "widgets/grid/calendar_grid_count.h"
#include "widgets/grid/calendar_grid_links.h"

namespace plenda {
namespace {

namespace ui = platform::ui;

constexpr double kCornerRadius = 2;
constexpr double kTitleInset = 3;  // at the left and right of a pill
constexpr double kCountSpacing = 3;
constexpr double kCountProposal = 1000;
constexpr const char* kDefaultTitleColor = "#242424";

// What the canvas draws for one task.
struct PillLook {
  std::string title;
  ui::Color fill;
  ui::Color text;
  bool strikethrough = false;
};

PillLook look(const WidgetTask& task, bool monochrome) {
  return {
      .title = task.title,
      .fill = widgetHexColor(task.calendarBackgroundColor.value_or(task.color)),
      .text = monochrome ? ui::Color::primary()
                         : widgetHexColor(task.calendarTextColor.value_or(kDefaultTitleColor)),
      .strikethrough = task.calendarStrikethrough.value_or(false),
  };
}

}  // namespace

std::string CalendarGridPills::accessibilityLabel(const WidgetTask& task) {
  return task.complete ? "已完成：" + task.title : task.title;
}

ui::View CalendarGridPills::titleLink(const WidgetTask& task) const {
  const ui::View area = ui::View(ui::Color::clear())
                            .contentShape()
                            .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity})
                            .frame(ui::FixedFrame{.height = height});
  // In a preview, or when no link can be made, the area lets taps through but keeps its label.
  const auto link = entry.preview ? std::nullopt : calendarGridLink(entry, dateKey, task.id);
  if (!link) return area.allowsHitTesting(false).accessibilityLabel(accessibilityLabel(task));
  return ui::Link(*link, area).accessibilityLabel(accessibilityLabel(task));
}

ui::View CalendarGridPills::count() const {
  return calendarGridCount(entry, dateKey, remaining, font, accent)
      .frame(ui::FixedFrame{.height = height});
}

ui::View CalendarGridPills::body() const {
  // With no tasks, the unsigned n - 1 below would wrap around and give the canvas a huge height.
  if (tasks.empty()) return ui::EmptyView();
  std::vector<PillLook> looks;
  looks.reserve(tasks.size());
  for (const auto& task : tasks) looks.push_back(look(task, monochrome));
  const std::string countText = remaining >= 1 ? calendarGridCountText(remaining) : "";

  const auto draw = [looks, countText, font = font, height = height, spacing = spacing,
                     monochrome = monochrome](ui::GraphicsContext& context, ui::Size size) {
    // Room for the count, which the last row shows and the canvas does not draw: a text 12 wide
    // reserves 15, so in a cell 60 wide the last pill gets 45 and the others 60.
    const double reserve =
        countText.empty()
            ? 0
            : context.measure(countText, font, {kCountProposal, height}).width + kCountSpacing;
    for (std::size_t i = 0; i < looks.size(); ++i) {
      const double width = i + 1 == looks.size() ? size.width - reserve : size.width;
      if (width <= 0) continue;
      const ui::Rect pill{0, (height + spacing) * static_cast<double>(i), width, height};
      const ui::Path path =
          ui::Path::roundedRectangle(pill, kCornerRadius, ui::CornerStyle::continuous);
      const ui::Rect titleRect{pill.x + kTitleInset, pill.y, pill.width - 2 * kTitleInset,
                               pill.height};
      const auto& look = looks[i];
      if (!monochrome) {
        context.fill(path, look.fill);
        context.draw(look.title, font, look.text, titleRect, look.strikethrough);
        continue;
      }
      // The title is cut out of a primary pill and shows what lies behind.
      context.drawLayer([&](ui::GraphicsContext& layer) {
        // The pill is filled before the blend mode changes, and in a layer of its own, so the
        // title erases this pill and nothing drawn earlier.
        layer.fill(path, ui::Color::primary());
        layer.blendMode = ui::BlendMode::destinationOut;
        layer.draw(look.title, font, look.text, titleRect, look.strikethrough);
      });
    }
  };

  const std::size_t n = tasks.size();
  std::vector<ui::View> rows;
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool showCount = i + 1 == n && remaining >= 1;
    std::vector<ui::View> parts{titleLink(tasks[i])};
    if (showCount) parts.push_back(count());
    rows.push_back(
        ui::HStack(ui::VerticalAlignment::center, showCount ? kCountSpacing : 0, std::move(parts))
            .frame(ui::FixedFrame{.height = height})
            .accessibilityElement(ui::AccessibilityChildBehavior::contain));
  }
  // Gaps lie between pills, not after the last: three pills of 11 with spacing 1 need 3 * 11 + 2 *
  // 1 = 35.
  const double canvasHeight =
      static_cast<double>(n) * height + static_cast<double>(n - 1) * spacing;
  // Hiding comes before the overlay is attached, so it covers the drawing and leaves the rows
  // readable.
  return ui::Canvas(draw)
      .frame(ui::FixedFrame{.height = canvasHeight})
      .accessibilityHidden()
      .overlay(ui::VStack(ui::HorizontalAlignment::center, spacing, std::move(rows)),
               ui::Alignment::topLeading());
}

}  // namespace plenda
