#pragma once

#include <string>

#include "platform/ui/color.h"
#include "platform/ui/environment.h"
#include "platform/ui/view.h"
#include "platform/widgetkit/widget_family.h"
#include "platform/widgetkit/widget_rendering_mode.h"
#include "widgets/core/plenda_entry.h"

namespace plenda {

// The focus timer widget's face for one entry. While the timer can be used it
// shows the phase, a countdown that runs on screen by itself, and a button
// that sends the status's command to the host without opening it (or a link
// into the host's focus timer); otherwise a short message for the entry's
// state. The entry's date is its present: it reads no file and no clock.
struct TomatoFocusView {
  platform::widgetkit::WidgetFamily family = platform::widgetkit::WidgetFamily::systemSmall;
  platform::widgetkit::WidgetRenderingMode renderingMode =
      platform::widgetkit::WidgetRenderingMode::fullColor;
  platform::ui::ColorScheme colorScheme = platform::ui::ColorScheme::light;
  PlendaEntry entry;

  // The view as the widget draws an entry: family, rendering mode and colour
  // scheme come from the environment it is drawn in.
  static platform::ui::View content(PlendaEntry entry);

  // The timer can be used: a ready entry whose snapshot has an available
  // timer that is idle or whose phase ends after the entry's date.
  bool active() const;
  // Header, phase and countdown colour: the timer palette's accent, else the
  // snapshot's accent colour; the primary style when not in full colour.
  platform::ui::Color accent() const;
  // Colour of the inactive title: the timer palette's foreground, else the
  // scheme's default; the primary style when not in full colour.
  platform::ui::Color bodyColor() const;

  // The running phase as a live timer counting down to its end, else the
  // idle phase's length (00:00 for a running phase without a length, or
  // whose end no calendar can hold) as minutes and seconds.
  platform::ui::View countdown() const;
  // The button that runs the status's command, else a link into the host's
  // focus timer, else (no URL scheme) nothing.
  platform::ui::View action() const;
  // A full-width capsule of at least 30 points holding the title and symbol.
  platform::ui::View actionLabel(const std::string& title, const std::string& symbol) const;

  platform::ui::View body() const;
};

}  // namespace plenda
