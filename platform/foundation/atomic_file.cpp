/*
 * Replaces a file by writing a temporary one in the same folder and renaming it over the target.
 * The folder is resolved once to a descriptor, and the create, rename and cleanup calls all work
 * relative to it, so a folder moved or swapped meanwhile cannot split them across two places. Each
 * step that fails throws, and the temporary file's owner then cleans up during unwinding.
 */
#include "platform/foundation/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/owned_entry.h"
#include "platform/foundation/uuid.h"

namespace platform::foundation {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporarySuffix = ".tmp";

// The default argument is evaluated at each call, so it picks up the errno of the system call that
// just failed. Put nothing that may change errno between that call and this one.
[[noreturn]] void fail(const char* step, int error = errno) {
  throw std::system_error(error, std::generic_category(), step);
}

// The temporary file of one write: closed if still open and removed on every
// way out. After the rename the name is gone and the removal fails quietly.
class TemporaryFile {
 public:
  TemporaryFile(int folder, std::string name, FileDescriptor file)
      : folder_(folder), name_(std::move(name)), file_(std::move(file)) {}
  ~TemporaryFile() {
    file_.closeQuietly();
    static_cast<void>(::unlinkat(folder_, name_.c_str(), 0));
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& name() const { return name_; }
  FileDescriptor& file() { return file_; }

 private:
  // Borrowed, not closed here: the descriptor must stay open until the destructor has run its
  // unlinkat. The writer ensures this by declaring its folder before the temporary file.
  int folder_;
  std::string name_;
  FileDescriptor file_;
};

// The folder the target goes into, and the target's name in it.
FileDescriptor targetFolder(const fs::path& target, const AtomicWrite& options,
                            std::string& name) {
  const auto folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (options.below) {
    const FileDescriptor below(::open(options.below->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!below.isOpen()) fail("the folder cannot be opened");
    std::optional<mode_t> made;
    if (options.folderMode) made = static_cast<mode_t>(*options.folderMode);
    auto opened = openParentBelow(below.get(), target.lexically_relative(*options.below), name, made);
    if (!opened.isOpen()) fail("the folder cannot be opened");
    return opened;
  }
  if (options.folderMode) makeFolders(folder, *options.folderMode);
  name = target.filename().string();
  // A target such as "dir/" has an empty file name. EINVAL is passed explicitly because no system
  // call has failed here, so errno would be stale.
  if (name.empty() || name == "." || name == "..") fail("the target has no file name", EINVAL);
  // O_PATH gives a descriptor that serves only as a base for the later openat, renameat and
  // unlinkat calls, so the folder needs no read permission.
  FileDescriptor opened(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!opened.isOpen()) fail("the folder cannot be opened");
  return opened;
}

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
  std::string name;
  const auto folder = targetFolder(target, options, name);
  const auto mode = static_cast<mode_t>(options.mode);
  auto temporaryName = temporaryFileName();
  FileDescriptor created(::openat(folder.get(), temporaryName.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!created.isOpen()) fail("the temporary file cannot be made");
  TemporaryFile temporary(folder.get(), std::move(temporaryName), std::move(created));
  auto& file = temporary.file();
  // The creation mode passes through the umask; the file must end with its own.
  if (::fchmod(file.get(), mode) != 0) fail("the file's mode cannot be set");
  if (!file.writeAll(bytes)) fail("the file cannot be written");
  // Syncing comes before the rename; otherwise a crash could leave the target's name on a file
  // whose bytes never reached the disk.
  if (::fsync(file.get()) != 0) fail("the file cannot be synced");
  // Closed explicitly because close can still report a write error, which the destructor would
  // swallow after the target had been replaced.
  if (!file.close()) fail("the file cannot be closed");
  if (::renameat(folder.get(), temporary.name().c_str(), folder.get(), name.c_str()) != 0)
    fail("the file cannot be put in place");
}

}  // namespace platform::foundation
