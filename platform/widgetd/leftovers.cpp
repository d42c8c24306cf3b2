/*
 * Entries are picked by name alone in the state folder and then in its pictures folder, and
 * removed. A failure is noted in the shared Sweep and the work goes on, so one stubborn entry does
 * not keep the others.
 */
#include "platform/widgetd/leftovers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/entry_removal.h"
#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/folders.h"
#include "platform/widgetd/drawing_files.h"

namespace platform::widgetd {
namespace {

void sweep(const std::filesystem::path& folder, bool inPictures, Sweep& result) {
  const foundation::FileDescriptor opened(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.isOpen()) {
    // A folder not made yet has nothing to sweep, so it is no problem to report.
    if (errno != ENOENT)
      result.problems.push_back("cannot look in " + folder.string() + ": " + std::strerror(errno));
    return;
  }
  const auto names = foundation::folderEntryNames(opened.get());
  if (!names) {
    result.problems.push_back("cannot look in " + folder.string() + ": " + std::strerror(errno));
    return;
  }
  for (const auto& name : *names) {
    if (!isServiceTemporary(name, inPictures)) continue;
    // Removed relative to the open folder, so the entry goes from the folder that was listed even
    // if its path now leads elsewhere.
    if (foundation::removeEntryAt(opened.get(), name.c_str())) {
      ++result.removed;
    } else {
      result.problems.push_back("cannot remove " + (folder / name).string() + ": " +
                                std::strerror(errno));
    }
  }
}

}  // namespace

bool isServiceTemporary(std::string_view name, bool inPictures) {
  // A drawing's name counts only in pictures; the same name in the state folder is left alone.
  return foundation::isTemporaryFileName(name) ||
         (inPictures && DrawingFiles::isDrawingFileName(name));
}

Sweep sweepTemporaries(const ServicePaths& paths) {
  Sweep result;
  sweep(paths.state, false, result);
  sweep(paths.pictures(), true, result);
  return result;
}

}  // namespace platform::widgetd
