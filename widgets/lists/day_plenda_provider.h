#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/task_context.h"
#include "platform/widgetkit/timeline.h"
#include "platform/widgetkit/timeline_provider.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/lists/day_plenda_configuration_intent.h"

namespace plenda {

// The list id a day list configuration shows: "category-list" resolves to
// the chosen category (else the uncategorised or first one), a folder to the
// chosen category inside it; every other id is itself.
std::string effectiveListID(const DayPlendaConfigurationIntent& configuration,
                            const SharedSnapshot& snapshot);

// The day list timeline at `now`: an entry now and, for a ready snapshot,
// at the coming midnights of the day's list that fall before validUntil and
// at the end of validity when it lies within eight days. Reloads an hour later.
platform::widgetkit::Timeline<PlendaEntry> widgetTimeline(const SharedSnapshot& snapshot,
                                                          const std::string& selectedListId,
                                                          bool showExpired, bool showAddButton,
                                                          double now);

// The provider of the day list widget ("DayPlenda"). Every call reads the
// snapshot anew on the task's clock. A timeline for a host category that the
// ready snapshot offers leaves the host a list hint and, until a re-read
// snapshot holds a fresh summary of that list, re-reads it every 100 ms, at
// most ten times; cancelling the task ends the wait, and the timeline is
// still built from the last snapshot read.
struct DayPlendaProvider {
  using Entry = PlendaEntry;
  using Intent = DayPlendaConfigurationIntent;

  static constexpr std::uint64_t kHintPollNanoseconds = 100'000'000;
  static constexpr int kHintAttempts = 10;

  PlendaEntry placeholder(const platform::widgetkit::TimelineProviderContext& context) const;
  PlendaEntry snapshot(const Intent& configuration, const platform::widgetkit::TimelineProviderContext& context,
                       const platform::foundation::TaskContext& task) const;
  platform::widgetkit::Timeline<PlendaEntry> timeline(const Intent& configuration,
                                                      const platform::widgetkit::TimelineProviderContext& context,
                                                      const platform::foundation::TaskContext& task) const;
};

}  // namespace plenda
