#pragma once

#include "platform/ui/environment.h"
#include "platform/ui/layout_node.h"

namespace platform::ui {

// Where the host hides private data (for example on a locked screen), what
// lies inside a privacy-sensitive part is redacted. Whether the environment
// of a placed node asks for that.
bool redactsContent(const EnvironmentValues& environment);

// Marks a placed text, symbol, shape or canvas as redacted when its
// environment asks for it: it keeps its frame and outline, is drawn as a
// placeholder tinted with the foreground of its place (which becomes its
// colour), and its words stay out of dumps. What draws nothing (a clear hit
// area) keeps its colour, so that it stays invisible.
void redactContent(LayoutNode& node, const EnvironmentValues& environment);

}  // namespace platform::ui
