#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::widgetd {

// The service's log: one line per action, from any thread, each written
// whole and with control characters replaced by spaces.
class ServiceLog {
 public:
  explicit ServiceLog(std::ostream& out) : out_(out) {}
  void line(std::string_view text);

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

// The lines that clients of the sockets cause, with each client's repeats
// merged, so that a client sending the same thing without pause leaves a
// line a second rather than one per request. A client is a peer process.
// A line it caused already within the last second is held and counted, as
// is anything past the first few different lines it causes in a second;
// what a client has held is told in one line once a second has passed since
// its last line was told. A long line is cut at a few KiB and says its
// length. Used from any thread (the loop tells what is due); times in
// milliseconds of a monotonic clock, taken as the latest yet when a thread
// comes with an earlier one.
class ClientLines {
 public:
  explicit ClientLines(ServiceLog& log) : log_(log) {}

  void line(std::int64_t client, const std::string& text, std::int64_t now);
  // Tells what has been held for a second; forgets clients quiet for as long.
  void tellDue(std::int64_t now);
  // When tellDue has something to tell next.
  std::optional<std::int64_t> nextDue() const;
  // Tells everything held, at once (as the service stops).
  void tellAll(std::int64_t now);

  // Different lines of a client told at once in a second, at most.
  static constexpr std::size_t kShownPerSecond = 8;

 private:
  struct Client {
    std::int64_t since = 0;  // of the second under way
    std::size_t shown = 0;   // lines told at once in it
    std::int64_t lastSeen = 0;
    // Texts told or held within the last second, with when each came last.
    std::vector<std::pair<std::string, std::int64_t>> recent;
    // What is held, by text, in the order first held; and how many more
    // lines were held than room was kept for.
    std::vector<std::pair<std::string, std::uint64_t>> held;
    std::uint64_t others = 0;
  };
  void hold(Client& client, const std::string& text);
  void tell(std::int64_t key, Client& client, std::int64_t now);

  ServiceLog& log_;
  mutable std::mutex mutex_;
  std::int64_t latest_ = 0;
  std::map<std::int64_t, Client> clients_;
};

// What a client sent (a kind, a configuration), as a log line quotes it:
// whole when it is short, else its first bytes, cut between characters, in
// quotes and with its length: "KKKK…" (1000000 bytes).
std::string clientText(std::string_view text);

}  // namespace platform::widgetd
