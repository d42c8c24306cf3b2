/*
 * Follows a calendar widget from its configuration to the timeline it is given. The family and the
 * configured mode decide what is shown, the provider adopts that mode into a position file for the
 * view, account and family, and the entries carry the position for their own dates. Dates and
 * reload times are tested through timelineFrom() with a snapshot and a start time passed in. The
 * GridProvider tests run the whole path against a folder and a fake clock, including held locks,
 * previews and unusable input, where an answer is still due but no position may be written.
 */
#include "widgets/grid/unified_calendar_provider.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/plenda_widgets.h"
#include "platform/intents/configuration_intent.h"
#include "tests/grid/grid_fixture.h"
#include "tests/support/process.h"
#include "widgets/grid/calendar_configuration_intent.h"
#include "widgets/grid/calendar_month_widget.h"
#include "widgets/grid/calendar_week_configuration_intent.h"

namespace {

using namespace plenda;
using namespace plenda::testing;
using platform::foundation::Calendar;
using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;
using platform::widgetkit::TimelineReloadPolicy;
using platform::widgetkit::WidgetFamily;
using Store = CalendarGridPositionStore;
using Mode = CalendarGridMode;
namespace fs = std::filesystem;

constexpr double kHour = 3600;

// Reduces a timeline to its entry dates in order, so a failure prints the times themselves.
std::vector<double> datesOf(const Timeline<CalendarGridEntry>& timeline) {
  std::vector<double> dates;
  for (const auto& entry : timeline.entries) dates.push_back(entry.date);
  return dates;
}

// A configuration for the fixture's view. Assigning kView replaces the fresh identity of a new
// configuration, so repeated requests in a test reach the same position file. An empty mode or
// button setting is passed on as empty, to exercise the provider's defaults.
CalendarConfigurationIntent configured(std::optional<CalendarWidgetMode> mode,
                                       std::optional<bool> showAddButton = std::nullopt) {
  CalendarConfigurationIntent configuration;
  configuration.view = CalendarViewEntity{kView};
  configuration.mode = mode;
  configuration.showAddButton = showAddButton;
  return configuration;
}

// Each new configuration gets a view identity of its own: a fresh
// lower-case UUID.
template <class Intent>
void expectFreshViewIdentities() {
  const Intent first;
  const Intent second;
  // Both views are asserted because the lines below dereference them.
  ASSERT_TRUE(first.view && second.view);
  EXPECT_TRUE(CalendarViewEntity::isValidID(first.view->id));
  // Lowering the id must leave it unchanged, which proves that it is in lower case already.
  EXPECT_EQ(first.view->id, lowercasedViewID(first.view->id));
  EXPECT_NE(first.view->id, second.view->id);
}

TEST(CalendarConfiguration, ANewWidgetAndItsEditor) {
  expectFreshViewIdentities<CalendarConfigurationIntent>();
  const CalendarConfigurationIntent first;
  EXPECT_EQ(first.mode, CalendarWidgetMode::month);
  EXPECT_EQ(first.showAddButton, true);

  // The medium family shows a week whatever the mode says, so its editor offers just the button
  // setting. The larger families put the mode into the summary and list the button beneath it.
  EXPECT_EQ(first.parameterSummary(WidgetFamily::systemMedium),
            (platform::intents::ParameterSummary{"${showAddButton}", {}}));
  for (const auto family : {WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge}) {
    EXPECT_EQ(first.parameterSummary(family),
              (platform::intents::ParameterSummary{"${mode}", {"showAddButton"}}));
  }

  const auto descriptor =
      platform::intents::describeConfigurationIntent<CalendarConfigurationIntent>();
  EXPECT_EQ(descriptor.title, "日历设置");
  // The whole parameter list is compared as one string with sorted keys, so a changed title,
  // default, value or order of parameters shows up here.
  EXPECT_EQ(
      dumpJSON(descriptor.parameters),
      "[{\"name\":\"view\",\"query\":\"CalendarViewQuery\",\"title\":\"日历视图\",\"type\":"
      "\"entity\","
      "\"typeDisplayName\":\"日历视图\"},"
      "{\"default\":\"month\",\"name\":\"mode\",\"title\":\"显示视图\",\"type\":\"enum\","
      "\"typeDisplayName\":\"日历视图\",\"values\":[{\"title\":\"月视图\",\"value\":\"month\"},"
      "{\"title\":\"单周\",\"value\":\"week\"},{\"title\":\"双周\",\"value\":\"fortnight\"}]},"
      "{\"default\":true,\"name\":\"showAddButton\",\"title\":\"显示添加按钮\",\"type\":\"bool\"}"
      "]");

  using platform::intents::fromRawValue;
  // Raw values match exactly, without folding case or trimming, as with the grid's own modes.
  EXPECT_EQ(fromRawValue<CalendarWidgetMode>("fortnight"), CalendarWidgetMode::fortnight);
  EXPECT_FALSE(fromRawValue<CalendarWidgetMode>("Month"));
  EXPECT_FALSE(fromRawValue<CalendarWidgetMode>("week "));
  // The configuration has a mode enum apart from the grid's, and gridMode() maps one to the other.
  EXPECT_EQ(gridMode(CalendarWidgetMode::week), Mode::week);
}

TEST(CalendarConfiguration, TheWeekConfigurationNoWidgetUses) {
  expectFreshViewIdentities<CalendarWeekConfigurationIntent>();
  const CalendarWeekConfigurationIntent first;
  EXPECT_EQ(first.span, CalendarWeekSpan::single);
  EXPECT_EQ(first.parameterSummary(), (platform::intents::ParameterSummary{"${span}", {"view"}}));

  const auto descriptor =
      platform::intents::describeConfigurationIntent<CalendarWeekConfigurationIntent>();
  EXPECT_EQ(descriptor.name, "CalendarWeekConfigurationIntent");
  EXPECT_EQ(descriptor.title, "周视图设置");
  EXPECT_EQ(
      dumpJSON(descriptor.parameters),
      "[{\"name\":\"view\",\"query\":\"CalendarViewQuery\",\"title\":\"日历视图\","
      "\"type\":\"entity\",\"typeDisplayName\":\"日历视图\"},"
      "{\"default\":\"single\",\"name\":\"span\",\"title\":\"显示范围\",\"type\":\"enum\","
      "\"typeDisplayName\":\"显示范围\",\"values\":[{\"title\":\"单周\",\"value\":\"single\"},"
      "{\"title\":\"双周\",\"value\":\"double\"}]}]");
  // The summary is a callable that can be empty, so it is asserted before the call below.
  ASSERT_TRUE(descriptor.summary);
  EXPECT_EQ(descriptor.summary(descriptor.initial()).text, "${span}");

  using platform::intents::fromRawValue;
  // The enumerator has a trailing underscore because double is a keyword; the raw value goes
  // without it.
  EXPECT_EQ(fromRawValue<CalendarWeekSpan>("double"), CalendarWeekSpan::double_);
  EXPECT_FALSE(fromRawValue<CalendarWeekSpan>("Double"));
  EXPECT_FALSE(fromRawValue<CalendarWeekSpan>("fortnight"));

  // The bundle declares it beside the widgets, attached to none of them.
  const auto loose = PlendaWidgets::configurationIntents();
  // The size is asserted first, since the next line indexes the list.
  ASSERT_EQ(loose.size(), 1u);
  EXPECT_EQ(loose[0].name, "CalendarWeekConfigurationIntent");
  for (const auto& widget : PlendaWidgets::body())
    EXPECT_NE(widget.configurationIntent, "CalendarWeekConfigurationIntent");
}

// The position in the bundle is part of the check: index 2 of four.
TEST(CalendarMonthWidget, TheDeclarationJoinsTheBundleThird) {
  const platform::widgetkit::WidgetDeclaration widget = CalendarMonthWidget().body();
  EXPECT_EQ(widget.kind, "CalendarMonth");
  EXPECT_EQ(widget.displayName, "月视图小组件");
  EXPECT_EQ(widget.description, " ");
  EXPECT_EQ(widget.supportedFamilies,
            (std::vector<WidgetFamily>{WidgetFamily::systemMedium, WidgetFamily::systemLarge,
                                       WidgetFamily::systemExtraLarge}));
  EXPECT_TRUE(widget.contentMarginsDisabled);
  EXPECT_EQ(widget.configurationIntent, "CalendarConfigurationIntent");
  // The provider and content are only checked for being set; what they produce is tested elsewhere
  // through the provider itself.
  EXPECT_TRUE(widget.provider);
  EXPECT_TRUE(widget.content);

  const auto bundle = PlendaWidgets::body();
  ASSERT_EQ(bundle.size(), 4u);
  EXPECT_EQ(bundle[2].kind, "CalendarMonth");
  // Searches by name, so the intent's place among the others does not matter here.
  bool listed = false;
  for (const auto& intent : PlendaWidgets::intents())
    listed = listed || intent.name() == "SetCalendarGridPositionIntent";
  EXPECT_TRUE(listed);
}

// One start time with the entry dates and the reload time expected for it, all in seconds since
// 1970.
struct TimelineCase {
  const char* name;
  std::optional<WidgetSnapshot> snapshot;
  double start;
  std::vector<double> dates;
  double reload;
};

// Calls timelineFrom() with no context, folder or clock, so the results depend on the arguments
// alone.
void expectTimelines(const std::vector<TimelineCase>& cases) {
  for (const auto& c : cases) {
    const auto timeline = UnifiedCalendarProvider::timelineFrom(
        c.snapshot, std::nullopt, Mode::month, WidgetFamily::systemLarge, true, c.start);
    EXPECT_EQ(datesOf(timeline), c.dates) << c.name;
    EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(c.reload)) << c.name;
  }
}

