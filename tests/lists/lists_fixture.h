#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/task_context.h"
#include "tests/support/container_fixture.h"
#include "tests/support/fake_task_clock.h"
#include "tests/support/snapshot_fixture.h"
#include "tests/support/temporary_directory.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/core/widget_snapshot.h"

namespace plenda::testing {

// A container in Asia/Shanghai with the clock (both PLATFORM_NOW and a fake
// task clock whose sleeps only advance it) at kNow.
class ListsTest : public ::testing::Test {
 protected:
  ListsTest() : clock(kNow) {
    context.clock = &clock;
    char now[32];
    std::snprintf(now, sizeof now, "%.3f", kNow);
    container.environment().set("PLATFORM_NOW", now);
  }

  void write(const JSONValue& snapshot) const { container.writeSnapshot(dumpJSON(snapshot)); }

  ContainerFixture container;
  FakeTaskClock clock;
  platform::foundation::TaskContext context;
};

inline WidgetSnapshot decodeSnapshot(const JSONValue& json) {
  auto snapshot = decodeWidgetSnapshot(dumpJSON(json));
  if (!snapshot) throw std::logic_error("fixture does not decode");
  return *snapshot;
}

// A list option of the snapshot's "listOptions".
inline JSONValue option(const std::string& id, const std::string& title, const std::string& kind) {
  return JSONValue::Object{{"id", id}, {"title", title}, {"kind", kind}};
}

}  // namespace plenda::testing
