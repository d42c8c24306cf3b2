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

// A container with the sample ready snapshot, a fake clock at kNow whose
// sleeps only advance it, and a workspace that starts nothing.
class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest() : clock(kNow) {
    context.clock = &clock;
    context.workspace = &workspace;
    container.writeSnapshot(dumpJSON(sampleSnapshot()));
  }

  std::filesystem::path folder(const std::string& name) const { return container.container() / name; }

  ContainerFixture container;
  FakeTaskClock clock;
  FakeWorkspace workspace;
  platform::foundation::TaskContext context;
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
