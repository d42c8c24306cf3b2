#pragma once

#include <string_view>
#include <tuple>

#include "platform/foundation/task_context.h"
#include "platform/intents/action_intent.h"

namespace plenda {

// Every navigation button of the calendar grid (previous, next, a day):
// moves or selects within the stored position of the widget's view. The
// button carries what it was drawn from; a run on an outdated widget
// changes nothing and finishes without a message.
struct SetCalendarGridPositionIntent {
  static constexpr std::string_view name = "SetCalendarGridPositionIntent";
  static constexpr std::string_view title = "切换日程视图";
  static constexpr bool isDiscoverable = false;
  static constexpr bool openAppWhenRun = false;

  platform::intents::IntentParameter<std::string> accountKey{"accountKey", "账户标识"};
  platform::intents::IntentParameter<std::string> viewID{"viewID", "日历视图"};
  platform::intents::IntentParameter<std::string> mode{"mode", "视图类型"};
  platform::intents::IntentParameter<std::string> generationMonth{"generationMonth", "快照月份"};
  platform::intents::IntentParameter<std::string> currentMonth{"currentMonth", "当前月份"};
  platform::intents::IntentParameter<std::string> timeZone{"timeZone", "时区"};
  platform::intents::IntentParameter<std::string> sourcePosition{"sourcePosition", "来源时段"};
  platform::intents::IntentParameter<std::string> operation{"operation", "操作"};
  platform::intents::IntentParameter<std::string> value{"value", "目标"};

  template <class Self>
  static auto parameters(Self& self) {
    return std::tie(self.accountKey, self.viewID, self.mode, self.generationMonth,
                    self.currentMonth, self.timeZone, self.sourcePosition, self.operation,
                    self.value);
  }

  // Unified tokens ("unified-v2:...") move the view's unified position of
  // the token's family; other tokens go to the per-mode update. A stale run
  // returns normally having written nothing. Throws
  // CalendarGridError::unavailable, the container's and the write's
  // WidgetCommandError, or a std::system_error when a month position
  // cannot be removed.
  platform::intents::IntentResult perform(const platform::foundation::TaskContext& context) const;
};

}  // namespace plenda
