#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/environment.h"
#include "platform/ui/view.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/core/widget_visual_colors.h"

namespace plenda {

// What the list and calendar widgets show instead of their content when it
// cannot be shown: the widget's title with its symbol, then, in the middle
// of the space below, a large symbol and the state's title and message.
struct PrivacyView {
  PlendaEntry entry;
  // The view stands in a calendar widget (its title is calendarTitle).
  bool calendar = false;
  // The state to show; absent: the entry's own state.
  std::optional<ContentState> state;
  std::string calendarTitle;

  struct StateContent {
    std::string_view title;
    std::string_view message;
    std::string_view symbol;
  };
  // The fixed title, message and large symbol of each state.
  static StateContent content(ContentState state);

  // The colour set from the entry's snapshot, the rendering mode and the
  // colour scheme of the environment. The static form is the one shared
  // getter for the other views that hold an entry.
  WidgetVisualColors colors(const platform::ui::EnvironmentValues& environment) const;
  static WidgetVisualColors colors(const PlendaEntry& entry,
                                   const platform::ui::EnvironmentValues& environment);

  // The view; it reads the colour scheme and rendering mode from the
  // environment it is placed in.
  platform::ui::View body() const;
};

}  // namespace plenda
