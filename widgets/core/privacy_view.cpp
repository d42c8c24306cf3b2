/*
 * Draws the message a widget shows in place of its content. content() maps a state to texts and a
 * symbol, and body() places them under the widget's title. Whatever depends on the entry is
 * settled when body() runs; monochrome and dark mode are filled in later, when the environment
 * reader calls its closure.
 */
#include "widgets/core/privacy_view.h"

#include "platform/ui/geometry_reader.h"
#include "platform/ui/image.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/core/widget_visual_style.h"

namespace plenda {

namespace ui = platform::ui;

// State is the only input, so the text is the same for each widget kind; what differs between
// them, the heading, is chosen in body().
PrivacyView::StateContent PrivacyView::content(ContentState state) {
  switch (state) {
    case ContentState::ready:
      return {"Plenda清单", "打开应用并完成同步后即可查看", "checklist"};
    case ContentState::locked:
      return {"内容已锁定", "解锁应用后查看待办与日程", "lock.fill"};
    case ContentState::signedOut:
      return {"请先登录 Plenda清单", "登录后，这里会显示你的待办与日程", "checklist"};
    case ContentState::unavailable:
      return {"打开 Plenda清单以更新", "打开应用并完成同步后即可查看", "checklist"};
    case ContentState::expired:
      return {"打开 Plenda清单以刷新", "当前内容已过期", "checklist"};
    case ContentState::needsSelection:
      return {"请重新选择分类", "分类已更改，请在编辑小组件中重新选择", "checklist"};
    case ContentState::loadingList:
      return {"正在更新列表", "请打开 Plenda清单以更新列表", "checklist"};
    case ContentState::needsCalendarView:
      return {"请重新添加小组件", "日历身份已失效，请移除此小组件后重新添加", "checklist"};
  }
  // Reached only by a value outside the enumeration. The recursion ends after one step because
  // unavailable has its own case.
  return content(ContentState::unavailable);
}

// Passes on the view's own entry, so both overloads give the same palette for the same
// environment.
WidgetVisualColors PrivacyView::colors(const ui::EnvironmentValues& environment) const {
  return colors(entry, environment);
}

WidgetVisualColors PrivacyView::colors(const PlendaEntry& entry,
                                       const ui::EnvironmentValues& environment) {
  return WidgetVisualColors(entry.snapshot, environment.isMonochrome(),
                            environment.colorScheme == ui::ColorScheme::dark);
}

ui::View PrivacyView::body() const {
  // An explicitly set state wins over the entry's. value_or evaluates its argument first, so
  // entry.state() runs either way.
  const StateContent shown = content(state.value_or(entry.state()));
  // A calendar widget has no selected list to name it, so it brings its own title.
  std::string widgetTitle = calendar ? calendarTitle : entry.listTitle();
  std::string widgetSymbol = calendar ? "calendar" : "checklist";
  // The closure keeps the colour inputs, not the whole entry.
  const WidgetVisualColors base = colors({});
  // Captures by copy, since the closure may run after body() has returned. It must use only the
  // locals above: naming a member here would make [=] capture `this`, which could dangle once the
  // view is gone.
  return ui::EnvironmentReader([=](const ui::EnvironmentValues& environment) -> ui::View {
    // The captured base is const inside the closure, so each call adjusts its own copy.
    WidgetVisualColors palette = base;
    // The base was built from default environment values, so both flags are replaced here. They
    // must match what colors() passes; a further environment input would have to be added in both
    // places.
    palette.monochrome = environment.isMonochrome();
    palette.dark = environment.colorScheme == ui::ColorScheme::dark;
    // The two spacers share the free height, which keeps the title at the top and centres the
    // symbol and texts in the space below. The message is fixed vertically but not horizontally,
    // so it wraps to its full height instead of being cut off, and the unbounded frame fills the
    // widget.
    return ui::VStack(ui::HorizontalAlignment::leading, 6,
                      {
                          ui::Label(widgetTitle, widgetSymbol)
                              .font(WidgetVisualStyle::title())
                              .foregroundStyle(palette.accent()),
                          ui::Spacer(0),
                          ui::Image(std::string(shown.symbol))
                              .font(ui::Font::system(ui::TextStyle::title2))
                              .foregroundStyle(palette.secondaryForeground()),
                          ui::Text(std::string(shown.title))
                              .font(WidgetVisualStyle::title())
                              .foregroundStyle(palette.foreground()),
                          ui::Text(std::string(shown.message))
                              .font(WidgetVisualStyle::caption())
                              .foregroundStyle(palette.secondaryForeground())
                              .fixedSize(false, true),
                          ui::Spacer(0),
                      })
        .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity,
                                 .maxHeight = ui::kInfinity,
                                 .alignment = ui::Alignment::leading()});
  });
}

}  // namespace plenda
