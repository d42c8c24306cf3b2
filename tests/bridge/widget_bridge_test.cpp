/*
 * Calls the bridge's functions directly in the test process and checks their results, their error
 * texts and the requests they send. The fixture points the App Group root and the widget service's
 * socket into a temporary directory, where a listener, in the tests that create one, receives the
 * reload requests. Error slots mostly start out with a stale pointer, so a call that forgets to
 * write its slot is noticed, and returned strings go back through the bridge's own release
 * function. Reloads are tried both from the main thread, where the request is made during the
 * call, and from another thread, where it waits for the main queue.
 */
#include "bridge/widget_bridge.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "app/plenda_widgets.h"
#include "platform/foundation/main_queue.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/unix_listener.h"
#include "tests/support/user_database.h"

namespace {

using namespace plenda;
using plenda::testing::makeFolders;
using plenda::testing::ScopedEnvironment;
using plenda::testing::ScopedUserDatabase;
using plenda::testing::TemporaryDirectory;
using plenda::testing::UnixListener;
using plenda::testing::writeFile;
namespace fs = std::filesystem;

// The expected texts are spelled out here rather than shared with the bridge, so a change of
// wording there fails these tests.
constexpr const char* kIdentifierRequired = "An App Group identifier is required.";
constexpr const char* kContainerUnavailable =
    "The App Group container is unavailable. Check the host application's signed App Groups entitlement.";
constexpr const char* kKindRequired = "A supported native widget kind is required.";

// A pointer the bridge must overwrite before anything else.
char* const kStale = reinterpret_cast<char*>(0x1);

// Takes a string handed out by the bridge, releasing it through the bridge.
std::string take(char* text) {
  // Copied before the release, as the pointer is invalid afterwards. Null becomes "<null>" because
  // building a std::string from a null pointer is undefined; a missing text then shows up as an
  // ordinary mismatch.
  std::string copy = text == nullptr ? "<null>" : text;
  plendaWidgetFreeString(text);
  return copy;
}

class BridgeTest : public ::testing::Test {
 protected:
  // Only the socket's path is set here. Nothing listens on it until a test creates a UnixListener.
  void SetUp() override {
    env.set("PLATFORM_APP_GROUPS_DIR", (dir / "groups").string());
    env.set("PLATFORM_WIDGET_CENTER_SOCKET", (dir / "widgets.sock").string());
    makeFolders(dir / "groups" / "group.app.plenda");
  }
  TemporaryDirectory dir;
  // Declared after dir, so it is destroyed before the directory that its variables point into.
  ScopedEnvironment env;
};

// The number is written out instead of using the header's constant, so raising the version has to
// be a deliberate change here too.
TEST_F(BridgeTest, ReportsItsInterfaceVersion) { EXPECT_EQ(plendaWidgetBridgeABIVersion(), 2); }

TEST_F(BridgeTest, ContainerPathOfAKnownGroup) {
  char* error = kStale;
  char* path = plendaWidgetContainerPath("group.app.plenda", &error);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(take(path), (dir / "groups" / "group.app.plenda").string());
  // The error slot is optional: passing null must not change the result.
  EXPECT_EQ(take(plendaWidgetContainerPath("group.app.plenda", nullptr)), (dir / "groups" / "group.app.plenda").string());
}

TEST_F(BridgeTest, ContainerPathRefusalsCarryTheirTexts) {
  // In a container's place, what is no folder is no container.
  writeFile(dir / "groups" / "group.file", "x");
  // The relative target resolves beside the link, to the real container, so the refusal is due to
  // its being a link and not to a dangling one.
  fs::create_directory_symlink("group.app.plenda", dir / "groups" / "group.link");
  struct Case {
    const char* identifier;
    const char* text;
  };
  // The first five are no usable identifiers at all; the rest are well-formed text that names no
  // container. "../groups/group.app.plenda" and "group.app.plenda/" would reach the existing
  // container if simply joined to the root, and must still be refused.
  const Case cases[] = {
      {nullptr, kIdentifierRequired},
      {"", kIdentifierRequired},
      {"group.\xff", kIdentifierRequired},        // not UTF-8
      {"group.\xc0\xae", kIdentifierRequired},    // overlong "."
      {"group.\xed\xa0\x80", kIdentifierRequired},  // surrogate
      {"group.missing", kContainerUnavailable},
      {"group.file", kContainerUnavailable},
      {"group.link", kContainerUnavailable},
      {".", kContainerUnavailable},
      {"..", kContainerUnavailable},
      {"../groups/group.app.plenda", kContainerUnavailable},
      {"group.app.plenda/", kContainerUnavailable},
      {"gr\xc3\xbcn", kContainerUnavailable},  // valid UTF-8, but no container can have that name
  };
  for (const auto& c : cases) {
    const std::string label = c.identifier == nullptr ? "NULL" : c.identifier;
    // Set afresh for each case, so a pointer left from the case before cannot pass for this one's
    // text.
    char* error = kStale;
    EXPECT_EQ(plendaWidgetContainerPath(c.identifier, &error), nullptr) << label;
    EXPECT_EQ(take(error), c.text) << label;
    EXPECT_EQ(plendaWidgetContainerPath(c.identifier, nullptr), nullptr) << label;
  }
  // Nor is there any in an App Group root that is a file.
  env.set("PLATFORM_APP_GROUPS_DIR", (dir / "groups" / "group.file").string());
  char* error = kStale;
  EXPECT_EQ(plendaWidgetContainerPath("group.app.plenda", &error), nullptr);
  EXPECT_EQ(take(error), kContainerUnavailable);
}

// A container, or an App Group root, that another user could change is
// refused with the one line naming the folder and why, as the widget service
// and the extension refuse it.
TEST_F(BridgeTest, RefusesAContainerWhoseWayAnotherUserCanChange) {
  const ScopedUserDatabase users;  // no group is anyone's own: its members are others
  const auto groups = dir / "groups";
  const auto container = groups / "group.app.plenda";
  struct Case {
    fs::path folder;
    fs::perms mode;
    std::string refusal;
  };
  // Each case opens one folder and leaves the other alone, so the text must name the right one.
  // Mode 0777 is reported as "its group and others", 0770 as "its group" only.
  const Case cases[] = {
      {groups, fs::perms(0777),
       "the App Group folder " + groups.string() +
           " is writable by its group and others (mode 0777); it must be this user's and writable "
           "by no one else"},
      {container, fs::perms(0770),
       "the App Group container " + container.string() +
           " is writable by its group (mode 0770); it must be this user's and writable by no one "
           "else"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    fs::permissions(c.folder, c.mode);
    char* error = kStale;
    EXPECT_EQ(plendaWidgetContainerPath("group.app.plenda", &error), nullptr);
    EXPECT_EQ(take(error), c.refusal);
    // Closes the folder again; otherwise the root would still be at 0777 when the container's case
    // runs, and two folders would be open at once.
    fs::permissions(c.folder, fs::perms(0755));
  }
  fs::create_directories(dir / "open/groups/group.app.plenda");
  // Now the open folder is a parent of the App Group root, so looking at the root and the
  // container alone would not find it. The mode is set after creation because the umask limits
  // what create_directories gives.
  fs::permissions(dir / "open", fs::perms(0777));
  env.set("PLATFORM_APP_GROUPS_DIR", (dir / "open/groups").string());
  char* error = kStale;
  EXPECT_EQ(plendaWidgetContainerPath("group.app.plenda", &error), nullptr);
  EXPECT_EQ(take(error), "the App Group folder " + (dir / "open/groups").string() + " is reached through " +
                             (dir / "open").string() +
                             ", which is writable by its group and others (mode 0777) and is not sticky; every "
                             "folder and link on its way must be root's or this user's, and no folder on it "
                             "writable by others unless sticky");
}

TEST_F(BridgeTest, RefusesAContainerInAnotherUsersAppGroupRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  // Only the root changes hands; the container inside keeps its owner. The "not 0" in the expected
  // text is the effective uid, which the skip above has made certain.
  ASSERT_EQ(::chown((dir / "groups").c_str(), 65534, 65534), 0);
  char* error = kStale;
  EXPECT_EQ(plendaWidgetContainerPath("group.app.plenda", &error), nullptr);
  EXPECT_EQ(take(error), "the App Group folder " + (dir / "groups").string() +
                             " belongs to another user (uid 65534, not 0); it must be this user's and "
                             "writable by no one else");
}

TEST_F(BridgeTest, ReloadKindAcceptsExactlyTheFourKinds) {
  // Must be listening before the first reload, since the main-thread calls connect at once.
  UnixListener service(dir / "widgets.sock");
  for (const auto kind : kWidgetBridgeKinds) {
    char* error = kStale;
    // The std::string supplies the terminating null that a C string needs, and it lives until the
    // call has returned.
    EXPECT_EQ(plendaWidgetReloadKind(std::string(kind).c_str(), &error), 1) << kind;
    EXPECT_EQ(error, nullptr);
    // Called on the main thread: the request is made before the call returns.
    EXPECT_TRUE(service.hasPendingConnection());
    // Taking the request empties the queue, so each round, and the final check that nothing is
    // pending, starts from none.
    EXPECT_EQ(service.nextRequest(), "reload-kind " + std::string(kind) + "\n");
  }
  // Near misses in case, surrounding spaces, length and encoding show that the match is exact. The
  // cast gives all elements the type const char*, without which the list's type could not be
  // deduced.
  for (const char* kind : {static_cast<const char*>(nullptr), "", "dayplenda", "DAYPLENDA", "DayPlenda ", " DayPlenda",
                           "DayPlendaX", "Day", "DayPlenda\xff"}) {
    const std::string label = kind == nullptr ? "NULL" : kind;
    char* error = kStale;
    EXPECT_EQ(plendaWidgetReloadKind(kind, &error), 0) << label;
    EXPECT_EQ(take(error), kKindRequired) << label;
    EXPECT_EQ(plendaWidgetReloadKind(kind, nullptr), 0) << label;
  }
  // Covers all the refused calls above, with and without an error slot: none of them may have
  // reached the service.
  EXPECT_FALSE(service.hasPendingConnection());
}

TEST_F(BridgeTest, ReloadTimelinesAlwaysSucceeds) {
  UnixListener service(dir / "widgets.sock");
  char* error = kStale;
  EXPECT_EQ(plendaWidgetReloadTimelines(&error), 1);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(plendaWidgetReloadTimelines(nullptr), 1);
  // Two calls must give two requests; they are not merged into one.
  EXPECT_EQ(service.nextRequest(), "reload-all\n");
  EXPECT_EQ(service.nextRequest(), "reload-all\n");
  // Nobody listening is no failure either.
  env.set("PLATFORM_WIDGET_CENTER_SOCKET", (dir / "nobody.sock").string());
  EXPECT_EQ(plendaWidgetReloadTimelines(nullptr), 1);
}

TEST_F(BridgeTest, AReloadFromAnotherThreadIsPostedAndNotWaitedFor) {
  UnixListener service(dir / "widgets.sock");
  // Hold the main queue so that nothing posted to it can run yet.
  std::promise<void> gate;
  // A shared future can be copied into the closure, so the queued task does not refer to this
  // function's locals.
  auto opened = gate.get_future().share();
  // If the queue did not take this task, nothing would hold back the reloads and the check before
  // the gate opens would mean nothing.
  ASSERT_TRUE(platform::foundation::MainQueue::async([opened] { opened.wait(); }));

  std::int32_t all = 0;
  std::int32_t one = 0;
  std::thread caller([&] {
    all = plendaWidgetReloadTimelines(nullptr);
    // The caller's string is gone before the request is made.
    char* kind = strdup("TomatoFocus");
    one = plendaWidgetReloadKind(kind, nullptr);
    std::free(kind);
  });
  // Returns while the gate is still shut, so a reload that waited for the main queue would hang
  // here. The join also makes it safe to read all and one without a lock.
  caller.join();
  EXPECT_EQ(all, 1);
  EXPECT_EQ(one, 1);
  EXPECT_FALSE(service.hasPendingConnection()) << "the request was made before the call returned";

  gate.set_value();
  // The requests must arrive in the order of the calls, although both were waiting when the gate
  // opened.
  EXPECT_EQ(service.nextRequest(), "reload-all\n");
  EXPECT_EQ(service.nextRequest(), "reload-kind TomatoFocus\n");
}

TEST(BridgeKinds, AreTheExtensionKindsInBundleOrder) {
  const auto widgets = PlendaWidgets::body();
  // Must stop the test on a mismatch, since the loop uses one index for both lists. Comparing by
  // position makes the same kinds in another order fail.
  ASSERT_EQ(widgets.size(), kWidgetBridgeKinds.size());
  for (std::size_t i = 0; i < widgets.size(); ++i) EXPECT_EQ(widgets[i].kind, kWidgetBridgeKinds[i]);
}

}  // namespace
