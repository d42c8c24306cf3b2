#include "platform/widgetd/connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/foundation/file_descriptor.h"

namespace {

using platform::foundation::FileDescriptor;
using platform::widgetd::Connection;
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

TEST(Connection, APeerThatLeftEndsTheWriting) {
  Pair pair;
  auto sink = pair.connection->answerSink([] {});
  pair.peer.closeQuietly();
  sink(std::string(1024 * 1024, 'a'));
  pair.connection->write(2000);  // no SIGPIPE
  EXPECT_EQ(pair.connection->stage(), Stage::over);
}

}  // namespace
