#pragma once

#include <optional>
#include <string>

#include "platform/ui/color.h"
#include "platform/ui/view.h"

namespace plenda {

// The pieces every to-do row is made of, with or without a toggle.

// The title: one line in the body font, cut at the end when too long, struck
// through (in its own colour) when the to-do is completed.
platform::ui::View taskRowTitle(const std::string& title, const platform::ui::Color& color,
                                bool complete);

// The short date label on the right, kept at its ideal size so that the
// title gives way to it; nothing without a label.
platform::ui::View taskRowDateLabel(const std::optional<std::string>& label,
                                    const platform::ui::Color& color);

// The row, 18 points high: checkbox, title, a flexible space, date label.
platform::ui::View taskRow(const platform::ui::View& checkbox, const platform::ui::View& title,
                           const platform::ui::View& dateLabel);

}  // namespace plenda
