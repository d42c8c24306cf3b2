/*
 * Checks how a bundle's Info.plist is read from XML and binary form, which values are handed out,
 * and what happens when the file is missing, broken, too large or not a regular file. Most tests
 * write a small bundle into a temporary directory and open it with Bundle::atPath; the NUL test
 * passes bytes built by hand to Bundle::withInfoPlist. The last two cover the path from an
 * executable to its bundle and the override of the main bundle.
 */
#include "platform/foundation/bundle.h"

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temporary_directory.h"
#include "tests/support/user_database.h"

namespace {

using platform::foundation::Bundle;
using platform::foundation::bundlePathForExecutable;
using plenda::testing::makeFolders;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeFile;
namespace fs = std::filesystem;

// A value of another type gives the same result as a missing key, while an empty string is kept as
// a value, so callers can tell "empty" from "not there".
TEST(Bundle, ReadsStringValuesOfAnXmlInfoPlistAndIgnoresOtherTypes) {
  TemporaryDirectory dir;
  writeFile(dir / "X.appex/Contents/Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>PlendaWidgetAppGroup</key><string>group.a</string>
  <key>PlendaWidgetURLScheme</key><integer>7</integer>
  <key>Empty</key><string></string>
</dict></plist>)");
  const auto bundle = Bundle::atPath(dir / "X.appex");
  EXPECT_EQ(bundle.string("PlendaWidgetAppGroup"), "group.a");
  EXPECT_EQ(bundle.string("PlendaWidgetURLScheme"), std::nullopt);
  EXPECT_EQ(bundle.string("Empty"), "");
  EXPECT_EQ(bundle.string("Missing"), std::nullopt);
}

// An array holding anything but strings is dropped whole and not shortened to its strings. An
// empty array is still a value, and string() and strings() do not convert into one another.
TEST(Bundle, ReadsArraysOfStringsAndIgnoresMixedArrays) {
  TemporaryDirectory dir;
  writeFile(dir / "X.appex/Contents/Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>Groups</key><array><string>group.a</string><string>group.b</string></array>
  <key>None</key><array/>
  <key>Mixed</key><array><string>group.a</string><integer>1</integer></array>
  <key>Single</key><string>group.a</string>
</dict></plist>)");
  const auto bundle = Bundle::atPath(dir / "X.appex");
  EXPECT_EQ(bundle.strings("Groups"), (std::vector<std::string>{"group.a", "group.b"}));
  EXPECT_EQ(bundle.strings("None"), std::vector<std::string>{});
  EXPECT_EQ(bundle.strings("Mixed"), std::nullopt);
  EXPECT_EQ(bundle.strings("Single"), std::nullopt);
  EXPECT_EQ(bundle.string("Groups"), std::nullopt);
}

TEST(Bundle, ReadsABinaryInfoPlist) {
  TemporaryDirectory dir;
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "PlendaWidgetURLScheme", plist_new_string("plenda"));
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  // The length is passed along because a binary list contains NUL bytes, at which a plain C string
  // would end.
  writeFile(dir / "X.appex/Contents/Info.plist", std::string(bytes, length));
  std::free(bytes);
  // Frees the string node as well, since the dictionary took ownership of it when it was set.
  plist_free(root);
  EXPECT_EQ(Bundle::atPath(dir / "X.appex").string("PlendaWidgetURLScheme"), "plenda");
}

TEST(Bundle, MissingOrBrokenInfoPlistGivesAnEmptyDictionary) {
  TemporaryDirectory dir;
  EXPECT_EQ(Bundle::atPath(dir / "None.appex").string("PlendaWidgetAppGroup"), std::nullopt);
  writeFile(dir / "Bad.appex/Contents/Info.plist", "<plist><dict><key>a</key>");
  EXPECT_EQ(Bundle::atPath(dir / "Bad.appex").string("a"), std::nullopt);
  // This one parses, but its top object is an array, so there are no keys to look up.
  writeFile(dir / "Array.appex/Contents/Info.plist", "<plist><array><string>a</string></array></plist>");
  EXPECT_EQ(Bundle::atPath(dir / "Array.appex").string("a"), std::nullopt);
}

