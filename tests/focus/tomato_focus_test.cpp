/*
 * Checks at which dates the focus widget gets entries and when it asks to be reloaded. The first
 * tests hand a time and a snapshot straight to the static `timeline`; the fixture tests go through
 * a provider that takes clock, zone and snapshot from the environment and container. Those have to
 * be set before the provider is called. The remaining tests cover the link a tap opens, which
 * depends on the entry's state and the bundle's scheme, and the widget's declaration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "tests/support/container_fixture.h"
#include "tests/support/snapshot_fixture.h"
#include "widgets/core/plenda_entry_json.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/focus/tomato_focus_provider.h"
#include "widgets/focus/tomato_focus_widget.h"
#include "widgets/focus/tomato_url.h"

namespace {

using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;
using platform::widgetkit::TimelineReloadPolicy;
using platform::widgetkit::WidgetFamily;
using namespace plenda;
using namespace plenda::testing;

// In seconds, like the entries' dates. The snapshot's JSON counts in milliseconds, hence the
// factors of 1000 below.
constexpr double kMinute = 60;
constexpr double kHour = 3600;

// Throws instead of passing on an empty result, because "no snapshot" is a valid input here and a
// broken fixture could pass for it. Going through the real decoder gives the tests the same
// structure that a container file would.
WidgetSnapshot decode(const JSONValue& json) {
  auto snapshot = decodeWidgetSnapshot(dumpJSON(json));
  if (!snapshot) throw std::logic_error("fixture does not decode");
  return *snapshot;
}

// The sample snapshot, valid until `validUntil`, with a focus state of the
// given status and end (seconds since 1970).
WidgetSnapshot focusSnapshot(double validUntil, std::optional<double> endsAt,
                             const std::string& status = "startTomatoTime", bool available = true) {
  JSONValue json = sampleSnapshot();
  member(json, "validUntil") = validUntil * 1000.0;
  JSONValue tomato = JSONValue::Object{{"available", available}, {"status", status}, {"durationSeconds", 1500},
                                       {"sessionId", "s"},         {"actionToken", "t"}};
  // Without an end the key is left out altogether, not written as null.
  if (endsAt) member(tomato, "endsAt") = *endsAt * 1000.0;
  member(json, "tomato") = tomato;
  return decode(json);
}

// Keeps order and duplicates, so comparing the result also checks that the entries ascend and that
// equal dates are not merged.
std::vector<double> datesOf(const Timeline<PlendaEntry>& timeline) {
  std::vector<double> dates;
  for (const auto& entry : timeline.entries) dates.push_back(entry.date);
  return dates;
}

// The fixed fields of every entry of this widget.
void expectFocusEntry(const PlendaEntry& entry, bool preview) {
  EXPECT_EQ(entry.selectedListId, "day-plenda");
  EXPECT_TRUE(entry.showExpired);
  EXPECT_TRUE(entry.showAddButton);
  EXPECT_FALSE(entry.calendarViewID);
  EXPECT_FALSE(entry.selectedCalendarDateKey);
  EXPECT_EQ(entry.preview, preview);
}

// An end gets an entry only if it lies strictly after now, and the reload comes at the earliest
// such end but no later than an hour from now. With validity ending in 20 minutes and the phase in
// 50, entries stand at 0, 20 and 50 minutes and the reload at 20; with ends in 2 and 5 hours the
// reload stays at 60 minutes. The phase end counts whatever the timer's status or availability,
// and two ends at the same moment give two entries.
TEST(TomatoFocusTimeline, EntriesAtNowThePhaseEndAndTheEndOfValidity) {
  const double now = kNow;
  const double twoHours = now + 2 * kHour;
  const double inTenMinutes = now + 10 * kMinute;
  const struct {
    const char* name;
    std::optional<WidgetSnapshot> snapshot;
    std::vector<double> dates;
    double reload;
  } cases[] = {
      {"phase ends first", focusSnapshot(twoHours, inTenMinutes), {now, inTenMinutes, twoHours}, inTenMinutes},
      {"phase ended a minute ago", focusSnapshot(twoHours, now - kMinute), {now, twoHours}, now + kHour},
      {"phase ends right now", focusSnapshot(twoHours, now), {now, twoHours}, now + kHour},
      {"idle with a future end", focusSnapshot(twoHours, inTenMinutes, "default"), {now, inTenMinutes, twoHours},
       inTenMinutes},
      {"unavailable with a future end", focusSnapshot(twoHours, inTenMinutes, "startRestTime", false),
       {now, inTenMinutes, twoHours}, inTenMinutes},
      {"no phase end", focusSnapshot(twoHours, std::nullopt), {now, twoHours}, now + kHour},
      {"phase end and validity coincide", focusSnapshot(now + 30 * kMinute, now + 30 * kMinute),
       {now, now + 30 * kMinute, now + 30 * kMinute}, now + 30 * kMinute},
      {"validity ends first", focusSnapshot(now + 20 * kMinute, now + 50 * kMinute),
       {now, now + 20 * kMinute, now + 50 * kMinute}, now + 20 * kMinute},
      {"both beyond the hour", focusSnapshot(now + 5 * kHour, now + 2 * kHour), {now, now + 2 * kHour, now + 5 * kHour},
       now + kHour},
      {"validity passed", focusSnapshot(now - kMinute, inTenMinutes), {now, inTenMinutes}, inTenMinutes},
      {"both in the past", focusSnapshot(now - kMinute, now - 2 * kMinute), {now}, now + kHour},
      {"no snapshot", std::nullopt, {now}, now + kHour},
  };
  for (const auto& c : cases) {
    const auto timeline = TomatoFocusProvider::timeline(now, c.snapshot);
    EXPECT_EQ(datesOf(timeline), c.dates) << c.name;
    EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(c.reload)) << c.name;
    for (const auto& entry : timeline.entries) {
      expectFocusEntry(entry, false);
      // Each entry carries the full snapshot, even those dated after its validity; what is shown
      // then follows from the entry's own date.
      EXPECT_EQ(entry.snapshot, c.snapshot) << c.name;
    }
  }
}

TEST(TomatoFocusTimeline, OnlyAReadySnapshotAddsEntries) {
  for (const char* state : {"locked", "signedOut", "unavailable"}) {
    // The same ends give three entries and a reload after ten minutes when the state is ready.
    // Here both are ignored, and the reload falls back to the full hour.
    auto snapshot = focusSnapshot(kNow + 2 * kHour, kNow + 10 * kMinute);
    snapshot.privacyState = state;
    const auto timeline = TomatoFocusProvider::timeline(kNow, snapshot);
    EXPECT_EQ(datesOf(timeline), std::vector<double>{kNow}) << state;
    EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(kNow + kHour)) << state;
  }

  // An end that no JSON can carry is no phase end.
  for (const double end : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    auto snapshot = focusSnapshot(kNow + 2 * kHour, std::nullopt);
    // Set on the decoded structure, since JSON has no notation for these values. Both are needed:
    // NaN fails any "later than now" comparison by itself, but infinity passes it and would become
    // an entry's date unless finiteness is checked too.
    snapshot.tomato->endsAt = end;
    EXPECT_EQ(datesOf(TomatoFocusProvider::timeline(kNow, snapshot)), (std::vector<double>{kNow, kNow + 2 * kHour}));
  }
}

// The provider's own clock reads: PLATFORM_NOW and the container of the
// fixture, in Shanghai.
class TomatoFocusProviderTest : public ::testing::Test {
 protected:
  TomatoFocusProviderTest() {
    char now[32];
    // Fixed notation with milliseconds; the default stream format would round a ten-digit count of
    // seconds to six significant digits.
    std::snprintf(now, sizeof now, "%.3f", kNow);
    container.environment().set("PLATFORM_NOW", now);
    JSONValue snapshot = sampleSnapshot();
    // The phase ends 600,000 ms after now, which the timelines below show as `kNow + 600`.
    member(snapshot, "tomato") = JSONValue::Object{{"available", true},
                                                   {"status", "startTomatoTime"},
                                                   {"durationSeconds", 1500},
                                                   {"endsAt", kNowMs + 600000.0},
                                                   {"sessionId", "s"},
                                                   {"actionToken", "t"}};
    container.writeSnapshot(dumpJSON(snapshot));
  }

  // Collects every call of the completion, so that a test can insist on exactly one. `Answer`
  // appears only in the return type and has to be named by the caller.
  template <class Answer, class Call>
  static std::vector<Answer> answers(Call call) {
    std::vector<Answer> given;
    // The lambda refers to a local vector, so the provider must complete before `call` returns; a
    // later completion would write to a vector that no longer exists.
    call([&](Answer answer) { given.push_back(std::move(answer)); });
    return given;
  }

  // Both members are built before the constructor's body sets PLATFORM_NOW, so the provider has to
  // read the clock at each call and not when it is created.
  ContainerFixture container;
  TomatoFocusProvider provider;
};

TEST_F(TomatoFocusProviderTest, TheSampleIsAnIdleTimerOfTheDevicesDay) {
  // One instant, two calendar days: noon on the 15th in Shanghai (UTC+8) is 20:00 on the 14th in
  // Los Angeles (UTC-8). A sample that took its day from UTC or from a fixed zone would fail the
  // second round.
  for (const auto& [zone, today] : {std::pair{"Asia/Shanghai", "2026-01-15"}, {"America/Los_Angeles", "2026-01-14"}}) {
    container.environment().set("TZ", zone);
    // The context says it is no preview, yet the entry is marked as one: a placeholder always
    // holds sample data.
    const auto entry = provider.placeholder({WidgetFamily::systemSmall, false});
    EXPECT_EQ(entry.date, kNow);
    expectFocusEntry(entry, true);
    ASSERT_TRUE(entry.snapshot);
    const auto& snapshot = *entry.snapshot;
    EXPECT_EQ(snapshot.schemaVersion, 1);
    EXPECT_EQ(snapshot.generatedAt, kNowMs);
    EXPECT_EQ(snapshot.timeZone, zone);
    EXPECT_EQ(snapshot.privacyState, "ready");
    EXPECT_EQ(snapshot.accountKey, "preview");
    EXPECT_EQ(snapshot.today, today);
    EXPECT_EQ(snapshot.validUntil, kNowMs + 86400000.0);
    EXPECT_EQ(snapshot.weekStartDay, 1);
    EXPECT_EQ(snapshot.accentColor, "#11abac");
    EXPECT_TRUE(snapshot.days.empty());
    EXPECT_FALSE(snapshot.listOptions || snapshot.lists || snapshot.listsValidUntil || snapshot.calendarPalette ||
                 snapshot.listPalette || snapshot.calendarShowCompletedLineThrough);
    // Compared as a whole, so the fields not set here, `endsAt` among them, must keep their
    // defaults: an idle timer has no end.
    WidgetTomatoSnapshot idle;
    idle.available = true;
    idle.status = "default";
    idle.durationSeconds = 1500;
    idle.sessionId = "preview";
    EXPECT_EQ(snapshot.tomato, idle);
    EXPECT_EQ(entry.state(), ContentState::ready);
  }
}

TEST_F(TomatoFocusProviderTest, SnapshotAndTimelineReadTheContainer) {
  const auto previews = answers<PlendaEntry>(
      [&](auto completion) { provider.getSnapshot({WidgetFamily::systemMedium, true}, completion); });
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0].snapshot->accountKey, "preview");  // a preview never shows the user's data

  const auto snapshots = answers<PlendaEntry>(
      [&](auto completion) { provider.getSnapshot({WidgetFamily::systemMedium, false}, completion); });
  ASSERT_EQ(snapshots.size(), 1u);
  expectFocusEntry(snapshots[0], false);
  EXPECT_EQ(snapshots[0].date, kNow);
  EXPECT_EQ(snapshots[0].snapshot->accountKey, kAccountKey);

  // Unlike `getSnapshot`, the timeline reads the container even for a preview: 600 seconds is the
  // stored phase end and 86,400 the end of the stored snapshot's validity.
  for (const bool preview : {false, true}) {
    const auto timelines = answers<Timeline<PlendaEntry>>(
        [&](auto completion) { provider.getTimeline({WidgetFamily::systemLarge, preview}, completion); });
    ASSERT_EQ(timelines.size(), 1u);
    EXPECT_EQ(datesOf(timelines[0]), (std::vector<double>{kNow, kNow + 600, kNow + 86400})) << preview;
    EXPECT_EQ(timelines[0].policy, TimelineReloadPolicy::after(kNow + 600));
    // This entry is dated exactly at the end of validity and is already expired, so that instant
    // no longer belongs to the valid time.
    EXPECT_EQ(timelines[0].entries[2].state(), ContentState::expired);
  }

  // The same provider has just read the file, so this also shows that it keeps no earlier snapshot
  // once the file is gone.
  std::filesystem::remove(container.container() / "snapshot.json");
  const auto empty = answers<Timeline<PlendaEntry>>(
      [&](auto completion) { provider.getTimeline({WidgetFamily::systemSmall, false}, completion); });
  ASSERT_EQ(empty.size(), 1u);
  ASSERT_EQ(empty[0].entries.size(), 1u);
  EXPECT_FALSE(empty[0].entries[0].snapshot);
  EXPECT_EQ(empty[0].entries[0].state(), ContentState::unavailable);
  EXPECT_EQ(empty[0].policy, TimelineReloadPolicy::after(kNow + kHour));
}

TEST_F(TomatoFocusProviderTest, TheDeepLinkCarriesTheAccountOnlyWhenReady) {
  const auto ready = focusSnapshot(kNow + kHour, std::nullopt);
  auto locked = ready;
  locked.privacyState = "locked";
  // Takes the snapshot by value, so each call moves from its own copy and `ready` can be used
  // again.
  const auto at = [](double date, std::optional<WidgetSnapshot> snapshot) {
    return TomatoFocusProvider::entry(date, std::move(snapshot));
  };
  EXPECT_EQ(tomatoURL(at(kNow, ready)), "plenda://widget/tomato?account=" + kAccountKey);
  EXPECT_EQ(tomatoURL(at(kNow, locked)), "plenda://widget/tomato");
  EXPECT_EQ(tomatoURL(at(kNow + kHour, ready)), "plenda://widget/tomato");  // expired
  EXPECT_EQ(tomatoURL(at(kNow, std::nullopt)), "plenda://widget/tomato");

  // An account key is a value, never a part of the link's structure.
  auto odd = ready;
  // Unescaped, this key would end the account at "a", add a parameter "b" and turn "d" into a
  // fragment. With `&`, `=` and `#` written as %26, %3D and %23 it stays one value.
  odd.accountKey = "a&b=c#d";
  EXPECT_EQ(tomatoURL(at(kNow, odd)), "plenda://widget/tomato?account=a%26b%3Dc%23d");

  {
    // The block ends this bundle before the next one is installed. Without a scheme there is no
    // link at all, not one with an empty scheme.
    ScopedMainBundle none("group.test.plenda", std::nullopt);
    EXPECT_EQ(tomatoURL(at(kNow, ready)), std::nullopt);
  }
  // A URL scheme must begin with a letter, so "1plenda" counts the same as having none.
  ScopedMainBundle invalid("group.test.plenda", "1plenda");
  EXPECT_EQ(tomatoURL(at(kNow, ready)), std::nullopt);
}

TEST(TomatoFocusWidgetDeclaration, AStaticWidgetInThreeSizesWithItsView) {
  // A static widget shows in two places: it declares no configuration intent, and its provider
  // returns a null configuration. The provider is asserted first because the last check
  // dereferences it.
  const platform::widgetkit::WidgetDeclaration widget = TomatoFocusWidget().body();
  EXPECT_EQ(widget.kind, "TomatoFocus");
  EXPECT_EQ(widget.displayName, "番茄专注");
  EXPECT_EQ(widget.description, "查看倒计时，开始专注或结束当前阶段。");
  // Vectors compare element by element, so the order of the sizes is checked as well.
  const std::vector<WidgetFamily> families{WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                           WidgetFamily::systemLarge};
  EXPECT_EQ(widget.supportedFamilies, families);
  EXPECT_FALSE(widget.configurationIntent);
  EXPECT_FALSE(widget.contentMarginsDisabled);
  EXPECT_TRUE(widget.content);
  ASSERT_TRUE(widget.provider);
  EXPECT_EQ(widget.provider->configuration(), nullptr);
}

}  // namespace
