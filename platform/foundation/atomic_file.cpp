#include "platform/foundation/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/uuid.h"

namespace platform::foundation {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporarySuffix = ".tmp";

[[noreturn]] void fail(const char* step, int error = errno) {
  throw std::system_error(error, std::generic_category(), step);
}

// The temporary file of one write: closed if still open and removed on every
// way out. After the rename the path is gone and the removal fails quietly.
class TemporaryFile {
 public:
  TemporaryFile(fs::path path, FileDescriptor file)
      : path_(std::move(path)), file_(std::move(file)) {}
  ~TemporaryFile() {
    file_.closeQuietly();
    static_cast<void>(::unlink(path_.c_str()));
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const fs::path& path() const { return path_; }
  FileDescriptor& file() { return file_; }

 private:
  fs::path path_;
  FileDescriptor file_;
};

}  // namespace

std::string temporaryFileName() {
  auto name = "." + randomUUIDString();
  name += kTemporarySuffix;
  return name;
}

bool isTemporaryFileName(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kTemporarySuffix)) return false;
  name.remove_prefix(1);
  name.remove_suffix(kTemporarySuffix.size());
  return isCanonicalUUID(name);
}

void writeFileAtomically(const fs::path& target, std::string_view bytes,
                         const AtomicWrite& options) {
  const auto folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (options.folderMode) makeFolders(folder, *options.folderMode);

  const auto mode = static_cast<mode_t>(options.mode);
  const auto path = folder / temporaryFileName();
  FileDescriptor created(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!created.isOpen()) fail("the temporary file cannot be made");
  TemporaryFile temporary(path, std::move(created));
  auto& file = temporary.file();
  // The creation mode passes through the umask; the file must end with its own.
  if (::fchmod(file.get(), mode) != 0) fail("the file's mode cannot be set");
  if (!file.writeAll(bytes)) fail("the file cannot be written");
  if (::fsync(file.get()) != 0) fail("the file cannot be synced");
  if (!file.close()) fail("the file cannot be closed");
  if (::rename(temporary.path().c_str(), target.c_str()) != 0)
    fail("the file cannot be put in place");
}

}  // namespace platform::foundation