// A snapshot in the given zone, valid until a time in seconds. The zone decides where midnight
// falls, and the privacy state can be changed to get one that is not ready.
WidgetSnapshot readyIn(const std::string& zone, double validUntil,
                       const std::string& privacy = "ready") {
  auto json = gridSnapshotJSON();
  member(json, "timeZone") = zone;
  member(json, "privacyState") = privacy;
  // The snapshot stores milliseconds, while the tests count in seconds.
  member(json, "validUntil") = validUntil * 1000.0;
  return decodeSnapshot(json);
}

// A ready, unexpired snapshot gives entries at the start, the next midnight and the end of
// validity, leaving out a midnight that is not before that end. The reload comes at the earliest
// of one hour on, midnight and the end. From 22:30 with validity ending at 23:00, both 23:30 and
// midnight are too late, so two entries remain and the reload is at 23:00. A snapshot that is
// locked, expired or absent gives one entry and an hourly reload.
TEST(GridTimeline, EntriesAtNowMidnightAndTheEndOfValidity) {
  const auto shanghai = Calendar::gregorian("Asia/Shanghai");
  // Times are built in the snapshot's zone, so the results do not depend on the zone of the
  // machine.
  const auto at = [&](int d, int h, int m = 0) { return *shanghai.date(2026, 1, d, h, m); };
  const double nine = at(15, 21);
  const double half = at(15, 23, 30);
  const double midnight = at(16, 0);
  expectTimelines({
      {"at 21:00, valid three more days: the hour first",
       readyIn("Asia/Shanghai", nine + 3 * kDay),
       nine,
       {nine, midnight, nine + 3 * kDay},
       nine + kHour},
      {"at 23:30: midnight first",
       readyIn("Asia/Shanghai", nine + 3 * kDay),
       half,
       {half, midnight, nine + 3 * kDay},
       midnight},
      {"validity ending at 23:00",
       readyIn("Asia/Shanghai", at(15, 23)),
       at(15, 22, 30),
       {at(15, 22, 30), at(15, 23)},
       at(15, 23)},
      {"validity ending at midnight: no separate midnight entry",
       readyIn("Asia/Shanghai", midnight),
       half,
       {half, midnight},
       midnight},
      {"locked", readyIn("Asia/Shanghai", nine + 3 * kDay, "locked"), nine, {nine}, nine + kHour},
      {"ready but expired", readyIn("Asia/Shanghai", nine - 1), nine, {nine}, nine + kHour},
      {"no snapshot", std::nullopt, nine, {nine}, nine + kHour},
  });
}

