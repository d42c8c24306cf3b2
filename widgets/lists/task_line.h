#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/color.h"
#include "platform/ui/environment.h"
#include "platform/ui/intent_value.h"
#include "platform/ui/view.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/core/widget_snapshot.h"
#include "widgets/lists/widget_list_colors.h"
#include "widgets/lists/widget_list_date_formatter.h"

namespace plenda {

// One to-do as a row 18 points high: checkbox, title and an optional short
// date label. Where the widget may complete the to-do (a ready entry and a
// task with an action token), the row is a toggle bound to
// SetPlendaCompleteIntent; otherwise the checkbox only shows the state and
// the title links into the host. Colour scheme and rendering mode come from
// the environment the row is placed in.
struct TaskLine {
  WidgetTask task;
  PlendaEntry entry;
  // The row stands in a calendar widget (the deep link's path).
  bool calendar = false;
  // The date key the deep link carries.
  std::string date;
  // Without interaction, the whole row is a link.
  bool linked = false;
  // The row may carry the completion toggle.
  bool interactive = false;
  bool showDate = false;

  // The row's colour rules for the environment's scheme and rendering mode.
  WidgetListColors listColors(const platform::ui::EnvironmentValues& environment) const;
  // The title's colour, for the task as it is.
  platform::ui::Color textForeground(const platform::ui::EnvironmentValues& environment) const;
  // The date label's colour for the task open (false) or completed (true).
  platform::ui::Color dateForeground(bool complete,
                                     const platform::ui::EnvironmentValues& environment) const;
  platform::ui::Color checkboxStroke(const platform::ui::EnvironmentValues& environment) const;
  platform::ui::Color checkboxFill(const platform::ui::EnvironmentValues& environment) const;
  // The short date text; nothing when the row shows no date.
  std::optional<std::string> dateLabel() const;

  // The deep link of the row into the host; nothing without a URL scheme.
  std::optional<std::string> url() const;
  // The intent the row's toggle runs (completion flipped), when the row is
  // a toggle.
  std::optional<platform::ui::IntentValue> completionIntent() const;

  // The row, reading the colour scheme and rendering mode where it stands.
  platform::ui::View body() const;
  // The row for the scheme and rendering mode of `environment`, for a view
  // that already reads them where the row goes (it spares the row reading
  // them again each time the stacks around it measure it).
  platform::ui::View content(const platform::ui::EnvironmentValues& environment) const;

 private:
  struct Prepared;
  Prepared prepare() const;
  // The snapshot's calendar, or the device's without a snapshot.
  platform::foundation::Calendar dateCalendar() const;
  WidgetListDateRole dateRole(bool complete, const platform::foundation::Calendar& days) const;
  std::optional<std::string> dateLabel(const platform::foundation::Calendar& days) const;
};

// The toggle's accessibility label, before the title.
inline constexpr std::string_view kCompletionStateLabel = "完成状态：";

}  // namespace plenda
