#pragma once

#include <concepts>
#include <functional>

#include "platform/foundation/task_context.h"
#include "platform/intents/configuration_intent.h"
#include "platform/widgetkit/timeline.h"
#include "platform/widgetkit/widget_family.h"

namespace platform::widgetkit {

// What the widget service tells a provider about the request: the family of
// the widget and whether the answer is a preview (the gallery, the editor).
struct TimelineProviderContext {
  WidgetFamily family = WidgetFamily::systemSmall;
  bool isPreview = false;
};

// A provider of a widget configured by an intent. snapshot and timeline are
// the asynchronous calls of the platform: each runs as one task of the
// widget service, with the task's clock and cancellation; the service may
// cancel the task, and a provider that waits ends its wait then.
template <class P>
concept AppIntentTimelineProvider = std::copy_constructible<P> && TimelineEntry<typename P::Entry> &&
    intents::ConfigurationIntent<typename P::Intent> &&
    requires(const P& provider, const typename P::Intent& configuration, const TimelineProviderContext& context,
             const foundation::TaskContext& task) {
  { provider.placeholder(context) } -> std::same_as<typename P::Entry>;
  { provider.snapshot(configuration, context, task) } -> std::same_as<typename P::Entry>;
  { provider.timeline(configuration, context, task) } -> std::same_as<Timeline<typename P::Entry>>;
};

// A provider of a widget without configuration, answering through completion
// handlers, each of which it calls exactly once.
template <class P>
concept TimelineProvider = std::copy_constructible<P> && TimelineEntry<typename P::Entry> &&
    requires(const P& provider, const TimelineProviderContext& context,
             const std::function<void(typename P::Entry)>& entryCompletion,
             const std::function<void(Timeline<typename P::Entry>)>& timelineCompletion) {
  { provider.placeholder(context) } -> std::same_as<typename P::Entry>;
  provider.getSnapshot(context, entryCompletion);
  provider.getTimeline(context, timelineCompletion);
};

}  // namespace platform::widgetkit