// Midnight has to come from the calendar, not from adding 24 hours. Between the start of the short
// day in Havana and the next midnight lie 82800 seconds, or 23 hours, and between the first 00:00
// of the long day and the next midnight 90000, or 25. A fixed 86400 would miss both by an hour.
TEST(GridTimeline, MidnightsWhereTheZoneSkipsOrRepeatsThem) {
  const auto havana = Calendar::gregorian("America/Havana");
  const auto santiago = Calendar::gregorian("America/Santiago");
  const auto at = [](const Calendar& calendar, int y, int m, int d, int h, int min = 0) {
    return *calendar.date(y, m, d, h, min);
  };
  // Havana skips 2025-03-09 00:00 (the day begins at 01:00 CDT, 05:00 UTC)
  // and repeats 2025-11-02 00:00-00:59 (first at 04:00 UTC, again at 05:00).
  const double skippedDayStart = 1741496400;    // 2025-03-09 05:00 UTC
  const double dayAfterSkip = 1741579200;       // 2025-03-10 04:00 UTC, midnight CDT
  const double repeatedMidnight = 1762056000;   // 2025-11-02 04:00 UTC, the first 00:00
  const double secondHalfPast = 1762061400;     // 2025-11-02 05:30 UTC, the second 00:30
  const double dayAfterRepeat = 1762146000;     // 2025-11-03 05:00 UTC, midnight CST
  const double santiagoAfterSkip = 1757300400;  // 2025-09-08 03:00 UTC, midnight -03
  // Later than the starts and midnights used here, so validity adds the third entry but does not
  // set the reload time.
  const double far = 1800000000;
  // A skipped midnight moves the entry to the first moment of the day, 01:00, instead of dropping
  // it. Of a repeated midnight the first occurrence counts. From the second 00:30 that day has
  // already begun, so the next entry is a full day on and the reload falls back to one hour.
  expectTimelines({
      {"the evening before a skipped midnight",
       readyIn("America/Havana", far),
       at(havana, 2025, 3, 8, 21),
       {at(havana, 2025, 3, 8, 21), skippedDayStart, far},
       at(havana, 2025, 3, 8, 22)},
      {"late on the evening before it",
       readyIn("America/Havana", far),
       at(havana, 2025, 3, 8, 23, 30),
       {at(havana, 2025, 3, 8, 23, 30), skippedDayStart, far},
       skippedDayStart},
      {"on the day that began at 01:00 the next day still begins at midnight",
       readyIn("America/Havana", far),
       at(havana, 2025, 3, 9, 23, 30),
       {at(havana, 2025, 3, 9, 23, 30), dayAfterSkip, far},
       dayAfterSkip},
      {"before a repeated midnight: its first occurrence",
       readyIn("America/Havana", far),
       at(havana, 2025, 11, 1, 23, 30),
       {at(havana, 2025, 11, 1, 23, 30), repeatedMidnight, far},
       repeatedMidnight},
      {"inside the repeated hour: the day after",
       readyIn("America/Havana", far),
       secondHalfPast,
       {secondHalfPast, dayAfterRepeat, far},
       secondHalfPast + kHour},
      {"Santiago's skipped midnight, late that day",
       readyIn("America/Santiago", far),
       at(santiago, 2025, 9, 7, 23, 15),
       {at(santiago, 2025, 9, 7, 23, 15), santiagoAfterSkip, far},
       santiagoAfterSkip},
  });
}

