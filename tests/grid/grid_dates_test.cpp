/*
 * Checks the date arithmetic, naming and file reading behind a grid's stored position. The date
 * tests turn strict day keys into instants in the snapshot's zone, find the anchor of the period
 * that holds a given time, expand an anchor into visible days and step it by one period. The token
 * and file tests pin the exact strings and hashed paths that identify a position, then read files
 * from a temporary directory. Throughout, a day begins at its first instant in the zone, which
 * need not be midnight.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/sha256.h"
#include "tests/grid/grid_fixture.h"
#include "widgets/grid/calendar_grid_position_store.h"

namespace {

using namespace plenda;
using platform::foundation::sha256Hex;
using namespace plenda::testing;
using platform::widgetkit::WidgetFamily;
using Store = CalendarGridPositionStore;
using Mode = CalendarGridMode;
namespace fs = std::filesystem;

// Turns instants back into day keys with the snapshot's own calendar, so that expectations can be
// written as dates and do not depend on the zone of the machine.
std::vector<std::string> keysOf(const std::vector<double>& dates, const WidgetSnapshot& snapshot) {
  std::vector<std::string> keys;
  for (const double date : dates) keys.push_back(snapshot.dateKey(date));
  return keys;
}

TEST(GridDates, StrictDateKeys) {
  const auto snapshot = gridSnapshot();
  const auto calendar = snapshot.calendar();
  EXPECT_EQ(Store::date("2024-02-29", snapshot), calendar.date(2024, 2, 29));
  EXPECT_EQ(Store::date("2026-01-15", snapshot), kNow - 12 * 3600);  // midnight in Shanghai
  // Each key breaks one rule: a day or month that does not exist, a missing leading zero, extra
  // characters, a wrong separator, or year zero. The escaped bytes are a full-width digit two,
  // which must not count as a digit. That literal is split because a hex escape would otherwise
  // swallow the digits after it.
  for (const char* key :
       {"2023-02-29", "2025-02-30", "2025-13-01", "2025-00-10", "2025-06-00", "2025-6-01",
        "2025-06-1", " 2025-06-01", "2025-06-01 ", "2025-06-01T00:00", "2025/06/01", "",
        "\xef\xbc\x92"
        "025-06-01",
        "0000-01-01", "+025-06-01"}) {
    EXPECT_FALSE(Store::date(key, snapshot)) << key;
  }
  // A day whose midnight the zone skips starts at its first instant.
  const auto santiago = zoneSnapshot("America/Santiago", 1, "2025-09-01", "2025-09-30");
  EXPECT_EQ(Store::date("2025-09-07", santiago), 1757217600.0);  // 01:00 -03, 04:00 UTC
}

// The anchor is the first of the month, or the first day of the current week; a fortnight uses the
// same start as a week. Sunday 18 January 2026 shows the effect of the first weekday: with Monday
// first it still belongs to the week of the 12th, with Sunday first it opens a new one.
TEST(GridDates, DefaultAnchorIsTheStartOfThePeriodOfNow) {
  const auto monday = gridSnapshot();
  const auto sunday = zoneSnapshot("Asia/Shanghai", 7, "2025-12-01", "2026-02-28");
  const auto calendar = monday.calendar();
  const double sundayEvening = *calendar.date(2026, 1, 18, 23, 59);
  // Paired with the case 60 seconds later, this puts the month's edge exactly at midnight in the
  // snapshot's zone: 23:59 gives January, 00:00 gives February.
  const double lastMinuteOfJanuary = *calendar.date(2026, 1, 31, 23, 59);
  struct Case {
    const WidgetSnapshot* snapshot;
    Mode mode;
    double now;
    std::string anchor;
  };
  const Case cases[] = {
      {&monday, Mode::month, kNow, "2026-01-01"},
      {&monday, Mode::week, kNow, "2026-01-12"},
      {&monday, Mode::fortnight, kNow, "2026-01-12"},
      {&sunday, Mode::week, kNow, "2026-01-11"},
      {&monday, Mode::week, sundayEvening, "2026-01-12"},
      {&sunday, Mode::week, sundayEvening, "2026-01-18"},
      {&monday, Mode::month, lastMinuteOfJanuary, "2026-01-01"},
      {&monday, Mode::month, lastMinuteOfJanuary + 60, "2026-02-01"},
      {&monday, Mode::week, *calendar.date(2026, 1, 1, 8), "2025-12-29"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Store::defaultAnchor(c.mode, *c.snapshot, c.now), c.anchor)
        << rawValue(c.mode) << " " << c.now;
  }
}

// A month fills six rows of seven days, beginning on the first weekday at or before the anchor. 1
// June 2025 is a Sunday, so Monday-first weeks start the frame on 26 May and end it 41 days later
// on 6 July. Weeks and fortnights are not aligned: they run 7 or 14 days from the anchor itself.
TEST(GridDates, VisibleDatesOfMonthFramesWeeksAndFortnights) {
  const auto monday = zoneSnapshot("Asia/Shanghai", 1, "2025-05-01", "2025-07-31");
  // First weekday 0 means Sunday here, just as 7 does in the default anchor test. Both snapshots
  // hold days of 2025 only, yet the cases in 2024 and 2026 still give full frames, because
  // visibleDates does not need the days to be covered.
  const auto sunday = zoneSnapshot("Asia/Shanghai", 0, "2025-05-01", "2025-07-31");
  struct Case {
    const char* name;
    const WidgetSnapshot* snapshot;
    std::string anchor;
    Mode mode;
    std::size_t count;
    std::string first;
    std::string last;
  };
  const Case cases[] = {
      {"June from Monday: six leading days", &monday, "2025-06-01", Mode::month, 42, "2025-05-26",
       "2025-07-06"},
      {"June from Sunday: none", &sunday, "2025-06-01", Mode::month, 42, "2025-06-01",
       "2025-07-12"},
      {"February 2026 from Sunday", &sunday, "2026-02-01", Mode::month, 42, "2026-02-01",
       "2026-03-14"},
      {"a month anchor that is no first", &monday, "2025-06-18", Mode::month, 42, "2025-06-16",
       "2025-07-27"},
      {"a week from a Wednesday stays there", &monday, "2025-06-04", Mode::week, 7, "2025-06-04",
       "2025-06-10"},
      {"a fortnight", &monday, "2025-06-02", Mode::fortnight, 14, "2025-06-02", "2025-06-15"},
      {"over the end of a year", &monday, "2025-12-29", Mode::fortnight, 14, "2025-12-29",
       "2026-01-11"},
      {"leap February", &monday, "2024-02-26", Mode::week, 7, "2024-02-26", "2024-03-03"},
  };
  for (const auto& c : cases) {
    const auto keys = keysOf(Store::visibleDates(c.anchor, c.mode, *c.snapshot), *c.snapshot);
    // Must stop the test on a mismatch, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(keys.size(), c.count) << c.name;
    EXPECT_EQ(keys.front(), c.first) << c.name;
    EXPECT_EQ(keys.back(), c.last) << c.name;
    // Zero-padded keys sort as text in date order, so this catches a repeated day as well as a
    // step backwards.
    for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]) << c.name;
  }
  EXPECT_EQ(keysOf(Store::visibleDates("2024-02-29", Mode::week, monday), monday).back(),
            "2024-03-06");
  // An anchor that is not a strict key gives an empty list, not a frame around some nearby date.
  for (const char* bad : {"2025-02-30", "2025-6-01", ""}) {
    EXPECT_TRUE(Store::visibleDates(bad, Mode::month, monday).empty()) << bad;
  }
}

TEST(GridDates, VisibleDatesAreEachTheStartOfTheirDayAcrossASkippedMidnight) {
  // Santiago skipped 2025-09-07 00:00: that day begins at 01:00, and the
  // days after it at midnight again.
  ScopedEnvironment environment;
  environment.set("TZ", "America/Santiago");
  const auto santiago = zoneSnapshot("America/Santiago", 1, "2025-09-01", "2025-09-30");
  const auto calendar = santiago.calendar();
  const auto dates = Store::visibleDates("2025-09-01", Mode::week, santiago);
  ASSERT_EQ(dates.size(), 7u);
  EXPECT_EQ(keysOf(dates, santiago).back(), "2025-09-07");
  // The skipped midnight is the last day of this week and the first of the next, so both the end
  // and the start of a range are tried.
  EXPECT_EQ(calendar.components(dates[6])->hour, 1);
  const auto next = Store::visibleDates("2025-09-07", Mode::week, santiago);
  ASSERT_EQ(next.size(), 7u);
  EXPECT_EQ(calendar.components(next[0])->hour, 1);
  // Shows why days cannot be reached by adding 86400 seconds. From 01:00 on the 7th that would
  // give 01:00 on the 8th and on each later day, while these days must start at 00:00.
  for (std::size_t i = 1; i < next.size(); ++i) {
    EXPECT_EQ(calendar.components(next[i])->hour, 0) << i;
    EXPECT_EQ(calendar.startOfDay(next[i]), next[i]) << i;
  }
}

// An anchor is valid when it is the first day of its period and the snapshot covers the period
// from first day to last. February 2026 shows that the month's own days are enough: its
// Monday-first frame would run from 26 January to 8 March, past the covered range, and it still
// passes.
TEST(GridDates, ValidAnchorsArePeriodStartsCoveredByTheSnapshot) {
  const auto covered = gridSnapshot();  // 2025-12-01 ... 2026-02-28
  const auto noJanuaryEnd =
      gridSnapshot("2026-01-01", "2026-01-30");  // January without its last day
  const auto sunday = zoneSnapshot("Asia/Shanghai", 0, "2025-12-01", "2026-02-28");
  auto empty = covered;
  empty.days.clear();
  struct Case {
    const char* name;
    const WidgetSnapshot* snapshot;
    std::string anchor;
    Mode mode;
    bool valid;
  };
  // The same start can pass in one mode and fail in another. From 16 February a week ends on the
  // 22nd and is covered, while a fortnight ends on 1 March, one day after the last covered day.
  const Case cases[] = {
      {"a covered month", &covered, "2026-01-01", Mode::month, true},
      {"February, 28 days", &covered, "2026-02-01", Mode::month, true},
      {"the six-row frame is not needed", &covered, "2025-12-01", Mode::month, true},
      {"not the first", &covered, "2026-01-02", Mode::month, false},
      {"an uncovered month", &covered, "2026-03-01", Mode::month, false},
      {"the month's last day missing", &noJanuaryEnd, "2026-01-01", Mode::month, false},
      {"a Monday", &covered, "2026-01-12", Mode::week, true},
      {"a Wednesday", &covered, "2026-01-14", Mode::week, false},
      {"a Sunday with Monday-first weeks", &covered, "2026-01-11", Mode::week, false},
      {"a Sunday with Sunday-first weeks", &sunday, "2026-01-11", Mode::week, true},
      {"a week reaching past the days", &covered, "2026-02-23", Mode::week, false},
      {"the last covered week", &covered, "2026-02-16", Mode::week, true},
      {"the same start as a fortnight", &covered, "2026-02-16", Mode::fortnight, false},
      {"a covered fortnight", &covered, "2026-02-09", Mode::fortnight, true},
      {"a fortnight from a Wednesday", &covered, "2026-02-04", Mode::fortnight, false},
      {"a week before the days", &covered, "2025-11-24", Mode::week, false},
      {"no days at all", &empty, "2026-01-01", Mode::month, false},
      {"no days at all, week", &empty, "2026-01-12", Mode::week, false},
      {"not a key", &covered, "2026-1-12", Mode::week, false},
      {"a day that does not exist", &covered, "2026-02-30", Mode::week, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Store::validAnchor(c.anchor, c.mode, *c.snapshot), c.valid) << c.name;
}

// Only directions 1 and -1 are accepted; 0, 2 and -2 give no anchor even where the target would be
// covered. A step is one calendar month, 7 days or 14 days, and its result must pass the validity
// rules above. So 9 February plus a fortnight gives the 23rd, whose period runs into March, and is
// refused.
TEST(GridDates, ShiftedAnchorsMoveOnePeriodAndMustStayValid) {
  const auto covered = gridSnapshot();
  const auto leap = zoneSnapshot("Asia/Shanghai", 1, "2024-01-01", "2024-03-31");
  struct Case {
    const WidgetSnapshot* snapshot;
    std::string anchor;
    int direction;
    Mode mode;
    std::optional<std::string> shifted;
  };
  const Case cases[] = {
      {&covered, "2026-01-01", 1, Mode::month, "2026-02-01"},
      {&covered, "2026-01-01", -1, Mode::month, "2025-12-01"},
      {&covered, "2026-02-01", 1, Mode::month, std::nullopt},  // March is not covered
      {&covered, "2025-12-01", -1, Mode::month, std::nullopt},
      {&leap, "2024-02-01", 1, Mode::month, "2024-03-01"},
      {&covered, "2026-01-12", 1, Mode::week, "2026-01-19"},
      {&covered, "2026-01-05", -1, Mode::week, "2025-12-29"},
      {&covered, "2025-12-01", -1, Mode::week, std::nullopt},  // the first week of the days
      {&covered, "2026-01-12", -1, Mode::fortnight, "2025-12-29"},
      {&covered, "2026-02-09", 1, Mode::fortnight, std::nullopt},
      {&covered, "2026-01-12", 0, Mode::week, std::nullopt},
      {&covered, "2026-01-12", 2, Mode::week, std::nullopt},
      {&covered, "2026-01-01", -2, Mode::month, std::nullopt},
      {&covered, "2026-13-01", 1, Mode::month, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Store::shiftedAnchor(c.anchor, c.direction, c.mode, *c.snapshot), c.shifted)
        << c.anchor << " " << c.direction << " " << rawValue(c.mode);
  }
}

TEST(GridTokens, PerModeAndUnifiedTokens) {
  // A month token is the bare anchor and ignores the revision. Week and fortnight tokens also
  // carry the mode, its number of days and the revision, with "initial" standing in when there is
  // none.
  EXPECT_EQ(Store::sourcePosition("2025-06-01", Mode::month, std::nullopt), "2025-06-01");
  EXPECT_EQ(Store::sourcePosition("2025-06-01", Mode::month, kRevision), "2025-06-01");
  EXPECT_EQ(Store::sourcePosition("2025-06-02", Mode::week, std::nullopt),
            "week:7:2025-06-02:initial");
  EXPECT_EQ(Store::sourcePosition("2025-06-02", Mode::week, kRevision),
            "week:7:2025-06-02:" + kRevision);
  EXPECT_EQ(Store::sourcePosition("2025-06-02", Mode::fortnight, kRevision),
            "fortnight:14:2025-06-02:" + kRevision);
  EXPECT_EQ(Store::sourcePosition("2025-06-02", Mode::fortnight, std::nullopt),
            "fortnight:14:2025-06-02:initial");

  auto position = storedPosition(Mode::week, "2026-01-12");
  EXPECT_EQ(Store::unifiedSourcePosition(position, WidgetFamily::systemLarge),
            "unified-v2:large:week:2026-01-12:" + kRevision);
  EXPECT_EQ(Store::unifiedSourcePosition(position, WidgetFamily::systemExtraLarge),
            "unified-v2:extraLarge:week:2026-01-12:" + kRevision);
  // A small widget has no unified token, so the result is empty text.
  EXPECT_EQ(Store::unifiedSourcePosition(position, WidgetFamily::systemSmall), "");
  // Unlike the per-mode tokens, the unified one does not write "initial" for a missing revision:
  // the last field is left empty and its colon stays.
  position.revision.reset();
  EXPECT_EQ(Store::unifiedSourcePosition(position, WidgetFamily::systemMedium),
            "unified-v2:medium:week:2026-01-12:");

  struct Case {
    const char* token;
    std::optional<WidgetFamily> family;
  };
  // A token must have exactly five fields between colons, the exact prefix and a family name in
  // the right letter case. The other fields are not checked, so "unified-v2:extraLarge:::" is
  // accepted with three empty ones, while a sixth field or a missing one is refused.
  const Case cases[] = {
      {"unified-v2:medium:week:2025-06-02:", WidgetFamily::systemMedium},
      {"unified-v2:large:month:2025-06-01:r", WidgetFamily::systemLarge},
      {"unified-v2:extraLarge:::", WidgetFamily::systemExtraLarge},
      {"unified-v2:large:month:2025-06-01:r:x", std::nullopt},
      {"unified-v2:large", std::nullopt},
      {"unified-v2:small:week:2025-06-02:", std::nullopt},
      {"unified-v2:Large:week:2025-06-02:", std::nullopt},
      {"unified-v1:large:week:2025-06-02:", std::nullopt},
      {"unified:large:week:2025-06-02:", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Store::unifiedFamily(c.token), c.family) << c.token;
}

TEST(GridFiles, NamesAreHashesOfViewLayoutAndAccount) {
  // The folder need not exist, since these tests compare paths and open nothing.
  const fs::path container = "/c";
  const auto folder = container / "calendar-grid-positions";
  EXPECT_EQ(Store::location(kView, Mode::month, kAccountKey, container),
            folder / (sha256Hex(kView + ":month:" + kAccountKey) + ".json"));
  EXPECT_EQ(Store::location(kView, Mode::week, kAccountKey, container),
            folder / (sha256Hex(kView + ":week-config-v1:" + kAccountKey) + ".json"));
  // Week and fortnight share one file, so a position saved for either is found under the same
  // name.
  EXPECT_EQ(Store::location(kView, Mode::fortnight, kAccountKey, container),
            Store::location(kView, Mode::week, kAccountKey, container));
  EXPECT_EQ(Store::unifiedLocation(kView, kAccountKey, WidgetFamily::systemLarge, container),
            folder / (sha256Hex(kView + ":unified-config-v2:large:" + kAccountKey) + ".json"));
  EXPECT_EQ(Store::unifiedLocation(kView, kAccountKey, WidgetFamily::systemExtraLarge, container),
            folder / (sha256Hex(kView + ":unified-config-v2:extraLarge:" + kAccountKey) + ".json"));
  EXPECT_EQ(Store::unifiedLocation(kView, kAccountKey, std::nullopt, container),
            folder / (sha256Hex(kView + ":unified-config-v1:" + kAccountKey) + ".json"));
  // A family without a unified position of its own falls back to the name used when no family is
  // given.
  EXPECT_EQ(Store::unifiedLocation(kView, kAccountKey, WidgetFamily::systemSmall, container),
            Store::unifiedLocation(kView, kAccountKey, std::nullopt, container));
  EXPECT_NE(Store::unifiedLocation(kView, kAccountKey, WidgetFamily::systemMedium, container),
            Store::unifiedLocation(kView, kAccountKey, WidgetFamily::systemLarge, container));
  // Letter case of the view id does not matter; the account key is taken as it is.
  std::string upper = kView;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Store::location(upper, Mode::month, kAccountKey, container),
            Store::location(kView, Mode::month, kAccountKey, container));
  EXPECT_NE(Store::location(kView, Mode::month, std::string(64, 'A'), container),
            Store::location(kView, Mode::month, kAccountKey, container));
  // Whatever the texts hold, the file stays a hash inside the folder.
  const auto odd = Store::location("../../etc/passwd", Mode::month, "/x/../y", container);
  EXPECT_EQ(odd.parent_path(), folder);
  // 64 hexadecimal digits of the hash plus the five characters of ".json".
  EXPECT_EQ(odd.filename().string().size(), 64u + 5u);
}

TEST(GridFiles, ReadsOnlySmallRegularFilesThatDecode) {
  TemporaryDirectory dir;
  const auto valid = storedPosition(Mode::week, "2026-01-12").jsonValue().encoded();
  // Trailing spaces keep the JSON valid, so size alone separates the accepted 4096 bytes from the
  // refused 4097. The size must not be below that of the valid text, or the unsigned subtraction
  // would wrap.
  const auto padded = [&](std::size_t size) {
    return valid + std::string(size - valid.size(), ' ');
  };
  writeFile(dir / "exact", padded(4096));
  writeFile(dir / "over", padded(4097));
  writeFile(dir / "valid", valid);
  writeFile(dir / "not-json", "week");
  writeFile(dir / "empty", "");
  fs::create_directory(dir / "folder");
  // The link points to a file that reads well, so a refusal can only come from its being a link.
  fs::create_symlink(dir / "valid", dir / "link");
  // Opening a pipe for reading normally waits for a writer, and there is none here. A reader that
  // opened it that way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  EXPECT_EQ(Store::read(dir / "valid"), storedPosition(Mode::week, "2026-01-12"));
  EXPECT_TRUE(Store::read(dir / "exact"));
  for (const char* name : {"over", "not-json", "empty", "folder", "link", "fifo", "missing"}) {
    EXPECT_FALSE(Store::read(dir / name)) << name;
  }
}

}  // namespace
