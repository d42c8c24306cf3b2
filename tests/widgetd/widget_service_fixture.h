#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/file_descriptor.h"
#include "platform/foundation/json_value.h"
#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace plenda::testing {

// A widgetd process with a state folder, reload socket and App Group root
// of its own, driven through its command line as a person would.
class WidgetServiceFixture : public ::testing::Test {
 protected:
  WidgetServiceFixture();
  ~WidgetServiceFixture() override;

  // Variables every process of the test runs with (PLATFORM_NOW unset: the
  // service follows the real clock, with timelines of short entries).
  virtual std::map<std::string, std::string> environment() const;

  // Starts `widgetd run ARGUMENTS` and waits until it answers; with
  // `descriptors`, the service may open no more than that many (a limit of
  // its own, soft and hard, as a system may set).
  void startService(const std::vector<std::string>& arguments,
                    std::optional<int> descriptors = std::nullopt);
  // SIGTERM, then its exit status and what it logged.
  ProcessResult stopService();

  ProcessResult widgetd(const std::vector<std::string>& arguments) const;
  // A command that must succeed, its answer parsed.
  platform::foundation::JSONValue answer(const std::vector<std::string>& arguments) const;
  // The widget as `widgetd list` shows it (null when it is not there).
  platform::foundation::JSONValue listed(const std::string& id) const;
  // Sends text to the reload socket on one connection, as a host's bridge does.
  void sendReload(const std::string& text) const;
  // A connection of its own to one of the service's sockets, as any program
  // of the user could open (not open when it cannot connect).
  static platform::foundation::FileDescriptor connectTo(const std::filesystem::path& socket);
  // Sends bytes to the control socket on a connection of its own, closing
  // its sending side after them when `thenClose`, and reads what comes back
  // until the service closes the connection.
  std::string sendControl(std::string_view bytes, bool thenClose = false) const;
  // Asks for the status on a connection of its own: whether an answer came
  // within `bound` (a client that waited for ever would hold the test up on
  // a service that hangs). `heard` gets what came, or why nothing did.
  bool answersStatusWithin(std::chrono::seconds bound, std::string* heard = nullptr) const;
  // Asks for the status on a connection of its own and expects the answer,
  // a success, within `bound`.
  void expectStatusWithin(std::chrono::seconds bound) const;

  std::filesystem::path pictures() const { return state / "pictures"; }
  // Writes the desktop file that the next start loads (in the state folder,
  // made as the service makes it): `count` widgets of an extension that is
  // not installed, so that none is drawn, each with a configuration holding
  // `configurationBytes` characters of notes. Returns the file's size.
  std::uintmax_t writeDesktopOf(int count, std::size_t configurationBytes) const;

  TemporaryDirectory dir;
  std::filesystem::path state;
  std::filesystem::path reloadSocket;
  std::filesystem::path groups;
  std::unique_ptr<RunningProcess> service;
};

// The service with the stub extension (tests/widgetd/stub_extension.js): the
// stub's script and the log of its requests, and the log of its host
// application, in the test's folder.
class StubServiceFixture : public WidgetServiceFixture {
 protected:
  std::map<std::string, std::string> environment() const override;

  // What the stub answers from now on; every request is noted in its log.
  // The service may start the stub at any moment, and the stub reads the
  // script as it starts: it is replaced whole.
  void setScript(platform::foundation::JSONValue::Object script) const;
  // The requests the stub noted, in order: one per whole line of its log
  // (null for a line that is no JSON).
  std::vector<platform::foundation::JSONValue> requests() const;

  std::filesystem::path scriptFile = dir / "script.json";
  std::filesystem::path requestLog = dir / "requests.log";
};

// The stub extension (tests/widgetd/stub_extension.js) inside
// "<dir>/Stub.app/Contents/PlugIns/Stub.appex", with a host application that
// appends its arguments to STUB_HOST_LOG. Returns the extension's folder.
std::filesystem::path installStubExtension(const std::filesystem::path& dir,
                                           const std::string& identifier = "test.stub",
                                           const std::string& name = "Stub");

// The counter extension (tests/widgetd/counter_extension.cpp, built on the
// bundle code, with the drawing module) inside
// "<dir>/Counter.app/Contents/PlugIns/Counter.appex", with a host application
// that appends its arguments to COUNTER_HOST_LOG. It shows the count kept in
// its App Group container (group.test.counter). Returns the extension's
// folder. Only for the targets that build the counter.
std::filesystem::path installCounterExtension(const std::filesystem::path& dir);

// A connection to the socket that never holds the test up: none (not open)
// when the socket has no room for it by the deadline.
platform::foundation::FileDescriptor connectBy(const std::filesystem::path& socket,
                                               std::chrono::steady_clock::time_point deadline);
// What comes on the connection until the service closes it or the deadline
// passes.
std::string readUntilClosed(int fd, std::chrono::steady_clock::time_point deadline);
// Whether all of `bytes` went out on the connection at once.
bool sendWhole(int fd, std::string_view bytes);
// The text up to its first line break.
std::string firstLine(const std::string& text);

}  // namespace plenda::testing
