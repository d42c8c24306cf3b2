/*
 * Marks a placed node redacted when both privacy flags of its environment are set.
 */
#include "platform/ui/redaction.h"

namespace platform::ui {

bool redactsContent(const EnvironmentValues& environment) {
  return environment.privacySensitive && environment.redactsPrivacySensitive;
}

void redactContent(LayoutNode& node, const EnvironmentValues& environment) {
  if (!redactsContent(environment)) return;
  node.redacted = true;
  // A node without a colour takes the foreground too.
  if (!node.color || !node.color->isInvisible()) node.color = environment.resolvedForeground();
}

}  // namespace platform::ui
