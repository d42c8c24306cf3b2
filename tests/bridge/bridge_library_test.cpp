// The built shared object, loaded as the addon loads it.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/plenda_widget_bridge.h"
#include "tests/support/process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"

namespace {

using plenda::testing::makeFolders;
using plenda::testing::readFile;
using plenda::testing::runProcess;
using plenda::testing::ScopedEnvironment;
using plenda::testing::TemporaryDirectory;
namespace fs = std::filesystem;

// The path comes from a macro set outside this file, so nm, the ELF reader and dlopen all look at
// the same file.
const fs::path kLibrary = PLENDA_BRIDGE_LIBRARY;

// The libraries that a 64-bit ELF object of this machine's byte order names as
// needed (its DT_NEEDED entries, in order), read through its section headers;
// nothing when the file is not one or does not hold together.
std::optional<std::vector<std::string>> neededLibraries(const fs::path& file) {
  const std::string bytes = readFile(file);
  // The offset is compared first so that the subtraction cannot wrap, and offset + size, which
  // could, is never formed. With 100 bytes, offset 90 and size 20 fail because 20 > 10.
  const auto holds = [&](std::uint64_t offset, std::uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
  };
  // Copies the record out instead of casting a pointer, since a file offset need not be aligned
  // for it. On false the record is left as it was.
  const auto read = [&]<typename Record>(std::uint64_t offset, Record& record) {
    if (!holds(offset, sizeof record)) return false;
    std::memcpy(&record, bytes.data() + offset, sizeof record);
    return true;
  };
  Elf64_Ehdr header{};
  // The structures are read raw, so class and byte order must match this machine's, and the entry
  // size must be the one that the index arithmetic in section() assumes.
  if (!read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] !=
          (std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB) ||
      header.e_shentsize != sizeof(Elf64_Shdr))
    return std::nullopt;
  const auto section = [&](std::uint64_t index) -> std::optional<Elf64_Shdr> {
    Elf64_Shdr found{};
    if (index >= header.e_shnum || !read(header.e_shoff + index * sizeof found, found))
      return std::nullopt;
    return found;
  };
  std::vector<std::string> needed;
  for (std::uint64_t index = 0; index < header.e_shnum; ++index) {
    const auto dynamic = section(index);
    if (!dynamic) return std::nullopt;
    if (dynamic->sh_type != SHT_DYNAMIC) continue;
    // For a dynamic section, sh_link is the index of the string table that holds its names. It
    // comes from the file, so section() checks it like any other index.
    const auto names = section(dynamic->sh_link);
    if (!names || !holds(dynamic->sh_offset, dynamic->sh_size) ||
        !holds(names->sh_offset, names->sh_size))
      return std::nullopt;
    // A partial entry at the end is left out: with 16-byte entries in 40 bytes, offsets 0 and 16
    // are read, and 32 + 16 = 48 ends the loop.
    for (std::uint64_t offset = 0; offset + sizeof(Elf64_Dyn) <= dynamic->sh_size;
         offset += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry{};
      // The result can be ignored because the whole section was found to lie within the file
      // above.
      read(dynamic->sh_offset + offset, entry);
      // DT_NULL ends the list, so whatever fills the rest of the section is not taken for entries.
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag != DT_NEEDED) continue;
      // An offset equal to the table's size is refused too, so at least one byte remains for
      // strnlen, which stops at the table's end if the name has no terminator.
      if (entry.d_un.d_val >= names->sh_size) return std::nullopt;
      const char* name = bytes.data() + names->sh_offset + entry.d_un.d_val;
      needed.emplace_back(name, ::strnlen(name, names->sh_size - entry.d_un.d_val));
    }
  }
  return needed;
}

// Gives null when the library has no such symbol, so callers must check before calling. Taking
// Function from the header's declaration keeps the call's type in step with it.
template <typename Function>
Function bind(void* handle, const char* name) {
  return reinterpret_cast<Function>(dlsym(handle, name));
}

// Comparing whole sets makes a missing export fail as well as an extra one, whatever order nm
// prints them in.
TEST(BridgeLibrary, ExportsTheFiveFunctionsAndNothingElse) {
  EXPECT_EQ(kLibrary.filename(), "libPlendaWidgetBridge.dylib");
  const auto result = runProcess("/usr/bin/nm", {"-D", "--defined-only", "--format=just-symbols", kLibrary.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::set<std::string> exported;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) exported.insert(line);
  EXPECT_EQ(exported, (std::set<std::string>{"plenda_widget_bridge_abi_version", "plenda_widget_container_path",
                                             "plenda_widget_free_string", "plenda_widget_reload_kind",
                                             "plenda_widget_reload_timelines"}));
}

// The bridge is loaded into the host application's process: it maps no ICU
// (nor its tens of megabytes of data), no JSON library and nothing of the
// drawing.
TEST(BridgeLibrary, NeedsNoICUJSONCairoOrPango) {
  const auto needed = neededLibraries(kLibrary);
  ASSERT_TRUE(needed) << kLibrary << " is no ELF object that this test can read";
  std::string listed;
  for (const auto& library : *needed) listed += library + "\n";
  // The C library, which every shared object of ours needs: the entries were found.
  EXPECT_NE(listed.find("libc.so"), std::string::npos) << listed;
  for (const auto& library : *needed) {
    // These are substrings, so one entry covers a family: "libicu" matches both libicuuc and
    // libicudata.
    for (const char* refused : {"libicu", "json", "libcairo", "libpango"}) {
      EXPECT_EQ(library.find(refused), std::string::npos) << library << " in\n" << listed;
    }
  }
}

TEST(BridgeLibrary, WorksThroughTheLoader) {
  TemporaryDirectory dir;
  makeFolders(dir / "group.a");
  ScopedEnvironment env;
  env.set("PLATFORM_APP_GROUPS_DIR", dir.path().string());

  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call. RTLD_LOCAL keeps the
  // exports out of the global scope, so they are reached through this handle.
  void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  const auto version = bind<decltype(&plenda_widget_bridge_abi_version)>(handle, "plenda_widget_bridge_abi_version");
  const auto containerPath = bind<decltype(&plenda_widget_container_path)>(handle, "plenda_widget_container_path");
  const auto reloadKind = bind<decltype(&plenda_widget_reload_kind)>(handle, "plenda_widget_reload_kind");
  const auto freeString = bind<decltype(&plenda_widget_free_string)>(handle, "plenda_widget_free_string");
  ASSERT_TRUE(version && containerPath && reloadKind && freeString);

  EXPECT_EQ(version(), PLENDA_WIDGET_BRIDGE_ABI_VERSION);
  char* error = nullptr;
  char* path = containerPath("group.a", &error);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), (dir / "group.a").string());
  EXPECT_EQ(error, nullptr);
  freeString(path);
  // The error slot was just seen to be null, so a text found in it now comes from this call. The
  // kind differs from an accepted one only in case.
  EXPECT_EQ(reloadKind("dayplenda", &error), 0);
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error, "A supported native widget kind is required.");
  freeString(error);
  // Releasing null must do nothing, so callers may free an error slot without testing it.
  freeString(nullptr);
  // Left open, as the addon leaves it.
}

}  // namespace
