#pragma once

#include <optional>
#include <string>

#include "platform/ui/view.h"
#include "widgets/core/plenda_entry.h"

namespace plenda {

// The one content view of both list widgets: the day list (calendar false)
// or the calendar overview (calendar true), inside what both share: their
// own margins, the default text colour, the widget background, the tap
// link, the time zone of the dates shown and the privacy marking.
struct PlendaWidgetView {
  PlendaEntry entry;
  bool calendar = false;

  // The widget's tap link; nothing without a URL scheme.
  std::optional<std::string> widgetURL() const;
  // The zone the content shows dates in: the snapshot's when the platform
  // knows it, else the device's.
  std::string timeZone() const;

  platform::ui::View body() const;
};

}  // namespace plenda
