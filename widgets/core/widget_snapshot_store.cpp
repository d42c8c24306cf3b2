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
  if (!(snapshot.generatedAt <= nowMs + kGeneratedAtToleranceMs)) return false;
  return snapshot.days.size() <= kMaxDays;
}

bool WidgetSnapshotStore::isReady(const WidgetSnapshot& snapshot, double now) {
  if (snapshot.privacyState != "ready") return false;
  if (snapshot.accountKey.empty()) return false;
  if (platform::foundation::deviceTimeZoneIdentifier() != snapshot.timeZone) return false;
  return snapshot.validUntil > now * 1000.0;
}

std::optional<WidgetSnapshot> WidgetSnapshotStore::load(double now) {
  const auto groupID = WidgetSettings::groupID();
  if (groupID.empty()) return std::nullopt;
  const auto container = platform::foundation::containerURL(groupID);
  if (!container) return std::nullopt;
  // A link to the file is followed, as a plain read of it would; anything
  // but a regular file is refused.
  const auto bytes = platform::foundation::readRegularFile(
      *container / kFileName, {.maxBytes = kMaxFileSize,
                               .links = platform::foundation::SymbolicLinks::followed,
                               .padding = snapshotDecodePadding()});
  if (!bytes) return std::nullopt;
  auto snapshot = decodeWidgetSnapshotPadded(bytes->data(), bytes->size());
  if (!snapshot || !isAcceptable(*snapshot, now)) return std::nullopt;
  return snapshot;
}

std::optional<WidgetSnapshot> WidgetSnapshotStore::readySnapshot(double now) {
  auto snapshot = load(now);
  if (!snapshot || !isReady(*snapshot, now)) return std::nullopt;
  return snapshot;
}

}  // namespace plenda
