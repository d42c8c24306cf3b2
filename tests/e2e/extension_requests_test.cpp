#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "platform/foundation/json_value.h"
#include "tests/support/extension_bundle.h"
#include "tests/support/process.h"
#include "tests/support/reply.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/user_database.h"

namespace {

using platform::foundation::JSONValue;
using namespace plenda::testing;

// Each widget's declaration as the widget gallery reads it (Parts 3.101,
// 4.118, 5.103), in bundle order.
TEST(ExtensionRequests, KindsDeclaresTheFourWidgetsInBundleOrderFromARelocatedBundle) {
  const struct {
    std::string kind;
    std::string displayName;
    std::string description;
    JSONValue::Array families;
    std::optional<std::string> configurationIntent;  // none: a static widget
    bool contentMarginsDisabled;
  } declarations[] = {
      {"DayPlenda",
       "列表小组件",
       "选择今天、最近或分类列表，并直接勾选完成。",
       {"small", "medium", "large"},
       "DayPlendaConfigurationIntent",
       true},
      {"CalendarOverview",
       "事件 + 日历",
       " ",
       {"medium", "large"},
       "CalendarOverviewConfigurationIntent",
       true},
      {"CalendarMonth",
       "月视图小组件",
       " ",
       {"medium", "large", "extraLarge"},
       "CalendarConfigurationIntent",
       true},
      {"TomatoFocus",
       "番茄专注",
       "查看倒计时，开始专注或结束当前阶段。",
       {"small", "medium", "large"},
       std::nullopt,
       false},
  };
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path());
  const auto result = runProcess(widgets, {"kinds"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto answer = JSONValue::parse(result.out);
  ASSERT_TRUE(answer);
  const auto* kinds = at(*answer, {"kinds"}).array();
  ASSERT_TRUE(kinds);
  ASSERT_EQ(kinds->size(), std::size(declarations)) << result.out;
  for (std::size_t i = 0; i < kinds->size(); ++i) {
    const auto& declared = declarations[i];
    JSONValue::Object expected{{"kind", declared.kind},
                               {"displayName", declared.displayName},
                               {"description", declared.description},
                               {"families", declared.families},
                               {"contentMarginsDisabled", declared.contentMarginsDisabled}};
    if (declared.configurationIntent)
      expected["configurationIntent"] = *declared.configurationIntent;
    EXPECT_EQ((*kinds)[i], JSONValue(std::move(expected)))
        << declared.kind << " is declared as " << (*kinds)[i].encoded();
  }
}

TEST(ExtensionRequests, MalformedRequestsExitWithUsageErrors) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path());
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {},
           {"bogus"},
           {"kinds", "extra"},
           {"perform"},
           {"perform", "NoSuchIntent", "--parameters", "{}"},
           {"perform", "SetPlendaCompleteIntent", "--parameters",
            R"({"accountKey":"a","actionToken":"t"})"},
           {"tap", "--kind", "DayPlenda", "--family", "small"},
           {"tap", "--kind", "DayPlenda", "--family", "small", "--at", "12"},
           {"tap", "--kind", "DayPlenda", "--family", "small", "--at", "nan,12"},
           {"tap", "--kind", "DayPlenda", "--family", "small", "--at", "1e400,12"},
           {"tap", "--kind", "DayPlenda", "--family", "small", "--at", "1,2", "--out", "x.png"},
           {"tap", "--kind", "DayPlenda", "--family", "extraLarge", "--at", "1,2"},
           {"render", "--kind", "DayPlenda", "--family", "small", "--at", "1,2", "--out",
            "x.png"}}) {
    const auto result = runProcess(widgets, arguments);
    EXPECT_EQ(result.exitCode, 64);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST(ExtensionRequests, TapAnswersWhatThePointRuns) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path());
  // Without a container the focus timer asks to open the host: its link
  // button, and anywhere else the widget's own link; outside it nothing.
  const auto tap = [&](const std::string& point) {
    return runProcess(widgets, {"tap", "snapshot", "--kind", "TomatoFocus", "--family", "small",
                                "--locale", "de_DE", "--redacted", "--at", point});
  };
  for (const auto* point : {"85,140", "85,85"}) {
    const auto result = tap(point);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "{\"link\":\"plenda://widget/tomato\"}\n") << point;
  }
  EXPECT_EQ(tap("171,85").out, "{}\n");
}

