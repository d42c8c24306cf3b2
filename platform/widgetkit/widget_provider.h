#pragma once

#include <any>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/foundation/json_value.h"
#include "platform/intents/configuration_intent.h"
#include "platform/widgetkit/timeline.h"
#include "platform/widgetkit/timeline_provider.h"

namespace platform::widgetkit {

// A number as the widget service writes it: an integer when it is whole and
// exactly representable, otherwise with its fraction.
foundation::JSONValue numberJSON(double value);
// An instant (seconds since 1970) in milliseconds, as numberJSON writes them.
foundation::JSONValue millisecondsJSON(double seconds);
foundation::JSONValue reloadPolicyJSON(const TimelineReloadPolicy& policy);

// An entry whose type the widget service does not know: its date, its fields
// as JSON (the entry type's `timelineEntryJSON`, with "date" in
// milliseconds), and the entry itself for the widget's view.
struct AnyTimelineEntry {
  double date = 0;
  foundation::JSONValue json;
  std::any value;
};

struct AnyTimeline {
  std::vector<AnyTimelineEntry> entries;
  TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd();
};

// A widget's provider as the bundle sees it. Configurations travel as
// std::any holding the widget's intent; static widgets take an empty one.
class WidgetProvider {
 public:
  virtual ~WidgetProvider() = default;
  // The configuration intent, or nullptr for a static configuration.
  virtual const intents::ConfigurationIntentDescriptor* configuration() const = 0;
  // What the editor shows for a configuration in a family; nothing for a
  // static configuration.
  virtual std::optional<intents::ParameterSummary> parameterSummary(const std::any& configuration,
                                                                    WidgetFamily family) const = 0;
  virtual AnyTimelineEntry placeholder(const TimelineProviderContext& context) const = 0;
  virtual AnyTimelineEntry snapshot(const std::any& configuration, const TimelineProviderContext& context,
                                    const foundation::TaskContext& task) const = 0;
  virtual AnyTimeline timeline(const std::any& configuration, const TimelineProviderContext& context,
                               const foundation::TaskContext& task) const = 0;
};

// An entry type the widget service can receive: `timelineEntryJSON(entry)`,
// found next to the entry type, gives its fields as a JSON object.
template <class E>
concept EncodableTimelineEntry = TimelineEntry<E> && requires(const E& entry) {
  { timelineEntryJSON(entry) } -> std::same_as<foundation::JSONValue>;
};

namespace detail {

template <EncodableTimelineEntry Entry>
AnyTimelineEntry eraseEntry(Entry entry) {
  AnyTimelineEntry erased;
  erased.date = static_cast<double>(entry.date);
  erased.json = timelineEntryJSON(entry);
  if (auto* object = erased.json.object()) object->insert_or_assign("date", millisecondsJSON(erased.date));
  erased.value = std::move(entry);
  return erased;
}

template <EncodableTimelineEntry Entry>
AnyTimeline eraseTimeline(Timeline<Entry> timeline) {
  AnyTimeline erased;
  erased.policy = timeline.policy;
  for (auto& entry : timeline.entries) erased.entries.push_back(eraseEntry(std::move(entry)));
  return erased;
}

template <AppIntentTimelineProvider P>
requires EncodableTimelineEntry<typename P::Entry>
class IntentProviderAdapter final : public WidgetProvider {
 public:
  using Intent = typename P::Intent;

  explicit IntentProviderAdapter(P provider)
      : provider_(std::move(provider)), descriptor_(intents::describeConfigurationIntent<Intent>()) {}

  const intents::ConfigurationIntentDescriptor* configuration() const override { return &descriptor_; }

  std::optional<intents::ParameterSummary> parameterSummary(const std::any& configuration,
                                                            WidgetFamily family) const override {
    const auto& intent = std::any_cast<const Intent&>(configuration);
    if constexpr (requires { intent.parameterSummary(family); }) {
      return intent.parameterSummary(family);
    } else {
      if (!descriptor_.summary) return std::nullopt;
      return descriptor_.summary(configuration);
    }
  }

  AnyTimelineEntry placeholder(const TimelineProviderContext& context) const override {
    return eraseEntry(provider_.placeholder(context));
  }
  AnyTimelineEntry snapshot(const std::any& configuration, const TimelineProviderContext& context,
                            const foundation::TaskContext& task) const override {
    return eraseEntry(provider_.snapshot(std::any_cast<const Intent&>(configuration), context, task));
  }
  AnyTimeline timeline(const std::any& configuration, const TimelineProviderContext& context,
                       const foundation::TaskContext& task) const override {
    return eraseTimeline(provider_.timeline(std::any_cast<const Intent&>(configuration), context, task));
  }

 private:
  P provider_;
  intents::ConfigurationIntentDescriptor descriptor_;
};

template <TimelineProvider P>
requires EncodableTimelineEntry<typename P::Entry>
class StaticProviderAdapter final : public WidgetProvider {
 public:
  using Entry = typename P::Entry;

  explicit StaticProviderAdapter(P provider) : provider_(std::move(provider)) {}

  const intents::ConfigurationIntentDescriptor* configuration() const override { return nullptr; }
  std::optional<intents::ParameterSummary> parameterSummary(const std::any&, WidgetFamily) const override {
    return std::nullopt;
  }
  AnyTimelineEntry placeholder(const TimelineProviderContext& context) const override {
    return eraseEntry(provider_.placeholder(context));
  }
  // The completion-handler provider answers synchronously, outside any task.
  AnyTimelineEntry snapshot(const std::any&, const TimelineProviderContext& context,
                            const foundation::TaskContext&) const override {
    std::optional<Entry> answer;
    provider_.getSnapshot(context, [&answer](Entry entry) {
      if (!answer) answer = std::move(entry);
    });
    if (!answer) throw std::runtime_error("the provider gave no snapshot");
    return eraseEntry(std::move(*answer));
  }
  AnyTimeline timeline(const std::any&, const TimelineProviderContext& context,
                       const foundation::TaskContext&) const override {
    std::optional<Timeline<Entry>> answer;
    provider_.getTimeline(context, [&answer](Timeline<Entry> timeline) {
      if (!answer) answer = std::move(timeline);
    });
    if (!answer) throw std::runtime_error("the provider gave no timeline");
    return eraseTimeline(std::move(*answer));
  }

 private:
  P provider_;
};

}  // namespace detail

}  // namespace platform::widgetkit
