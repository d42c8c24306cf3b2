#include "widgets/lists/calendar_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "platform/foundation/time_zone.h"
#include "widgets/channel/widget_command_transport.h"

namespace plenda {
namespace {

// Owns a descriptor and closes it on every way out, ignoring the close's error.
class QuietDescriptor {
 public:
  explicit QuietDescriptor(int fd) : fd_(fd) {}
  ~QuietDescriptor() {
    if (fd_ >= 0) static_cast<void>(::close(fd_));
  }
  QuietDescriptor(const QuietDescriptor&) = delete;
  QuietDescriptor& operator=(const QuietDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool isAccountKeyForm(std::string_view key) {
  if (key.size() != 64) return false;
  for (const char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string lowercasedViewID(std::string_view viewID) {
  std::string lower(viewID);
  for (auto& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::optional<std::filesystem::path> calendarStateContainer(const std::optional<std::filesystem::path>& container) {
  if (container) return container;
  try {
    return WidgetCommandTransport::containerURL();
  } catch (const WidgetCommandError&) {
    return std::nullopt;
  }
}

bool calendarStateUsable(const WidgetSnapshot& snapshot, double now) {
  const double nowMs = now * 1000.0;
  if (snapshot.privacyState != "ready") return false;
  if (!isAccountKeyForm(snapshot.accountKey)) return false;
  if (platform::foundation::deviceTimeZoneIdentifier() != snapshot.timeZone) return false;
  if (!std::isfinite(snapshot.generatedAt) || !std::isfinite(snapshot.validUntil)) return false;
  if (!(snapshot.generatedAt <= nowMs + 60000.0)) return false;
  return nowMs < snapshot.validUntil;
}

std::optional<std::string> readCalendarStateBytes(const std::filesystem::path& file) {
  QuietDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (descriptor.get() < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (status.st_size < 0 || static_cast<std::size_t>(status.st_size) > kMaxCalendarStateFileBytes) {
    return std::nullopt;
  }
  constexpr std::size_t kReadLimit = kMaxCalendarStateFileBytes + 1;
  std::string bytes(kReadLimit, '\0');
  std::size_t length = 0;
  while (length < kReadLimit) {
    const ssize_t got = ::read(descriptor.get(), bytes.data() + length, kReadLimit - length);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  if (length == 0 || length > kMaxCalendarStateFileBytes) return std::nullopt;
  bytes.resize(length);
  return bytes;
}

}  // namespace plenda
