#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/alignment.h"
#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text_measurer.h"

namespace platform::ui {

class LayoutCache;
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
  // Remembers answers for the pass; null when nothing is remembered.
  LayoutCache* cache = nullptr;
  // The cache's name for `environment`. Answers are remembered only under an
  // environment that the cache keeps and names (LayoutCache::enter, derive).
  std::optional<std::size_t> environmentId;

  bool remembers() const { return cache != nullptr && environmentId.has_value(); }

  // The same context for a child that is not a stack's direct child.
  LayoutContext nested() const {
    LayoutContext context = *this;
    context.stackAxis.reset();
    return context;
  }
  const EnvironmentValues& env() const { return *environment; }
};

}  // namespace platform::ui
