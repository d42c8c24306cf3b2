#include "widgets/focus/tomato_focus_widget.h"

#include "platform/widgetkit/widget_configuration.h"
#include "widgets/core/plenda_entry_json.h"
#include "widgets/focus/tomato_focus_provider.h"
#include "widgets/focus/tomato_focus_view.h"

namespace plenda {

using platform::widgetkit::StaticConfiguration;
using platform::widgetkit::WidgetFamily;

// The view reads its family, rendering mode and colour scheme where it is
// drawn. The system's content margins apply.
platform::widgetkit::WidgetDeclaration TomatoFocusWidget::body() const {
  return StaticConfiguration(std::string(kind), TomatoFocusProvider{}, &TomatoFocusView::content)
      .configurationDisplayName("番茄专注")
      .description("查看倒计时，开始专注或结束当前阶段。")
      .supportedFamilies(
          {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge});
}

}  // namespace plenda
