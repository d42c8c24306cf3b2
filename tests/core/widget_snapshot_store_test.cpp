/*
 * Checks which snapshot files the store loads and which of those count as ready to show. Most
 * tests edit the sample document, write it into a temporary container and ask the store at a fixed
 * time, so reading, decoding and acceptance are exercised together. Loading covers the file's
 * kind, size, schema, day count and times; readiness adds expiry, privacy state, account and time
 * zone. The last test skips the file and hands a snapshot directly to the acceptance check.
 */
#include "widgets/core/widget_snapshot_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "tests/support/container_fixture.h"
#include "tests/support/snapshot_fixture.h"
#include "tests/support/temporary_directory.h"

namespace {

using plenda::WidgetSnapshotStore;
using namespace plenda::testing;

// GoogleTest builds a new fixture for each test, so no test sees a container or an environment
// change left by another.
class SnapshotStore : public ::testing::Test {
 protected:
  void write(const JSONValue& document) { container.writeSnapshot(dumpJSON(document)); }
  ContainerFixture container;
};

TEST_F(SnapshotStore, LoadsAValidSnapshot) {
  write(sampleSnapshot());
  EXPECT_TRUE(WidgetSnapshotStore::load(kNow));
  EXPECT_TRUE(WidgetSnapshotStore::readySnapshot(kNow));
}

TEST_F(SnapshotStore, AcceptsAFileOfExactlyTheLimitAndRefusesOneByteMore) {
  std::string text = dumpJSON(sampleSnapshot());
  // Spaces after a JSON document are insignificant, so only the size changes and the content stays
  // valid. The subtraction needs a sample no longer than the limit, since an unsigned difference
  // would wrap.
  text.append(WidgetSnapshotStore::kMaxFileSize - text.size(), ' ');
  container.writeSnapshot(text);
  EXPECT_TRUE(WidgetSnapshotStore::load(kNow));
  container.writeSnapshot(text + " ");
  EXPECT_FALSE(WidgetSnapshotStore::load(kNow));
}

TEST_F(SnapshotStore, RefusesWhatIsNotARegularFileWithoutHanging) {
  const auto path = container.container() / "snapshot.json";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(WidgetSnapshotStore::load(kNow));  // a FIFO without writer must not block
  // The FIFO has to be removed first because the directory takes the same path.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(WidgetSnapshotStore::load(kNow));
  std::filesystem::remove(path);
  EXPECT_FALSE(WidgetSnapshotStore::load(kNow));  // missing
}

TEST_F(SnapshotStore, GeneratedAtMayLieAtMostAMinuteAhead) {
  JSONValue doc = sampleSnapshot();
  // Times in the document are milliseconds while kNow is in seconds. Exactly 60000 ms ahead is
  // still accepted and 60001 is refused.
  member(doc, "generatedAt") = kNowMs + 60000;
  write(doc);
  EXPECT_TRUE(WidgetSnapshotStore::load(kNow));
  member(doc, "generatedAt") = kNowMs + 60001;
  write(doc);
  EXPECT_FALSE(WidgetSnapshotStore::load(kNow));
  member(doc, "generatedAt") = -1e300;  // no lower bound
  write(doc);
  EXPECT_TRUE(WidgetSnapshotStore::load(kNow));
}

TEST_F(SnapshotStore, AcceptsAtMostAHundredDays) {
  JSONValue doc = sampleSnapshot();
  // This refers to the array inside doc, so days pushed here are part of what is written next. The
  // added days share one date, which shows that a repeated date is no reason to refuse.
  auto& days = *member(doc, "days").array();
  while (days.size() < 100) days.push_back(sampleDay("2027-01-01"));
  write(doc);
  EXPECT_TRUE(WidgetSnapshotStore::load(kNow));
  days.push_back(sampleDay("2027-01-02"));
  write(doc);
  EXPECT_FALSE(WidgetSnapshotStore::load(kNow));
}

TEST_F(SnapshotStore, RefusesOtherSchemaVersions) {
  JSONValue doc = sampleSnapshot();
  member(doc, "schemaVersion") = 2;
  write(doc);
  EXPECT_FALSE(WidgetSnapshotStore::load(kNow));
}

TEST_F(SnapshotStore, ExpiredSnapshotsLoadButAreNotReady) {
  JSONValue doc = sampleSnapshot();
  // The end of validity is exclusive: a snapshot whose validUntil equals the current time has
  // expired, and one millisecond more makes it ready.
  member(doc, "validUntil") = kNowMs;
  write(doc);
  EXPECT_TRUE(WidgetSnapshotStore::load(kNow));
  EXPECT_FALSE(WidgetSnapshotStore::readySnapshot(kNow));
  member(doc, "validUntil") = kNowMs + 1;
  write(doc);
  EXPECT_TRUE(WidgetSnapshotStore::readySnapshot(kNow));
}

TEST_F(SnapshotStore, ReadyNeedsExactlyReadyAnAccountAndTheDeviceZone) {
  // Each call starts from a new sample, so just one field differs from a ready snapshot and
  // earlier changes do not add up.
  const auto readyWith = [&](const char* key, const JSONValue& value) {
    JSONValue doc = sampleSnapshot();
    member(doc, key) = value;
    write(doc);
    return WidgetSnapshotStore::readySnapshot(kNow).has_value();
  };
  EXPECT_FALSE(readyWith("privacyState", "Ready"));
  EXPECT_FALSE(readyWith("privacyState", "locked"));
  EXPECT_FALSE(readyWith("accountKey", ""));
  EXPECT_TRUE(readyWith("accountKey", "not-hex-at-all"));
  EXPECT_FALSE(readyWith("timeZone", "Europe/Paris"));
  // The explicit length keeps the NUL: "Asia/Shanghai" has 13 characters and the string has 14. A
  // comparison that stopped at the NUL would take the two names for equal.
  EXPECT_FALSE(readyWith("timeZone", std::string("Asia/Shanghai\0", 14)));
}

TEST_F(SnapshotStore, UnknownZoneLoadsButIsReadyOnlyWhenTheDeviceNamesItToo) {
  JSONValue doc = sampleSnapshot();
  member(doc, "timeZone") = "Mars/Olympus";
  write(doc);
  EXPECT_TRUE(WidgetSnapshotStore::load(kNow));
  EXPECT_FALSE(WidgetSnapshotStore::readySnapshot(kNow));
  // The file is unchanged and only the device's zone moves. Readiness compares the names and does
  // not ask whether such a zone exists.
  container.environment().set("TZ", "Mars/Olympus");
  EXPECT_TRUE(WidgetSnapshotStore::readySnapshot(kNow));
}

TEST_F(SnapshotStore, NeedsAGroupAndItsContainer) {
  write(sampleSnapshot());
  {
    ScopedMainBundle noGroup(std::string(), std::string("plenda"));
    EXPECT_FALSE(WidgetSnapshotStore::load(kNow));
  }
  {
    ScopedMainBundle otherGroup(std::string("group.other"), std::string("plenda"));
    EXPECT_FALSE(WidgetSnapshotStore::load(kNow));
  }
  // The replaced bundles end with their blocks. Loading again shows that the file was good
  // throughout and only the group stood in the way.
  EXPECT_TRUE(WidgetSnapshotStore::load(kNow));
}

TEST(SnapshotAcceptance, NonFiniteTimesAreRefused) {
  plenda::WidgetSnapshot snapshot;
  snapshot.schemaVersion = 1;
  snapshot.generatedAt = kNowMs;
  snapshot.validUntil = kNowMs + 1000;
  EXPECT_TRUE(WidgetSnapshotStore::isAcceptable(snapshot, kNow));
  // Comparisons with NaN are false, so a mere "too far ahead" test would let it through.
  // Finiteness needs a check of its own.
  snapshot.generatedAt = std::nan("");
  EXPECT_FALSE(WidgetSnapshotStore::isAcceptable(snapshot, kNow));
  snapshot.generatedAt = kNowMs;
  snapshot.validUntil = INFINITY;
  EXPECT_FALSE(WidgetSnapshotStore::isAcceptable(snapshot, kNow));
}

}  // namespace
