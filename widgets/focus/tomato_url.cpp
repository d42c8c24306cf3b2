/*
 * Assembles the focus timer link from URL components; an entry that is not ready still gets a
 * link, only without the account, so the widget can open the host in every state.
 */
#include "widgets/focus/tomato_url.h"

#include "platform/foundation/url.h"
#include "widgets/core/widget_settings.h"

namespace plenda {

std::optional<std::string> tomatoURL(const PlendaEntry& entry) {
  const auto scheme = WidgetSettings::scheme();
  if (scheme.empty()) return std::nullopt;
  platform::foundation::URLComponents components;
  components.scheme = scheme;
  components.host = "widget";
  components.path = "/tomato";
  if (entry.state() == ContentState::ready && entry.snapshot) {
    components.queryItems.push_back({"account", entry.snapshot->accountKey});
  }
  return components.string();
}

}  // namespace plenda
