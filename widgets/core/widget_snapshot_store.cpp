#include "widgets/core/widget_snapshot_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <memory>

#include "platform/foundation/app_group.h"
#include "platform/foundation/time_zone.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/core/widget_settings.h"

namespace plenda {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct PaddedBytes {
  std::unique_ptr<char[]> data;
  std::size_t length = 0;
};

// Opens without blocking (a FIFO must not hang us), checks the open file is
// regular and small enough, then reads at most one byte past the limit so a
// file that grew after the check is refused rather than truncated.
std::optional<PaddedBytes> readSnapshotFile(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > WidgetSnapshotStore::kMaxFileSize) {
    return std::nullopt;
  }
  constexpr std::size_t readLimit = WidgetSnapshotStore::kMaxFileSize + 1;
  PaddedBytes bytes;
  bytes.data.reset(new char[readLimit + snapshotDecodePadding()]);
  while (bytes.length < readLimit) {
    const ssize_t got = ::read(file.get(), bytes.data.get() + bytes.length, readLimit - bytes.length);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.length += static_cast<std::size_t>(got);
  }
  if (bytes.length > WidgetSnapshotStore::kMaxFileSize) return std::nullopt;
  return bytes;
}

}  // namespace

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
  const auto bytes = readSnapshotFile(*container / kFileName);
  if (!bytes) return std::nullopt;
  auto snapshot = decodeWidgetSnapshotPadded(bytes->data.get(), bytes->length);
  if (!snapshot || !isAcceptable(*snapshot, now)) return std::nullopt;
  return snapshot;
}

std::optional<WidgetSnapshot> WidgetSnapshotStore::readySnapshot(double now) {
  auto snapshot = load(now);
  if (!snapshot || !isReady(*snapshot, now)) return std::nullopt;
  return snapshot;
}

}  // namespace plenda