// An Info.plist is read without blocking, only when it is a regular file, and
// never past its limit: a FIFO nothing writes to, a device or a larger file
// gives an empty dictionary at once. An installed bundle's is judged first,
// and says in one line why it was not read.
TEST(Bundle, ReadsOnlyARegularInfoPlistWithinItsLimit) {
  const plenda::testing::ScopedUserDatabase users;
  TemporaryDirectory dir;
  const std::string list =
      R"(<plist><dict><key>a</key><string>b</string></dict></plist>)";
  writeFile(dir / "Sound.appex/Contents/Info.plist", list);
  // Spaces after the closing tag bring the file to exactly the limit, and the next file to one
  // byte more. The list is the same in both, so only the size can make the difference.
  writeFile(dir / "Limit.appex/Contents/Info.plist",
            list + std::string(Bundle::kMaxInfoPlistBytes - list.size(), ' '));
  writeFile(dir / "Large.appex/Contents/Info.plist",
            list + std::string(Bundle::kMaxInfoPlistBytes - list.size() + 1, ' '));
  makeFolders(dir / "Fifo.appex/Contents");
  // Nothing opens this FIFO for writing, so a plain blocking open for reading would hang the test
  // here.
  ASSERT_EQ(::mkfifo((dir / "Fifo.appex/Contents/Info.plist").c_str(), 0644), 0);
  makeFolders(dir / "Zero.appex/Contents");
  // A device that yields bytes without end, reached through a link; reading up to the end of the
  // file would not finish.
  fs::create_symlink("/dev/zero", dir / "Zero.appex/Contents/Info.plist");
  // Builds the start of the expected message, which names the full path of the file.
  const auto plist = [&](const char* bundle) {
    return "the bundle's file " + (dir / bundle / "Contents/Info.plist").string();
  };
  const struct {
    const char* bundle;
    bool read;
    std::string problem;  // of installedAt
  } cases[] = {
      {"Sound.appex", true, ""},
      {"Limit.appex", true, ""},
      {"Large.appex", false, plist("Large.appex") + " is larger than 1 MiB"},
      {"Fifo.appex", false, plist("Fifo.appex") + " is not a regular file"},
      {"Zero.appex", false, plist("Zero.appex") + " is not a regular file"},
      {"None.appex", false,
       plist("None.appex") + " is reached through " + (dir / "None.appex").string() +
           ", which cannot be examined: No such file or directory"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.bundle);
    // Both ways of opening must agree on the value. Only installedAt is also asked for its
    // problem, where an empty text in the table stands for none.
    EXPECT_EQ(Bundle::atPath(dir / test.bundle).string("a"),
              test.read ? std::optional<std::string>("b") : std::nullopt);
    const auto installed = Bundle::installedAt(dir / test.bundle);
    EXPECT_EQ(installed.string("a"), test.read ? std::optional<std::string>("b") : std::nullopt);
    EXPECT_EQ(installed.problem().value_or(""), test.problem);
  }
}

