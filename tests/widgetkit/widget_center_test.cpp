#include "platform/widgetkit/widget_center.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/unix_listener.h"

namespace {

using platform::widgetkit::WidgetCenter;
using plenda::testing::ScopedEnvironment;
using plenda::testing::TemporaryDirectory;
using plenda::testing::UnixListener;

// A reload is fire-and-forget: whatever the service does, the call returns
// at once. It runs on a thread of its own here, so that a call that hangs
// fails the test within the bound instead of holding it up (that thread is
// then left behind; the test process ends with it).
bool returnsWithin(std::chrono::milliseconds bound, std::function<void()> call) {
  auto returned = std::make_shared<std::promise<void>>();
  auto future = returned->get_future();
  std::thread([call = std::move(call), returned] {
    call();
    returned->set_value();
  }).detach();
  return future.wait_for(bound) == std::future_status::ready;
}

constexpr std::chrono::seconds kBound(2);

class WidgetCenterTest : public ::testing::Test {
 protected:
  void SetUp() override { env.set("PLATFORM_WIDGET_CENTER_SOCKET", (dir / "widgets.sock").string()); }
  TemporaryDirectory dir;
  ScopedEnvironment env;
};

TEST_F(WidgetCenterTest, EachReloadIsOneLineOnItsOwnConnection) {
  UnixListener service(dir / "widgets.sock");
  WidgetCenter::shared().reloadAllTimelines();
  WidgetCenter::shared().reloadTimelines("CalendarMonth");
  EXPECT_EQ(service.nextRequest(), "reload-all\n");
  EXPECT_EQ(service.nextRequest(), "reload-kind CalendarMonth\n");
  EXPECT_FALSE(service.hasPendingConnection());
}

TEST_F(WidgetCenterTest, AKindThatIsNotOneWordIsNotSent) {
  UnixListener service(dir / "widgets.sock");
  for (const std::string& kind : {std::string(), std::string("Day Plenda"), std::string("DayPlenda\nreload-all"),
                                 std::string("DayPlenda\r"), std::string("Day\0Plenda", 10)}) {
    WidgetCenter::shared().reloadTimelines(kind);
  }
  EXPECT_FALSE(service.hasPendingConnection());
}

TEST_F(WidgetCenterTest, WithoutAListeningServiceARequestIsDroppedQuietly) {
  // Nothing at the path, a stale socket file nobody listens on, a path that
  // does not fit a socket address, and no configured path at all.
  EXPECT_TRUE(returnsWithin(kBound, [] { WidgetCenter::shared().reloadAllTimelines(); }));

  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto path = (dir / "widgets.sock").string();
  std::memcpy(address.sun_path, path.data(), path.size());
  ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  EXPECT_TRUE(returnsWithin(kBound, [] { WidgetCenter::shared().reloadTimelines("DayPlenda"); }));
  ::close(stale);

  env.set("PLATFORM_WIDGET_CENTER_SOCKET", "/tmp/" + std::string(200, 'x'));
  EXPECT_TRUE(returnsWithin(kBound, [] { WidgetCenter::shared().reloadAllTimelines(); }));
  env.unset("PLATFORM_WIDGET_CENTER_SOCKET");
  env.unset("XDG_RUNTIME_DIR");
  EXPECT_TRUE(returnsWithin(kBound, [] { WidgetCenter::shared().reloadAllTimelines(); }));
}

TEST_F(WidgetCenterTest, AServiceThatCannotTakeTheConnectionDoesNotHoldTheCallerUp) {
  UnixListener service(dir / "widgets.sock", /*backlog=*/0);
  // Fill the backlog with connections the service never accepts.
  std::vector<int> waiting;
  for (int i = 0; i < 8; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, service.path().c_str(), service.path().native().size());
    waiting.push_back(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) break;
  }
  // Returns instead of waiting for room.
  EXPECT_TRUE(returnsWithin(kBound, [] { WidgetCenter::shared().reloadAllTimelines(); }));
  for (const int fd : waiting) ::close(fd);
}

TEST(WidgetCenterSocket, ComesFromItsVariableElseTheRuntimeFolder) {
  ScopedEnvironment env;
  env.set("PLATFORM_WIDGET_CENTER_SOCKET", "/srv/w.sock");
  env.set("XDG_RUNTIME_DIR", "/run/user/1000");
  EXPECT_EQ(WidgetCenter::socketPath(), "/srv/w.sock");
  env.set("PLATFORM_WIDGET_CENTER_SOCKET", "");
  EXPECT_EQ(WidgetCenter::socketPath(), "/run/user/1000/platform/widget-center.sock");
  env.unset("XDG_RUNTIME_DIR");
  EXPECT_FALSE(WidgetCenter::socketPath());
}

}  // namespace
