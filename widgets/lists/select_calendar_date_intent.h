#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "platform/foundation/task_context.h"
#include "platform/intents/action_intent.h"

namespace plenda {

// A day button of the calendar overview's month: stores the tapped day as
// the selected day of that widget view, or removes the stored selection
// when today is tapped. The button carries what it was drawn from; a run
// against a snapshot that no longer matches changes nothing.
struct SelectCalendarDateIntent {
  static constexpr std::string_view name = "SelectCalendarDateIntent";
  static constexpr std::string_view title = "切换日历日期";
  static constexpr bool isDiscoverable = false;
  static constexpr bool openAppWhenRun = false;

  platform::intents::IntentParameter<std::string> accountKey{"accountKey", "账户标识"};
  platform::intents::IntentParameter<std::string> viewID{"viewID", "日历视图"};
  platform::intents::IntentParameter<std::string> date{"date", "日期"};
  platform::intents::IntentParameter<std::string> month{"month", "月份"};
  platform::intents::IntentParameter<std::string> timeZone{"timeZone", "时区"};

  template <class Self>
  static auto parameters(Self& self) {
    return std::tie(self.accountKey, self.viewID, self.date, self.month, self.timeZone);
  }

  // Throws CalendarSelectionError (unavailable, staleDate), the container's
  // WidgetCommandError (unavailable, writeFailed), JSONEncodingError, or a
  // std::system_error when an existing selection cannot be removed.
  platform::intents::IntentResult perform(const platform::foundation::TaskContext& context) const;
};

}  // namespace plenda
