#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/file_descriptor.h"
#include "platform/widgetd/line_reader.h"

namespace platform::widgetd {

// An answer made as it goes out: each call gives the next piece of its text,
// nothing once all is given. Called on the loop's thread, and only when the
// socket has taken what came before, so that a peer that does not read holds
// one piece, not the whole answer.
using AnswerPieces = std::function<std::optional<std::string>()>;

// One peer of the control or the reload socket, served by the service's loop
// without ever waiting on it: its request is read as it comes, and its
// answer, made on whichever thread (whole, or as pieces made on the loop as
// the socket takes them), is kept here and written as the socket takes it.
// A peer has `patience` milliseconds to send its request, and as long again
// for each piece of its answer that it leaves untaken; past that it is
// dropped. Times are milliseconds of a monotonic clock.
class Connection {
 public:
  enum class Socket { control, reload };
  enum class Stage {
    reading,    // its request is coming
    preparing,  // its answer is being made
    writing,    // its answer is going out
    over,       // nothing more to do, or the peer is gone
  };

  // Takes the descriptor (non-blocking) and closes it when it goes away.
  Connection(int fd, Socket socket, std::size_t lineLimit, std::int64_t now, std::int64_t patience);

  int descriptor() const { return fd_.get(); }
  Socket socket() const { return socket_; }
  // The peer process (its pid as it connected; 0 when unknown), whose
  // repeated log lines are merged.
  std::int64_t client() const { return client_; }
  Stage stage() const { return stage_; }
  LineReader& reader() { return reader_; }

  // What the loop waits for on it: nothing (a negative descriptor) while its
  // answer is being made or once it is over.
  pollfd pollEntry() const;
  // Until when it may stay as it is; none while its answer is being made.
  std::optional<std::int64_t> deadline() const { return deadline_; }
  // Whether the loop is done with it at `now`: over, or out of time.
  bool expired(std::int64_t now) const;

  // Ends the reading: from now on, where its one answer goes (from any
  // thread); `delivered` runs once the answer is there, to wake the loop.
  std::function<void(std::string bytes)> answerSink(std::function<void()> delivered);
  // The same, for an answer that may instead come in pieces: one of the two
  // is given, once.
  struct AnswerSinks {
    std::function<void(std::string bytes)> whole;
    std::function<void(AnswerPieces pieces)> inPieces;
  };
  AnswerSinks answerSinks(std::function<void()> delivered);
  // From then on, whether its answer is still awaited (from any thread): not
  // once it is let go or gone, when an answer delivered goes nowhere.
  std::function<bool()> answerAwaited() const;
  // Writes as much of a delivered answer as the socket takes now.
  void write(std::int64_t now);
  // Nothing more to read and nothing to answer.
  void end() { stage_ = Stage::over; }
  // The bytes it holds: what it has of a request, and an answer (or the
  // pieces of one made so far) going out.
  std::size_t held() const { return reader_.held() + out_.size(); }
  // Lets the peer go before its time: it is told `notice` (what the socket
  // takes now) unless part of an answer has reached it already, and any
  // answer delivered later goes nowhere.
  void giveUp(std::string_view notice);

 private:
  struct Answer {
    std::mutex mutex;
    std::optional<std::string> bytes;
    AnswerPieces pieces;
  };

  // Takes the next pieces into out_, up to a batch: false once none are left.
  bool takePieces();

  foundation::FileDescriptor fd_;
  Socket socket_;
  std::int64_t client_ = 0;
  LineReader reader_;
  std::int64_t patience_;
  Stage stage_ = Stage::reading;
  std::optional<std::int64_t> deadline_;
  std::shared_ptr<Answer> answer_;
  std::string out_;
  std::size_t sent_ = 0;
  AnswerPieces pieces_;  // what is still to be made of the answer
};

// Of the connections held, oldest first, the one that gives way when a new
// one comes and no more may be held: the oldest that has not sent a whole
// request; failing that, the oldest whose answer is going out (it has had
// its answer made); failing that, the oldest still waiting for its answer.
// None when nothing is held.
std::optional<std::size_t> connectionGivingWay(
    const std::vector<std::unique_ptr<Connection>>& held);

// The one that gives way when the service holds more bytes than it allows:
// the one holding the most (the oldest of those holding as much), unless it
// is the only one holding any. None when none gives way.
std::optional<std::size_t> connectionHoldingTheMost(
    const std::vector<std::unique_ptr<Connection>>& held);

// How many connections the service holds at once when `free` more
// descriptors may be opened (beyond those open at rest) and it runs
// `extensions` extensions: what is left once its own work is provided for
// (the extensions' processes, the pictures and the page it writes), at least
// one and at most a few hundred.
std::size_t connectionLimit(std::uint64_t free, std::size_t extensions);

// The fewest descriptors that must be free (beyond those open at rest) for
// the service to serve one connection while each of its `extensions`
// extensions runs a request: with fewer, their requests fail for want of
// descriptors whenever a client is connected.
std::uint64_t descriptorsNeeded(std::size_t extensions);

// How many descriptors the process has open.
std::uint64_t descriptorsOpen();

// How many more the process may open: its soft limit less those open.
std::uint64_t descriptorsFree();

}  // namespace platform::widgetd