// Runs the provider against the fixture's folder and context, so position files really are written
// and can be read back.
class GridProvider : public GridTest {
 protected:
  Timeline<CalendarGridEntry> timeline(const CalendarConfigurationIntent& configuration,
                                       WidgetFamily family, bool preview = false) {
    return UnifiedCalendarProvider{}.timeline(configuration,
                                              TimelineProviderContext{family, preview}, context);
  }
  // The family is part of the location, so widgets of different sizes with one view and account
  // keep separate positions.
  fs::path familyFile(WidgetFamily family) const {
    return Store::unifiedLocation(kView, kAccountKey, family, dir());
  }
};

// Asks for a fortnight in the medium family to show that the family overrides it. The week then
// has to appear in the entries and in the stored file alike, or the two would disagree at the next
// request.
TEST_F(GridProvider, TheFamilyDecidesTheModeAndAdoptionWritesIt) {
  const auto medium =
      timeline(configured(CalendarWidgetMode::fortnight, false), WidgetFamily::systemMedium);
  ASSERT_EQ(medium.entries.size(), 3u);  // now, midnight, the end of validity
  for (const auto& entry : medium.entries) {
    EXPECT_EQ(entry.mode, Mode::week);
    EXPECT_TRUE(entry.unified);
    EXPECT_EQ(entry.unifiedFamily, WidgetFamily::systemMedium);
    EXPECT_FALSE(entry.showAddButton);
    EXPECT_EQ(entry.viewID, kView);
  }
  EXPECT_EQ(Store::read(familyFile(WidgetFamily::systemMedium))->mode, Mode::week);
  ASSERT_TRUE(medium.entries[0].position);
  // The position is anchored at the start of what is shown: Monday, January 12 for the week and
  // the fortnight, January 1 for the month.
  EXPECT_EQ(medium.entries[0].position->anchor, "2026-01-12");

  // With nothing configured the provider falls back to the month view and shows the add button.
  const auto large = timeline(configured(std::nullopt), WidgetFamily::systemLarge);
  EXPECT_EQ(large.entries[0].mode, Mode::month);
  EXPECT_TRUE(large.entries[0].showAddButton);
  EXPECT_EQ(large.entries[0].position->anchor, "2026-01-01");
  EXPECT_EQ(large.entries[0].state(), ContentState::ready);

  const auto extraLarge =
      timeline(configured(CalendarWidgetMode::fortnight), WidgetFamily::systemExtraLarge);
  EXPECT_EQ(extraLarge.entries[0].mode, Mode::fortnight);
  EXPECT_EQ(extraLarge.entries[0].position->anchor, "2026-01-12");
  // One file for each of the three families asked so far.
  EXPECT_EQ(positionFiles().size(), 3u);

  // The snapshot request adopts as well: a new mode re-anchors the position.
  const auto one = UnifiedCalendarProvider{}.snapshot(
      configured(CalendarWidgetMode::week),
      TimelineProviderContext{WidgetFamily::systemLarge, false}, context);
  EXPECT_EQ(one.date, kNow);
  EXPECT_EQ(one.mode, Mode::week);
  EXPECT_EQ(one.position->mode, Mode::week);
  // This file held the month mode from the timeline above, so the week found now was written by
  // the snapshot request.
  EXPECT_EQ(Store::read(familyFile(WidgetFamily::systemLarge))->mode, Mode::week);
}

