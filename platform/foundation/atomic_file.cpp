#include "platform/foundation/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/uuid.h"

namespace platform::foundation {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* step, int error = errno) {
  throw std::system_error(error, std::generic_category(), step);
}

// Makes a folder and its missing parents with `mode`; a folder that exists
// (a link to one included) stays as it is.
void makeFolders(const fs::path& folder, mode_t mode) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode)) fail("a file stands where a folder should be", ENOTDIR);
    return;
  }
  if (errno != ENOENT) fail("the folder cannot be examined");
  const auto parent = folder.parent_path();
  if (!parent.empty() && parent != folder) makeFolders(parent, mode);
  if (::mkdir(folder.c_str(), mode) == 0) {
    // The creation mode passes through the umask.
    if (::chmod(folder.c_str(), mode) != 0) fail("the folder's mode cannot be set");
    return;
  }
  // Made by someone else meanwhile: just as good.
  if (errno == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
  fail("the folder cannot be made");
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

void writeFileAtomically(const fs::path& target, std::string_view bytes,
                         const AtomicWrite& options) {
  const auto folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (options.folderMode) makeFolders(folder, static_cast<mode_t>(*options.folderMode));

  const auto mode = static_cast<mode_t>(options.mode);
  const auto path = folder / ("." + randomUUIDString() + ".tmp");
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
