#pragma once

#include <filesystem>

namespace platform::foundation {

// Removes the entry `name` of the folder open as `folder`, whatever it is: a
// file, a symbolic link (never what it points to), a FIFO, a socket, or a
// folder with everything in it. Folders are reached only through descriptors
// opened without following links, so nothing outside the entry is touched
// even if its contents are swapped for links meanwhile; a folder of any
// depth is removed with two descriptors at most (what lies deeper is lifted
// up a level at a time), and one whose modes keep its owner out is opened up
// first. True when nothing is left at the name (nothing there at all
// included); false, with errno set, when something is.
bool removeEntryAt(int folder, const char* name);

// The same for the entry a path names, in its folder (which itself may be
// reached through links).
bool removeEntry(const std::filesystem::path& path);

}  // namespace platform::foundation
