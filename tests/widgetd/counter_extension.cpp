// A small widget extension for the widget service's tests, answering through
// the real bundle code: one widget, "Counter", that shows a count kept in its
// App Group container, with a button that adds to it (an action intent) and
// a link. So drawing, taps and intents go the whole way without the Plenda
// widgets.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/foundation/app_group.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/json_value.h"
#include "platform/intents/action_intent.h"
#include "platform/ui/color.h"
#include "platform/ui/controls.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/widgetkit/widget_bundle.h"
#include "platform/widgetkit/widget_configuration.h"

namespace {

namespace ui = platform::ui;
using platform::foundation::JSONValue;

// The container is looked up on each call, and a missing one throws, so a read or a write never
// falls back to some other place.
std::filesystem::path countFile() {
  const auto container = platform::foundation::containerURL("group.test.counter");
  if (!container) throw std::runtime_error("no App Group container group.test.counter");
  return *container / "count";
}

// A missing or empty file leaves the count at 0, so a fresh container needs no setup before the
// first draw.
std::int64_t readCount() {
  std::int64_t count = 0;
  std::ifstream(countFile()) >> count;
  return count;
}

struct CountEntry {
  double date = 0;
  std::int64_t count = 0;
};

// Only the count is written; the entry's date is left out of this JSON.
JSONValue timelineEntryJSON(const CountEntry& entry) {
  return JSONValue::Object{{"count", entry.count}};
}

struct CountProvider {
  using Entry = CountEntry;
  // Touches no file, so it works without a container, unlike the snapshot and the timeline.
  CountEntry placeholder(const platform::widgetkit::TimelineProviderContext&) const {
    return {0, 0};
  }
  void getSnapshot(const platform::widgetkit::TimelineProviderContext&,
                   const std::function<void(CountEntry)>& completion) const {
    completion({platform::foundation::now(), readCount()});
  }
  // One entry dated now and no reload of its own: a count changed in the file shows only once
  // something else asks for a new timeline.
  void getTimeline(
      const platform::widgetkit::TimelineProviderContext&,
      const std::function<void(platform::widgetkit::Timeline<CountEntry>)>& completion) const {
    completion({{{platform::foundation::now(), readCount()}},
                platform::widgetkit::TimelineReloadPolicy::never()});
  }
};

struct AddIntent {
  static constexpr std::string_view name = "AddIntent";
  static constexpr std::string_view title = "加";
  static constexpr bool isDiscoverable = false;
  static constexpr bool openAppWhenRun = false;
  platform::intents::IntentParameter<std::int64_t> by{"by", "加多少"};

  // Self is deduced, so a const or a mutable intent both work; the tie holds references, so a
  // value set through it lands in `by` itself.
  template <class Self>
  static auto parameters(Self& self) {
    return std::tie(self.by);
  }
  platform::intents::IntentResult perform(const platform::foundation::TaskContext&) const {
    // The read must come before the stream below, since opening that empties the file. With 5
    // stored and `by` unset, 6 is written.
    const auto count = readCount() + by.value().value_or(1);
    // The temporary stream closes at the end of this statement, so the new count is written out
    // before the result is returned.
    std::ofstream(countFile()) << count;
    return {};
  }
};

ui::View block() {
  return ui::View(ui::Color::black()).frame(ui::FixedFrame{.width = 100, .height = 20});
}

// The count, the button under it and the link under that, top-leading.
ui::View counterView(const CountEntry& entry) {
  const auto count = std::to_string(entry.count);
  // With no spacing, the rows are 20 high each from the top-left corner: text at 0 to 20, button
  // at 20 to 40, link at 40 to 60, all 100 wide. A tap at 10,30 therefore falls on the button.
  // Changing a height or the alignment moves these targets. The button's intent name must match
  // AddIntent::name, and its key "by" the parameter's.
  return ui::VStack(ui::HorizontalAlignment::leading, 0,
                    {ui::View(ui::Text("count " + count))
                         .frame(ui::FixedFrame{.width = 100, .height = 20}),
                     ui::Button({"AddIntent", JSONValue::Object{{"by", 1}}}, block()),
                     ui::Link("counter://opened?count=" + count, block())})
      .frame(ui::FixedFrame{.width = 138, .height = 138, .alignment = ui::Alignment::topLeading()});
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<platform::widgetkit::WidgetDeclaration> widgets{
      platform::widgetkit::StaticConfiguration("Counter", CountProvider{}, counterView)
          .supportedFamilies({platform::widgetkit::WidgetFamily::systemSmall})};
  // The program's own name is dropped; run gets only what follows it.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = platform::widgetkit::WidgetBundle::run(
      widgets, {platform::intents::ActionIntentType::of<AddIntent>()}, arguments, std::cout,
      std::cerr, platform::foundation::TaskContext{});
  std::cout.flush();
  return status;
}
