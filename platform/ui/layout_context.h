#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/alignment.h"
#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text_measurer.h"

namespace platform::ui {

class ViewNode;

// What the views of a widget hand up to the host while they are placed: the
// first (outermost) container background and widget URL.
struct WidgetPreferences {
  struct Background {
    std::shared_ptr<const ViewNode> view;
    Alignment alignment;
    EnvironmentValues environment;
  };
  std::optional<Background> containerBackground;
  std::optional<std::optional<std::string>> widgetURL;
};

// Passed down while measuring and placing.
struct LayoutContext {
  const TextMeasurer* measurer = nullptr;
  // Never null; owned by the caller for the duration of the call.
  const EnvironmentValues* environment = nullptr;
  // The axis of the stack whose direct child is being laid out; spacers
  // extend along it.
  std::optional<Axis> stackAxis;
  // Collects preferences while placing; null while only measuring.
  WidgetPreferences* preferences = nullptr;

  // The same context for a child that is not a stack's direct child.
  LayoutContext nested() const {
    LayoutContext context = *this;
    context.stackAxis.reset();
    return context;
  }
  LayoutContext with(const EnvironmentValues& values) const {
    LayoutContext context = *this;
    context.environment = &values;
    return context;
  }
  const EnvironmentValues& env() const { return *environment; }
};

}  // namespace platform::ui