// A binary property list of one dictionary whose keys and values are
// strings of any ASCII characters, NULs included (which the XML form cannot
// carry), stored as UTF-16 as the binary form does for text beyond ASCII.
std::string binaryDictionary(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> objects;
  // The low four bits of the marker hold the count, so this works for fewer than 15 entries.
  // References to all keys follow, then to all values: with 3 entries the bytes are D3, then 1 2 3
  // for the keys and 4 5 6 for the values, object 0 being the dictionary itself.
  std::string dictionary(1, static_cast<char>(0xD0 | entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) dictionary.push_back(static_cast<char>(1 + i));
  for (std::size_t i = 0; i < entries.size(); ++i)
    dictionary.push_back(static_cast<char>(1 + entries.size() + i));
  objects.push_back(dictionary);
  // A string: its length in the marker, or after it from 15 units on.
  const auto string = [](const std::string& text) {
    // "group.a" has 7 units and gets the marker 67. "PlendaWidgetURLScheme" has 21 and gets 6F,
    // then 10 for a one-byte integer, then 15, which is 21 in hex.
    std::string object = text.size() < 15
                             ? std::string(1, static_cast<char>(0x60 | text.size()))
                             : std::string{'\x6F', '\x10', static_cast<char>(text.size())};
    // The units are big-endian, so the zero byte comes before the character.
    for (const char c : text) object += std::string{'\0', c};
    return object;
  };
  // Keys first and values second, in the order that the references in the dictionary count on.
  for (const auto& [key, value] : entries) objects.push_back(string(key));
  for (const auto& [key, value] : entries) objects.push_back(string(value));
  std::string bytes = "bplist00";
  std::string offsets;
  for (const auto& object : objects) {
    // An offset takes one byte, so each object has to start below 256. The three entries used
    // below end at 151, which becomes the place of the offset table.
    offsets.push_back(static_cast<char>(bytes.size()));
    bytes += object;
  }
  const auto tableOffset = bytes.size();
  bytes += offsets;
  // Trailer: offset and reference sizes of one byte, the object count, the
  // top object and the offset table's place, each of eight bytes.
  bytes += std::string(6, '\0') + '\1' + '\1';
  // For three entries the fields are 7 objects, top object 0 and table offset 151. Together with
  // the 8 bytes before them they make the 32 bytes of the trailer.
  for (const std::size_t field : {objects.size(), std::size_t{0}, tableOffset}) {
    bytes += std::string(7, '\0') + static_cast<char>(field);
  }
  return bytes;
}

// Bytes that libplist's own text readers refuse by ending the process are
// read by length, or not at all.
TEST(Bundle, ReadsTextsThatHoldANulWhole) {
  // The key with a NUL sits between two ordinary ones, which shows that it does not keep the entry
  // after it from being read. Texts with a NUL are given their length of 7, as the literal alone
  // would stop at it.
  const auto bundle = Bundle::withInfoPlist(
      "/x.appex", binaryDictionary({{"PlendaWidgetURLScheme", std::string("plen\0da", 7)},
                                    {std::string("Odd\0key", 7), "v"},
                                    {"PlendaWidgetAppGroup", "group.a"}}));
  EXPECT_EQ(bundle.string("PlendaWidgetURLScheme"), std::string("plen\0da", 7));
  EXPECT_EQ(bundle.string("PlendaWidgetAppGroup"), "group.a");
}

// The executable has to lie in Contents/MacOS of a named folder. With nested bundles the innermost
// is meant, here the extension and not the app around it; a path that starts at /Contents has no
// folder left to be the bundle.
TEST(Bundle, FindsTheBundleOfAnExecutable) {
  EXPECT_EQ(bundlePathForExecutable("/a/P.app/Contents/PlugIns/W.appex/Contents/MacOS/W"),
            fs::path("/a/P.app/Contents/PlugIns/W.appex"));
  EXPECT_EQ(bundlePathForExecutable("/usr/bin/tool"), std::nullopt);
  EXPECT_EQ(bundlePathForExecutable("/Contents/MacOS/W"), std::nullopt);
  EXPECT_EQ(bundlePathForExecutable("/x/Contents/Other/W"), std::nullopt);
}

TEST(Bundle, MainCanBeOverriddenForTests) {
  Bundle::setMainOverride(Bundle("/b.appex", {{"k", "v"}}));
  EXPECT_EQ(Bundle::main().string("k"), "v");
  EXPECT_EQ(Bundle::main().bundlePath(), fs::path("/b.appex"));
  // The override holds for the whole process, so it is cleared here; left in place, it would be
  // the main bundle of tests that run later.
  Bundle::setMainOverride(std::nullopt);
  EXPECT_EQ(Bundle::main().string("k"), std::nullopt);
}

}  // namespace
