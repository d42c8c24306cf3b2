#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/widgetd/service_paths.h"

namespace platform::widgetd {

// Whether a name in the state folder is one of the service's temporaries: a
// file being written whole (see foundation::temporaryFileName; beside
// desktop.json and the pictures) or, in pictures/, an extension's drawing
// (see DrawingFiles).
bool isServiceTemporary(std::string_view name, bool inPictures);

struct Sweep {
  std::size_t removed = 0;
  std::vector<std::string> problems;  // one line each: what is left, and why
};

// Removes the temporaries an earlier run left (killed before it could),
// whatever each has become (a folder, a link: never what it leads to). Only
// for the service that holds the state folder's lock.
Sweep sweepTemporaries(const ServicePaths& paths);

}  // namespace platform::widgetd