TEST_F(GridProvider, ALockThatAnotherProcessKeepsLeavesThePositionAndTheTimelineIsAnswered) {
  // Held until the end of the test, so both requests below find the lock taken.
  const ForeignFileLock stopped(dir() / Store::kUnifiedLockFile);
  const auto week = timeline(configured(CalendarWidgetMode::week), WidgetFamily::systemLarge);
  // The lock guards the position, not the content. Giving up on it costs the entries their
  // position but not their dates.
  ASSERT_EQ(week.entries.size(), 3u);
  EXPECT_FALSE(week.entries[0].position);
  EXPECT_TRUE(positionFiles().empty());
  // The wait runs on the fake clock, and its length shows that the provider used up the lock's
  // budget and then stopped trying.
  EXPECT_EQ(clock.elapsed(), platform::foundation::ProcessLock::kFileLockBudgetNanoseconds);

  // Cancelled while it waits: the timeline is still answered.
  clock.afterSleep = [&](FakeTaskClock&) { context.cancellation.cancel(); };
  // Cancelling ends the wait but not the request: the same three entries come back and still no
  // file is written.
  EXPECT_EQ(
      timeline(configured(CalendarWidgetMode::week), WidgetFamily::systemLarge).entries.size(), 3u);
  EXPECT_TRUE(positionFiles().empty());
}

TEST_F(GridProvider, EachEntryReadsThePositionForItsOwnDate) {
  // Sunday evening: the entry at midnight already shows the coming week.
  clock.advance(static_cast<std::uint64_t>((3 * kDay + 9 * kHour) * 1e9));
  const auto week = timeline(configured(CalendarWidgetMode::week), WidgetFamily::systemLarge);
  ASSERT_EQ(week.entries.size(), 3u);
  // The first entry lies before midnight and keeps the old week. The second is dated on Monday, so
  // its anchor moves on by seven days to January 19, although both come from one request.
  EXPECT_EQ(week.entries[0].position->anchor, "2026-01-12");
  EXPECT_EQ(week.entries[1].position->anchor, "2026-01-19");
  EXPECT_EQ(week.entries[1].title(), "1月19日–1月25日");
  // The clock stands 3 days and 9 hours past kNow, so an hour later is 10 hours: midnight is still
  // further away than that.
  EXPECT_EQ(week.policy, TimelineReloadPolicy::after(kNow + 3 * kDay + 10 * kHour));
}