// Cairo, Pango and what they bring load only into a process that draws: the
// executable does not link them, render and tap open the bundle's drawing
// module, and a bundle without it still answers everything else.
TEST(ExtensionRequests, OnlyDrawingLoadsTheDrawingLibraries) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path());
  // What the executable loads as it starts, as glibc's loader lists it.
  const auto startup = runProcess(widgets, {"kinds"}, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
  ASSERT_EQ(startup.exitCode, 0) << startup.err;
  ASSERT_NE(startup.out.find("libc.so"), std::string::npos) << startup.out;
  for (const auto* library : {"cairo", "pango", "harfbuzz", "fontconfig", "freetype", "gobject",
                              "glib", "X11", "xcb", "pixman", "png", "crypto"}) {
    EXPECT_EQ(startup.out.find(library), std::string::npos) << library << " in\n" << startup.out;
  }

  std::filesystem::remove_all(widgets.parent_path().parent_path() / "Frameworks");
  EXPECT_EQ(
      runProcess(widgets, {"timeline", "--kind", "TomatoFocus", "--family", "small"}).exitCode, 0);
  EXPECT_EQ(runProcess(widgets, {"kinds"}).exitCode, 0);
  const auto render = runProcess(widgets, {"render", "--kind", "TomatoFocus", "--family", "small",
                                           "--out", (dir / "focus.png").string()});
  EXPECT_EQ(render.exitCode, 1);
  EXPECT_TRUE(render.err.starts_with("render: the drawing module cannot be opened: "))
      << render.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "focus.png"));

  // One the loader cannot take is told by its own path, not the descriptor's
  // it was loaded through.
  const auto module = widgets.parent_path().parent_path() / "Frameworks" / "PlatformDrawing.so";
  plenda::testing::writeFile(module, "no library");
  const auto unloadable = runProcess(widgets, {"render", "--kind", "TomatoFocus", "--family",
                                               "small", "--out", (dir / "focus.png").string()});
  EXPECT_EQ(unloadable.exitCode, 1);
  EXPECT_TRUE(unloadable.err.starts_with("render: the drawing module cannot be opened: " +
                                         module.string() + ": "))
      << unloadable.err;
}

TEST(ExtensionRequests, ABundleThatNamesNoEntryDoesNotStart) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path(), extensionInfoPlist("group.a", "plenda", /*withEntry=*/false));
  const auto result = runProcess(widgets, {"kinds"});
  EXPECT_EQ(result.exitCode, 70);
  EXPECT_TRUE(result.out.empty());
}

// An answer that cannot leave the process (standard output full or closed) is
// a failure, told on one line of standard error, never a success.
TEST(ExtensionRequests, AnAnswerThatCannotBeWrittenOutIsAFailure) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path());
  for (const auto& output : {StandardOutput::into("/dev/full"), StandardOutput::closed()}) {
    const auto result = runProcess(widgets, {"kinds"}, {}, output);
    EXPECT_EQ(result.exitCode, 74) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

// What the extension reads and loads of its own bundle is judged as the
// widget service judges a bundle, and read or loaded from what was judged:
// a drawing module that another user could change is never loaded, and an
// Info.plist that is no regular file is refused at once, in one line.
TEST(ExtensionRequests, ReadsAndLoadsNothingOfItsBundleItCannotShowSound) {
  TemporaryDirectory dir;
  const auto widgets = installExtension(dir.path());
  const auto contents = widgets.parent_path().parent_path();
  const auto frameworks = contents / "Frameworks";
  const auto module = frameworks / "PlatformDrawing.so";
  const auto render = [&] {
    return runProcess(widgets, {"render", "--kind", "TomatoFocus", "--family", "small", "--out",
                                (dir / "focus.png").string()});
  };
  const auto refused = [&](const std::string& why) {
    SCOPED_TRACE(why);
    const auto result = render();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "render: the drawing module cannot be opened: the file " +
                              module.string() + why + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "focus.png"));
  };
  const std::string way =
      "; every folder and link on its way must be root's or this user's, and no folder on it "
      "writable by others unless sticky";
  // Its folder, another user's or writable by others.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(frameworks.c_str(), 65534, 65534), 0);
    refused(" is reached through " + frameworks.string() +
            ", which belongs to another user (uid 65534)" + way);
    ASSERT_EQ(::chown(frameworks.c_str(), 0, 0), 0);
  }
  std::filesystem::permissions(frameworks, std::filesystem::perms(0757));
  refused(" is reached through " + frameworks.string() +
          ", which is writable by others (mode 0757) and is not sticky" + way);
  std::filesystem::permissions(frameworks, std::filesystem::perms(0755));
  // The module itself, writable by a group the user shares.
  if (giveSharedGroup(module)) {
    std::filesystem::permissions(module, std::filesystem::perms(0775));
    refused(" is writable by its group (mode 0775); it must be root's or this user's and "
            "writable by no one else");
    std::filesystem::permissions(module, std::filesystem::perms(0755));
  }
  const auto drawn = render();
  EXPECT_EQ(drawn.exitCode, 0) << drawn.err;

  // A FIFO for the Info.plist, which nothing ever writes to.
  const auto plist = contents / "Info.plist";
  std::filesystem::remove(plist);
  ASSERT_EQ(::mkfifo(plist.c_str(), 0644), 0);
  RunningProcess kinds(widgets, {"kinds"});
  ASSERT_TRUE(waitUntil([&] { return kinds.hasEnded(); })) << "the extension waits on the FIFO";
  const auto result = kinds.wait();
  EXPECT_EQ(result.exitCode, 70);
  EXPECT_EQ(result.err, "the bundle's file " + plist.string() + " is not a regular file\n");
  EXPECT_EQ(result.out, "");
}

}  // namespace
