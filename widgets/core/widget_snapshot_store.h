#pragma once

#include <optional>

#include "widgets/core/widget_snapshot.h"

namespace plenda {

// The only way the extension obtains the host's data. Every call reads and
// decodes "snapshot.json" afresh; nothing is cached. `now` is the caller's
// instant in seconds since 1970; the store never reads the clock.
struct WidgetSnapshotStore {
  static constexpr const char* kFileName = "snapshot.json";
  static constexpr std::size_t kMaxFileSize = 2097152;
  static constexpr std::int64_t kSchemaVersion = 1;
  static constexpr double kGeneratedAtToleranceMs = 60000;
  static constexpr std::size_t kMaxDays = 100;

  // A snapshot that can be read and decoded, of schema version 1, with finite
  // times, generated at most 60 s after now, with at most 100 days. An expired
  // snapshot is still returned. Silent on every failure.
  static SharedSnapshot load(double now);

  // load() plus: privacy state "ready", a non-empty account, the device's
  // current zone, and validity strictly after now.
  static SharedSnapshot readySnapshot(double now);

  // The acceptance rules of load() after decoding, for callers that decoded
  // the bytes themselves.
  static bool isAcceptable(const WidgetSnapshot& snapshot, double now);
  // The extra rules of readySnapshot().
  static bool isReady(const WidgetSnapshot& snapshot, double now);
};

}  // namespace plenda