// A preview takes its mode and button from the configuration but its content from the sample, so
// one entry is enough and there is nothing to reload.
TEST_F(GridProvider, PreviewsShowTheSampleAndTouchNoFile) {
  const auto preview =
      timeline(configured(CalendarWidgetMode::fortnight, false), WidgetFamily::systemLarge, true);
  ASSERT_EQ(preview.entries.size(), 1u);
  EXPECT_EQ(preview.policy, TimelineReloadPolicy::never());
  const auto& entry = preview.entries[0];
  EXPECT_TRUE(entry.preview);
  EXPECT_EQ(entry.mode, Mode::fortnight);
  EXPECT_FALSE(entry.showAddButton);
  // An entry that is not unified and has no position is not tied to a stored view.
  EXPECT_FALSE(entry.unified);
  EXPECT_FALSE(entry.position);
  EXPECT_EQ(entry.date, kNow);
  const auto snapshot = UnifiedCalendarProvider{}.snapshot(
      configured(CalendarWidgetMode::week),
      TimelineProviderContext{WidgetFamily::systemMedium, true}, context);
  EXPECT_TRUE(snapshot.preview);
  EXPECT_EQ(snapshot.mode, Mode::week);
  // The folder listing would also show a lock file, so this rules out an attempted adoption as
  // well as a written position.
  EXPECT_EQ(folderEntries(dir()), std::vector<std::string>{"snapshot.json"});

  // A placeholder gets no configuration, so the mode follows from the family alone: week for
  // medium, month for the larger two.
  const UnifiedCalendarProvider provider;
  const auto medium =
      provider.placeholder(TimelineProviderContext{WidgetFamily::systemMedium, false});
  EXPECT_EQ(medium.mode, Mode::week);
  EXPECT_TRUE(medium.showAddButton);
  EXPECT_TRUE(medium.preview);
  for (const auto family : {WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge}) {
    EXPECT_EQ(provider.placeholder(TimelineProviderContext{family, false}).mode, Mode::month);
  }
  EXPECT_EQ(folderEntries(dir()), std::vector<std::string>{"snapshot.json"});
}

TEST_F(GridProvider, WithoutAUsableSnapshotOrViewEntriesCarryNoPosition) {
  // A locked snapshot: the adoption is refused, entries carry the snapshot.
  auto locked = gridSnapshotJSON();
  member(locked, "privacyState") = "locked";
  write(locked);
  const auto lockedTimeline =
      timeline(configured(CalendarWidgetMode::week), WidgetFamily::systemLarge);
  // A locked snapshot has no validity to plan for, so there is one entry, retried after an hour.
  ASSERT_EQ(lockedTimeline.entries.size(), 1u);
  EXPECT_EQ(lockedTimeline.entries[0].state(), ContentState::locked);
  // The snapshot stays with the entry although it is locked, which lets state() tell a locked
  // calendar from an unavailable one.
  EXPECT_TRUE(lockedTimeline.entries[0].snapshot);
  EXPECT_FALSE(lockedTimeline.entries[0].position);
  EXPECT_EQ(lockedTimeline.policy, TimelineReloadPolicy::after(kNow + kHour));

  // A view id that is no UUID: no adoption, no view id, a ready entry asks
  // for the widget to be added again.
  write(gridSnapshotJSON());
  // The snapshot is ready again, so the view's identity is now what keeps the adoption from
  // happening.
  auto broken = configured(CalendarWidgetMode::week);
  broken.view = CalendarViewEntity{"not-a-view"};
  const auto brokenTimeline = timeline(broken, WidgetFamily::systemLarge);
  EXPECT_FALSE(brokenTimeline.entries[0].viewID);
  EXPECT_FALSE(brokenTimeline.entries[0].position);
  EXPECT_EQ(brokenTimeline.entries[0].state(), ContentState::needsCalendarView);
  // A missing view has to end in the same state as a malformed one.
  auto none = configured(CalendarWidgetMode::week);
  none.view.reset();
  EXPECT_EQ(timeline(none, WidgetFamily::systemLarge).entries[0].state(),
            ContentState::needsCalendarView);
  // Covers the locked, malformed and missing cases together: none of the requests so far has left
  // a position file.
  EXPECT_TRUE(positionFiles().empty());

  // No snapshot at all.
  fs::remove(dir() / "snapshot.json");
  // The view is valid this time, so the state comes from the missing snapshot and not from the
  // identity.
  const auto missing = timeline(configured(CalendarWidgetMode::week), WidgetFamily::systemLarge);
  ASSERT_EQ(missing.entries.size(), 1u);
  EXPECT_FALSE(missing.entries[0].snapshot);
  EXPECT_EQ(missing.entries[0].state(), ContentState::unavailable);
  // The hourly reload lets the widget pick up a snapshot that appears later.
  EXPECT_EQ(missing.policy, TimelineReloadPolicy::after(kNow + kHour));
  EXPECT_TRUE(positionFiles().empty());
}

}  // namespace
