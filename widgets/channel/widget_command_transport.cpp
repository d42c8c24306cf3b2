#include "widgets/channel/widget_command_transport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/foundation/app_group.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"
#include "widgets/channel/container_files.h"
#include "widgets/core/widget_settings.h"
#include "widgets/core/widget_snapshot_store.h"

namespace plenda {
namespace {

namespace fs = std::filesystem;
using platform::foundation::TaskContext;

// Makes a folder and its missing parents; folders made here get mode 0700,
// folders that exist stay as they are.
bool makeFolder(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (errno != ENOENT) return false;
  const auto parent = folder.parent_path();
  if (!parent.empty() && parent != folder && !makeFolder(parent)) return false;
  if (::mkdir(folder.c_str(), 0700) == 0) return ::chmod(folder.c_str(), 0700) == 0;
  return errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Closes the temporary file if it is still open and removes it, on every way
// out of a write. After the rename the path is gone and the removal fails
// quietly.
class TemporaryFile {
 public:
  TemporaryFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~TemporaryFile() {
    closeQuietly(fd_);
    (void)::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }
  // Closes the descriptor; it counts as closed whatever the close reports.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  fs::path path_;
  int fd_;
};

bool writeAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    written += static_cast<std::size_t>(count);
  }
  return true;
}

bool isLowercaseHexKey(std::string_view key) {
  if (key.size() != 64) return false;
  for (const char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

fs::path WidgetCommandTransport::containerURL() {
  const auto groupID = WidgetSettings::groupID();
  if (groupID.empty()) throw WidgetCommandError::unavailable();
  auto container = platform::foundation::containerURL(groupID);
  if (!container) throw WidgetCommandError::unavailable();
  return std::move(*container);
}

void WidgetCommandTransport::writeEncodedAtomically(const std::string& encoded, const fs::path& to) {
  if (encoded.size() > kMaxContainerFileBytes) throw WidgetCommandError::writeFailed();
  const auto folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
  if (!makeFolder(folder)) throw WidgetCommandError::writeFailed();

  const auto temporaryPath = folder / ("." + platform::foundation::randomUUIDString() + ".tmp");
  const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw WidgetCommandError::writeFailed();
  TemporaryFile temporary(temporaryPath, fd);
  // The creation mode passes through the umask; the file must end 0600.
  if (::fchmod(temporary.fd(), 0600) != 0) throw WidgetCommandError::writeFailed();
  if (!writeAll(temporary.fd(), encoded)) throw WidgetCommandError::writeFailed();
  if (::fsync(temporary.fd()) != 0) throw WidgetCommandError::writeFailed();
  if (!temporary.close()) throw WidgetCommandError::writeFailed();
  if (::rename(temporary.path().c_str(), to.c_str()) != 0) throw WidgetCommandError::writeFailed();
}

WidgetSnapshot WidgetCommandTransport::readyAccount(std::string_view accountKey, double now) {
  if (!isLowercaseHexKey(accountKey)) throw WidgetCommandError::unavailable();
  auto snapshot = WidgetSnapshotStore::readySnapshot(now);
  if (!snapshot || snapshot->accountKey != accountKey) throw WidgetCommandError::unavailable();
  return std::move(*snapshot);
}

WidgetHostURLs WidgetCommandTransport::hostURLs(std::string_view requestId, std::string_view actionPath) {
  const auto scheme = WidgetSettings::scheme();
  if (scheme.empty()) throw WidgetCommandError::unavailable();
  const auto extension = platform::foundation::Bundle::main().bundlePath();
  auto host = extension.parent_path().parent_path().parent_path();
  if (extension.extension() != ".appex") throw WidgetCommandError::launchFailed();
  if (host.extension() != ".app") throw WidgetCommandError::launchFailed();
  platform::foundation::URLComponents components;
  components.scheme = scheme;
  components.host = "widget";
  components.path = std::string(actionPath);
  components.queryItems.push_back({"request", std::string(requestId)});
  auto url = components.string();
  if (!url) throw WidgetCommandError::launchFailed();
  return {std::move(*url), std::move(host)};
}

std::shared_ptr<WidgetLaunchObservation> WidgetCommandTransport::openHost(const std::string& url,
                                                                          const fs::path& application,
                                                                          platform::foundation::Workspace& workspace) {
  platform::foundation::OpenConfiguration configuration;
  configuration.activates = false;
  configuration.addsToRecentItems = false;
  configuration.promptsUserIfNeeded = false;
  configuration.allowsRunningApplicationSubstitution = false;

  auto observation = std::make_shared<WidgetLaunchObservation>();
  workspace.open({url}, application, configuration,
                 [observation](std::optional<platform::foundation::RunningApplication> running, std::error_code error) {
                   if (!running || error) {
                     std::lock_guard lock(observation->lock);
                     observation->failed = true;
                   }
                 });
  return observation;
}

std::optional<WidgetCompletionResult> WidgetCommandTransport::result(const fs::path& at, std::string_view requestId) {
  struct stat info {};
  if (::stat(at.c_str(), &info) != 0) return std::nullopt;  // the host has not answered yet
  const auto bytes = readBoundedFile(at);
  if (!bytes) throw WidgetCommandError::rejected();
  auto result = WidgetCompletionResult::decode(*bytes);
  if (!result || result->requestId != requestId) throw WidgetCommandError::rejected();
  if (result->status != "handled" && result->status != "rejected") throw WidgetCommandError::rejected();
  return result;
}

WidgetCompletionResult WidgetCommandTransport::submitWith(const std::function<void(const fs::path&)>& writeRequest,
                                                          std::string_view requestId, std::string_view actionDirectory,
                                                          std::string_view resultDirectory, std::string_view actionPath,
                                                          const TaskContext& context) {
  const auto container = containerURL();
  const std::string fileName = std::string(requestId) + ".json";
  const auto requestFile = container / actionDirectory / fileName;
  const auto resultFile = container / resultDirectory / fileName;

  auto& clock = *context.clock;
  const std::uint64_t start = clock.uptimeNanoseconds();
  const auto host = hostURLs(requestId, actionPath);
  writeRequest(requestFile);
  const auto observation = openHost(host.url, host.application, *context.workspace);

  for (;;) {
    if (clock.uptimeNanoseconds() - start >= kBudgetNanoseconds) {
      bool failed = false;
      {
        std::lock_guard lock(observation->lock);
        failed = observation->failed;
      }
      throw failed ? WidgetCommandError::launchFailed() : WidgetCommandError::timeout();
    }
    if (auto answer = result(resultFile, requestId)) {
      if (answer->status == "handled") return std::move(*answer);
      throw WidgetCommandError::rejected(std::move(answer->message));
    }
    clock.sleep(kPollNanoseconds, context.cancellation);
  }
}

}  // namespace plenda
