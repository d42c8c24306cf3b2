#include "platform/widgetd/connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/file_descriptor.h"

namespace {

using platform::foundation::FileDescriptor;
using platform::widgetd::Connection;
using platform::widgetd::connectionGivingWay;
using platform::widgetd::connectionHoldingTheMost;
using platform::widgetd::connectionLimit;
using platform::widgetd::descriptorsOpen;
using Stage = Connection::Stage;

constexpr std::int64_t kPatience = 5000;

// A control connection at instant 1000 and the peer's end of it.
struct Pair {
  Pair() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
      throw std::runtime_error("no socket pair");
    connection =
        std::make_unique<Connection>(ends[0], Connection::Socket::control, 1024, 1000, kPatience);
    peer = FileDescriptor(ends[1]);
  }
  // What the peer can read now.
  std::string drain() const {
    std::string bytes;
    char buffer[65536];
    for (ssize_t count; (count = ::read(peer.get(), buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(count));
    return bytes;
  }

  std::unique_ptr<Connection> connection;
  FileDescriptor peer;
};

TEST(Connection, ARequestMustComeWithinItsPatience) {
  Pair pair;
  EXPECT_EQ(pair.connection->stage(), Stage::reading);
  EXPECT_EQ(pair.connection->pollEntry().events, POLLIN);
  EXPECT_EQ(pair.connection->deadline(), 1000 + kPatience);
  EXPECT_FALSE(pair.connection->expired(1000 + kPatience - 1));
  EXPECT_TRUE(pair.connection->expired(1000 + kPatience));
}

TEST(Connection, APeerThatDoesNotReadNeverHoldsTheWriterAndIsDroppedInTime) {
  Pair pair;
  std::atomic<int> wakes = 0;
  auto sink = pair.connection->answerSink([&wakes] { ++wakes; });

  // While the answer is made, nothing is waited for and no time runs out.
  EXPECT_EQ(pair.connection->pollEntry().fd, -1);
  EXPECT_EQ(pair.connection->deadline(), std::nullopt);
  pair.connection->write(2000);
  EXPECT_EQ(pair.connection->stage(), Stage::preparing);
  EXPECT_FALSE(pair.connection->expired(1000000));

  // Far more than any socket buffer holds, answered on another thread.
  std::string answer(8 * 1024 * 1024, 'a');
  answer.back() = '\n';
  std::thread([&sink, answer] { sink(answer); }).join();
  EXPECT_EQ(wakes, 1);

  pair.connection->write(10000);  // returns with what the socket took
  EXPECT_EQ(pair.connection->stage(), Stage::writing);
  EXPECT_EQ(pair.connection->pollEntry().events, POLLOUT);
  EXPECT_EQ(pair.connection->deadline(), 10000 + kPatience);
  pair.connection->write(12000);  // nothing taken: the time keeps running
  EXPECT_EQ(pair.connection->deadline(), 10000 + kPatience);

  // Each piece the peer takes gives it its patience again.
  std::string received = pair.drain();
  ASSERT_FALSE(received.empty());
  ASSERT_LT(received.size(), answer.size());
  pair.connection->write(14000);
  EXPECT_EQ(pair.connection->deadline(), 14000 + kPatience);
  EXPECT_FALSE(pair.connection->expired(14000 + kPatience - 1));
  EXPECT_TRUE(pair.connection->expired(14000 + kPatience));

  // Read to the end, the answer is whole and the connection done.
  for (int round = 0; pair.connection->stage() == Stage::writing && round < 10000; ++round) {
    received += pair.drain();
    pair.connection->write(15000);
  }
  received += pair.drain();
  EXPECT_EQ(pair.connection->stage(), Stage::over);
  EXPECT_TRUE(pair.connection->expired(15000));
  EXPECT_EQ(received.size(), answer.size());
  EXPECT_TRUE(received == answer);
}

// An answer in pieces is made only as far as the socket takes it: a peer
// that reads nothing has a socket's worth (and a piece) made and held, not
// the whole answer; one that reads gets all of it, in order.
TEST(Connection, AnAnswerInPiecesIsMadeAsThePeerTakesIt) {
  Pair pair;
  std::atomic<int> wakes = 0;
  auto sinks = pair.connection->answerSinks([&wakes] { ++wakes; });
  constexpr int kPieces = 2000;
  constexpr std::size_t kPiece = 8 * 1024;  // 16 MB in all
  int made = 0;
  std::string expected;
  for (int i = 0; i < kPieces; ++i) expected += std::string(kPiece - 1, 'a' + i % 26) + '\n';
  std::thread([&] {
    sinks.inPieces([&made]() -> std::optional<std::string> {
      if (made == kPieces) return std::nullopt;
      const int i = made++;
      return std::string(kPiece - 1, static_cast<char>('a' + i % 26)) + '\n';
    });
  }).join();
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(made, 0);  // nothing is made on the thread that answers

  pair.connection->write(2000);
  EXPECT_EQ(pair.connection->stage(), Stage::writing);
  int buffer = 0;
  socklen_t size = sizeof buffer;
  ASSERT_EQ(::getsockopt(pair.connection->descriptor(), SOL_SOCKET, SO_SNDBUF, &buffer, &size), 0);
  const auto ahead = static_cast<std::size_t>(buffer) + 2 * 64 * 1024;
  EXPECT_LE(static_cast<std::size_t>(made) * kPiece, ahead);
  EXPECT_LE(pair.connection->held(), 64 * 1024 + kPiece);
  pair.connection->write(3000);  // nothing taken: nothing more made
  EXPECT_LE(static_cast<std::size_t>(made) * kPiece, ahead);

  std::string received;
  for (int round = 0; pair.connection->stage() == Stage::writing && round < 100000; ++round) {
    received += pair.drain();
    pair.connection->write(4000);
    EXPECT_LE(pair.connection->held(), 64 * 1024 + kPiece);
  }
  received += pair.drain();
  EXPECT_EQ(pair.connection->stage(), Stage::over);
  EXPECT_EQ(made, kPieces);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
  EXPECT_EQ(pair.connection->held(), 0u);
}

TEST(Connection, APeerThatLeftEndsTheWriting) {
  Pair pair;
  auto sink = pair.connection->answerSink([] {});
  pair.peer.closeQuietly();
  sink(std::string(1024 * 1024, 'a'));
  pair.connection->write(2000);  // no SIGPIPE
  EXPECT_EQ(pair.connection->stage(), Stage::over);
}

// A connection brought to a stage: its answer made but not delivered
// (preparing), or delivered and more than its peer, which reads nothing,
// has room for (writing).
void bringTo(Connection& connection, Stage stage) {
  if (stage == Stage::over) connection.end();
  if (stage != Stage::preparing && stage != Stage::writing) return;
  auto sink = connection.answerSink([] {});
  if (stage == Stage::writing) {
    sink(std::string(1024 * 1024, 'a'));
    connection.write(2000);
  }
}

TEST(Connection,
     TheOldestThatHasNotSentItsRequestGivesWayThenTheOldestAnsweredThenTheOldestWaiting) {
  const struct {
    std::vector<Stage> held;  // oldest first
    std::optional<std::size_t> givingWay;
  } cases[] = {
      {{}, std::nullopt},
      {{Stage::preparing, Stage::writing, Stage::reading, Stage::reading}, 2},
      {{Stage::reading, Stage::preparing, Stage::reading}, 0},
      {{Stage::preparing, Stage::writing, Stage::preparing, Stage::writing}, 1},
      {{Stage::preparing, Stage::preparing}, 0},
      {{Stage::reading, Stage::writing, Stage::over}, 2},
  };
  for (const auto& test : cases) {
    std::vector<Pair> pairs(test.held.size());
    std::vector<std::unique_ptr<Connection>> held;
    for (std::size_t i = 0; i < test.held.size(); ++i) {
      bringTo(*pairs[i].connection, test.held[i]);
      ASSERT_EQ(pairs[i].connection->stage(), test.held[i]);
      held.push_back(std::move(pairs[i].connection));
    }
    EXPECT_EQ(connectionGivingWay(held), test.givingWay) << "of " << test.held.size();
  }
}

TEST(Connection, OneLetGoIsToldWhyUnlessItsAnswerHasBegun) {
  const std::string notice = "{\"status\":1}\n";
  for (const auto stage : {Stage::reading, Stage::preparing, Stage::writing}) {
    SCOPED_TRACE(static_cast<int>(stage));
    Pair pair;
    std::function<void(std::string)> sink;
    if (stage != Stage::reading) sink = pair.connection->answerSink([] {});
    if (stage == Stage::writing) {
      sink(std::string(1024 * 1024, 'a'));
      pair.connection->write(2000);
    }
    pair.connection->giveUp(notice);
    EXPECT_EQ(pair.connection->stage(), Stage::over);
    EXPECT_TRUE(pair.connection->expired(2000));
    EXPECT_EQ(pair.connection->pollEntry().fd, -1);
    // An answer made after it was let go goes nowhere.
    if (stage == Stage::preparing) sink("the answer\n");
    pair.connection->write(3000);
    const auto received = pair.drain();
    if (stage == Stage::writing) {
      EXPECT_EQ(received.find_first_not_of('a'), std::string::npos);  // the answer, cut
    } else {
      EXPECT_EQ(received, notice);
    }
  }
}

// Connections get the descriptors free at start (those open at rest, its
// standard streams, sockets, signal, event and lock descriptors, are not)
// once the service's own work has what it needs: 7 for each extension's
// running request (its pipes, process descriptor and the pipe of its start)
// and 2 for a sanitizer's check, with room to spare for a drawing read and
// written, the desktop and page saved and the connection being taken.
TEST(Connection, ConnectionsLeaveTheServicesOwnWorkItsDescriptors) {
  for (const std::uint64_t free : {24, 64, 96, 128, 256, 1024}) {
    for (const std::size_t extensions : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(free) + " descriptors free, " + std::to_string(extensions) +
                   " extension(s)");
      const auto needed = 7 * extensions + 2;
      const auto limit = connectionLimit(free, extensions);
      if (free >= needed + 8 + 1) {
        EXPECT_LE(limit + needed + 8, free);
      }
      EXPECT_GE(limit, (free - needed) / 4);  // and not much more than that
    }
  }
  // However few there are, one client at a time is served, never more than
  // what is free; however many, the loop's every wait stays small.
  EXPECT_EQ(connectionLimit(0, 1), 1u);
  EXPECT_EQ(connectionLimit(10, 1), 1u);
  EXPECT_LE(connectionLimit(1u << 20, 1), 1024u);
  EXPECT_LE(connectionLimit(~std::uint64_t{0}, 1), 1024u);
}

TEST(Connection, DescriptorsOpenAreCounted) {
  const auto before = descriptorsOpen();
  EXPECT_GE(before, 3u);  // the standard streams at least
  Pair pair;
  EXPECT_EQ(descriptorsOpen(), before + 2);
}

// A connection holds what it has of its request and the answer it is
// writing; when they hold too much together, the one holding the most gives
// way, unless it is the only one holding any.
TEST(Connection, TheOneHoldingTheMostGivesWayWhenTheyHoldTooMuch) {
  std::vector<Pair> pairs(4);
  pairs[1].connection->reader().feed(std::string(600, 'r'));
  bringTo(*pairs[2].connection, Stage::writing);  // 1 MiB its peer does not take
  pairs[3].connection->reader().feed(std::string(900, 'r'));
  EXPECT_EQ(pairs[0].connection->held(), 0u);
  EXPECT_EQ(pairs[1].connection->held(), 600u);
  EXPECT_EQ(pairs[2].connection->held(), 1024u * 1024);

  std::vector<std::unique_ptr<Connection>> held;
  for (auto& pair : pairs) held.push_back(std::move(pair.connection));
  EXPECT_EQ(connectionHoldingTheMost(held), 2u);
  held.erase(held.begin() + 2);
  EXPECT_EQ(connectionHoldingTheMost(held), 2u);  // the 900 bytes
  held.erase(held.begin() + 2);
  EXPECT_EQ(connectionHoldingTheMost(held), std::nullopt);  // the only one holding any
  held.clear();
  EXPECT_EQ(connectionHoldingTheMost(held), std::nullopt);

  // An answer read whole is held no more.
  Pair read;
  auto sink = read.connection->answerSink([] {});
  sink(std::string(100 * 1024, 'a'));
  read.connection->write(2000);
  while (read.connection->stage() == Stage::writing) {
    read.drain();
    read.connection->write(2000);
  }
  EXPECT_EQ(read.connection->held(), 0u);
}

}  // namespace
