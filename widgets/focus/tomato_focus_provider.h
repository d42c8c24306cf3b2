#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/widgetkit/timeline.h"
#include "platform/widgetkit/timeline_provider.h"
#include "widgets/core/plenda_entry.h"

namespace plenda {

// The focus timer widget's provider. It answers at once through its
// completion handlers and reads the snapshot afresh on every call; the
// countdown runs in the view, so besides now its timeline only marks the end
// of the running phase and the end of the snapshot's validity.
struct TomatoFocusProvider {
  using Entry = PlendaEntry;

  static constexpr double kReloadSeconds = 3600;
  static constexpr double kSampleValiditySeconds = 86400;
  static constexpr std::int64_t kSampleDurationSeconds = 1500;

  Entry placeholder(const platform::widgetkit::TimelineProviderContext& context) const;
  // A preview gets the sample; otherwise the entry for now with the snapshot.
  void getSnapshot(const platform::widgetkit::TimelineProviderContext& context,
                   const std::function<void(Entry)>& completion) const;
  // Whether the request is a preview does not matter here.
  void getTimeline(const platform::widgetkit::TimelineProviderContext& context,
                   const std::function<void(platform::widgetkit::Timeline<Entry>)>& completion) const;

  // The sample: an idle, available timer of 25:00 in a ready snapshot of the
  // device's day at `now`, valid for a day, without an action token. Reads
  // and writes no file.
  static Entry sampleEntry(double now);

  // An entry of this widget: always the day list id, expired tasks and the
  // add button shown, no calendar view or date.
  static Entry entry(double date, SharedSnapshot snapshot, bool preview = false);

  // The timeline at `now` from the snapshot read then: an entry at now and,
  // for a ready snapshot, at the phase end and at the end of validity when
  // they lie ahead (equal dates give an entry each), reloaded one hour later
  // or at the earliest of those ends.
  static platform::widgetkit::Timeline<Entry> timeline(double now, const SharedSnapshot& snapshot);
};

}  // namespace plenda
