#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/task_context.h"
#include "tests/support/container_fixture.h"
#include "tests/support/fake_task_clock.h"
#include "tests/support/fake_workspace.h"
#include "tests/support/snapshot_fixture.h"
#include "tests/support/temporary_directory.h"
#include "widgets/channel/widget_command_error.h"

namespace plenda::testing {

// "<dir>/Plenda.app", a host application whose executable does nothing,
// everything in it this user's and writable by no one else, and the
// extension's bundle inside it ("Contents/PlugIns/PlendaWidgets.appex").
inline std::filesystem::path makeHostApplication(const std::filesystem::path& dir) {
  const auto app = dir / "Plenda.app";
  makeFolders(app / "Contents/PlugIns/PlendaWidgets.appex");
  writeExecutable(app / "Contents/MacOS/Plenda", "#!/bin/sh\n");
  return app;
}

// A container with the sample ready snapshot, a fake clock at kNow whose
// sleeps only advance it, a workspace that starts nothing, and an extension
// bundle that lies in a host application the workspace may be asked to open.
class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest()
      : clock(kNow),
        application(makeHostApplication(applications.path())),
        inApplication("group.test.plenda", "plenda", application / "Contents/PlugIns/PlendaWidgets.appex") {
    context.clock = &clock;
    context.workspace = &workspace;
    container.writeSnapshot(dumpJSON(sampleSnapshot()));
  }

  std::filesystem::path folder(const std::string& name) const { return container.container() / name; }

  ContainerFixture container;
  FakeTaskClock clock;
  FakeWorkspace workspace;
  platform::foundation::TaskContext context;
  TemporaryDirectory applications;
  std::filesystem::path application;
  ScopedMainBundle inApplication;
};

// Runs a callable and gives the WidgetCommandError case it throws.
template <class Call>
std::optional<WidgetCommandError::Case> commandErrorOf(Call&& call) {
  try {
    call();
  } catch (const WidgetCommandError& error) {
    return error.errorCase();
  }
  return std::nullopt;
}

}  // namespace plenda::testing
