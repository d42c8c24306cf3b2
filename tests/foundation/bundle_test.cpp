#include "platform/foundation/bundle.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>

#include "tests/support/temporary_directory.h"

namespace {

using platform::foundation::Bundle;
using platform::foundation::bundlePathForExecutable;
using plenda::testing::TemporaryDirectory;
using plenda::testing::writeFile;
namespace fs = std::filesystem;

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
  writeFile(dir / "X.appex/Contents/Info.plist", std::string(bytes, length));
  std::free(bytes);
  plist_free(root);
  EXPECT_EQ(Bundle::atPath(dir / "X.appex").string("PlendaWidgetURLScheme"), "plenda");
}

TEST(Bundle, MissingOrBrokenInfoPlistGivesAnEmptyDictionary) {
  TemporaryDirectory dir;
  EXPECT_EQ(Bundle::atPath(dir / "None.appex").string("PlendaWidgetAppGroup"), std::nullopt);
  writeFile(dir / "Bad.appex/Contents/Info.plist", "<plist><dict><key>a</key>");
  EXPECT_EQ(Bundle::atPath(dir / "Bad.appex").string("a"), std::nullopt);
  writeFile(dir / "Array.appex/Contents/Info.plist", "<plist><array><string>a</string></array></plist>");
  EXPECT_EQ(Bundle::atPath(dir / "Array.appex").string("a"), std::nullopt);
}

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
  Bundle::setMainOverride(std::nullopt);
  EXPECT_EQ(Bundle::main().string("k"), std::nullopt);
}

}  // namespace
