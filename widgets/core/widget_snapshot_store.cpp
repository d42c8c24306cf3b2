/*
 * Loads the snapshot file from the app group's container and hands it out as a shared, read-only
 * value, or null. load() checks only the form, so an expired snapshot can still come back from it;
 * readySnapshot() adds the checks for showing content. now is in seconds, the snapshot's times in
 * milliseconds.
 */
#include "widgets/core/widget_snapshot_store.h"

#include <cmath>

#include "platform/foundation/app_group.h"
#include "platform/foundation/bounded_read.h"
#include "platform/foundation/time_zone.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/core/widget_settings.h"

namespace plenda {

bool WidgetSnapshotStore::isAcceptable(const WidgetSnapshot& snapshot, double now) {
  const double nowMs = now * 1000.0;
  if (snapshot.schemaVersion != kSchemaVersion) return false;
  if (!std::isfinite(snapshot.generatedAt) || !std::isfinite(snapshot.validUntil)) return false;
  // Allows the host's clock to run ahead by the tolerance, but no further.
  if (!(snapshot.generatedAt <= nowMs + kGeneratedAtToleranceMs)) return false;
  return snapshot.days.size() <= kMaxDays;
}

bool WidgetSnapshotStore::isReady(const WidgetSnapshot& snapshot, double now) {
  if (snapshot.privacyState != "ready") return false;
  if (snapshot.accountKey.empty()) return false;
  if (platform::foundation::deviceTimeZoneIdentifier() != snapshot.timeZone) return false;
  // Strictly greater: with validUntil 2000, the snapshot is no longer ready at now = 2.
  return snapshot.validUntil > now * 1000.0;
}

SharedSnapshot WidgetSnapshotStore::load(double now) {
  const auto groupID = WidgetSettings::groupID();
  if (groupID.empty()) return nullptr;
  const auto container = platform::foundation::containerURL(groupID);
  if (!container) return nullptr;
  // Read relative to the judged container, never through a link: anything
  // but a regular file there is refused.
  const auto bytes = platform::foundation::readRegularFile(
      *container / kFileName, {.maxBytes = kMaxFileSize,
                               .links = platform::foundation::SymbolicLinks::refusedBelow,
                               .padding = snapshotDecodePadding(),
                               .below = *container});
  if (!bytes) return nullptr;
  // Relies on the padding requested in the read above; the two must stay together.
  auto snapshot = decodeWidgetSnapshotPadded(bytes->data(), bytes->size());
  if (!snapshot || !isAcceptable(*snapshot, now)) return nullptr;
  return shareSnapshot(std::move(*snapshot));
}

SharedSnapshot WidgetSnapshotStore::readySnapshot(double now) {
  auto snapshot = load(now);
  if (!snapshot || !isReady(*snapshot, now)) return nullptr;
  return snapshot;
}

}  // namespace plenda
