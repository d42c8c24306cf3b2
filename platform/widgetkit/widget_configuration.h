#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/widgetkit/widget_declaration.h"
#include "platform/widgetkit/widget_provider.h"

namespace platform::widgetkit {

// Builds a declaration the way a widget's body does: a configuration of a
// kind and a provider, then its modifiers in order.
class WidgetConfiguration {
 public:
  WidgetConfiguration& configurationDisplayName(std::string name) {
    declaration_.displayName = std::move(name);
    return *this;
  }
  WidgetConfiguration& description(std::string text) {
    declaration_.description = std::move(text);
    return *this;
  }
  WidgetConfiguration& supportedFamilies(std::vector<WidgetFamily> families) {
    declaration_.supportedFamilies = std::move(families);
    return *this;
  }
  // Content is drawn edge to edge; the view brings its own margins.
  WidgetConfiguration& contentMarginsDisabled() {
    declaration_.contentMarginsDisabled = true;
    return *this;
  }

  operator WidgetDeclaration() const { return declaration_; }  // NOLINT(google-explicit-constructor)

 protected:
  WidgetConfiguration() = default;
  WidgetDeclaration declaration_;
};

// The content of a widget whose entries have the type Entry.
template <class Entry>
using EntryContent = std::function<ui::View(const Entry& entry)>;

namespace detail {
template <class Entry>
WidgetContent eraseContent(EntryContent<Entry> content) {
  if (!content) return {};
  return [content = std::move(content)](const std::any& entry) { return content(std::any_cast<const Entry&>(entry)); };
}
}  // namespace detail

// A widget configured by an intent (the provider's `Intent`). Without
// content, the widget service can ask for timelines but not for pictures.
template <AppIntentTimelineProvider P>
requires EncodableTimelineEntry<typename P::Entry>
class AppIntentConfiguration : public WidgetConfiguration {
 public:
  AppIntentConfiguration(std::string kind, P provider, EntryContent<typename P::Entry> content = {}) {
    declaration_.kind = std::move(kind);
    declaration_.content = detail::eraseContent(std::move(content));
    declaration_.configurationIntent = std::string(P::Intent::name);
    declaration_.provider = std::make_shared<detail::IntentProviderAdapter<P>>(std::move(provider));
  }
};

// A widget without configuration.
template <TimelineProvider P>
requires EncodableTimelineEntry<typename P::Entry>
class StaticConfiguration : public WidgetConfiguration {
 public:
  StaticConfiguration(std::string kind, P provider, EntryContent<typename P::Entry> content = {}) {
    declaration_.kind = std::move(kind);
    declaration_.content = detail::eraseContent(std::move(content));
    declaration_.provider = std::make_shared<detail::StaticProviderAdapter<P>>(std::move(provider));
  }
};

}  // namespace platform::widgetkit
