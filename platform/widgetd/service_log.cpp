/*
 * Writes log lines whole and thins out those that clients cause. A client's new texts go to the
 * log at once up to a limit per window; repeats and surplus are counted instead, and a later call
 * to line, tellDue or tellAll sums them up in one log line. A client that falls silent gets its
 * summary only through the last two, so the caller has to run tellDue at the time nextDue gives.
 * The client table has its own mutex, which stays locked while the log takes its own.
 */
#include "platform/widgetd/service_log.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/foundation/utf8.h"

namespace platform::widgetd {
namespace {

constexpr std::int64_t kSecond = 1000;
// Texts of a client remembered to know its repeats, and held with counts.
constexpr std::size_t kRecentTexts = 16;
constexpr std::size_t kHeldTexts = 4;
// What a client sent is quoted whole up to this many bytes, and cut there.
constexpr std::size_t kQuotedBytes = 100;
// A line a client causes is cut at this many bytes: what it carries beyond
// what the client sent (an intent's error, a link) is remembered for its
// repeats, and both the log and what is remembered stay small.
constexpr std::size_t kClientLineBytes = 4096;

std::string times(std::uint64_t count) {
  return count == 1 ? std::string("once") : std::to_string(count) + " times";
}

// The first `bytes` of `text` (which is longer), cut between characters.
std::string_view firstBytes(std::string_view text, std::size_t bytes) {
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  // With a three-byte character at bytes 98 to 100 and a limit of 100, the cut moves back to 98
  // and drops the character whole.
  return text.substr(0, bytes);
}

}  // namespace

void ServiceLog::line(std::string_view text) {
  // The newline is added after oneLine, so that it is not treated as part of the text.
  std::string line = "widgetd: " + foundation::oneLine(text) + "\n";
  std::lock_guard lock(mutex_);
  out_ << line << std::flush;
}

void ClientLines::line(std::int64_t key, const std::string& whole, std::int64_t now) {
  // Cut before it is compared: long lines with the same kept bytes and the same length count as
  // repeats.
  const std::string text =
      whole.size() <= kClientLineBytes
          ? whole
          : std::string(firstBytes(whole, kClientLineBytes)) + "\u2026 (" +
                std::to_string(whole.size()) + " bytes)";
  std::lock_guard lock(mutex_);
  now = latest_ = std::max(latest_, now);
  auto [found, fresh] = clients_.try_emplace(key);
  auto& client = found->second;
  if (fresh) client.since = now;
  if (now - client.since >= kSecond) {
    // Told before `since` moves, because tell works out the span from it.
    if (!client.held.empty() || client.others > 0) tell(key, client, now);
    client.since = now;
    client.shown = 0;
  }
  client.lastSeen = now;
  // This runs by each text's own age, not by the window: one told at 900 in a window begun at 0 is
  // still a repeat at 1100, though a new window has opened.
  std::erase_if(client.recent, [now](const auto& seen) { return now - seen.second >= kSecond; });
  const auto seen = std::find_if(client.recent.begin(), client.recent.end(),
                                 [&text](const auto& entry) { return entry.first == text; });
  if (seen != client.recent.end()) {
    // Renewing the time keeps a text sent without pause a repeat, so it shows up only in
    // summaries.
    seen->second = now;
    hold(client, text);
    return;
  }
  if (client.recent.size() >= kRecentTexts) {
    client.recent.erase(std::min_element(
        client.recent.begin(), client.recent.end(),
        [](const auto& a, const auto& b) { return a.second < b.second; }));
  }
  // Remembered even when past the limit, so its repeats are held too.
  client.recent.emplace_back(text, now);
  if (client.shown < kShownPerSecond) {
    ++client.shown;
    log_.line(text);
  } else {
    hold(client, text);
  }
}

// Expects `mutex_` to be held, as does tell. `others` counts lines, not different texts.
void ClientLines::hold(Client& client, const std::string& text) {
  const auto held = std::find_if(client.held.begin(), client.held.end(),
                                 [&text](const auto& entry) { return entry.first == text; });
  if (held != client.held.end()) {
    ++held->second;
  } else if (client.held.size() < kHeldTexts) {
    client.held.emplace_back(text, 1);
  } else {
    ++client.others;
  }
}

// Leaves `since` and `shown` to the caller. A text held three times over 1500 ms ends in "(3 times
// more from process 42 in 1.5 s)".
void ClientLines::tell(std::int64_t key, Client& client, std::int64_t now) {
  char span[32];
  std::snprintf(span, sizeof span, "%.1f", static_cast<double>(now - client.since) / kSecond);
  const std::string who = "from process " + (key > 0 ? std::to_string(key) : std::string("?")) +
                          " in " + span + " s";
  std::string text;
  if (client.held.size() == 1 && client.others == 0) {
    text = client.held.front().first + " (" + times(client.held.front().second) + " more " + who +
           ")";
  } else {
    text = "more " + who + ":";
    const char* separator = " ";
    for (const auto& [line, count] : client.held) {
      text += separator + line + " (" + times(count) + ")";
      separator = "; ";
    }
    if (client.others > 0) text += separator + std::to_string(client.others) + " other line(s)";
  }
  log_.line(text);
  client.held.clear();
  client.others = 0;
}

void ClientLines::tellDue(std::int64_t now) {
  std::lock_guard lock(mutex_);
  now = latest_ = std::max(latest_, now);
  for (auto it = clients_.begin(); it != clients_.end();) {
    auto& client = it->second;
    if (now - client.since >= kSecond) {
      if (!client.held.empty() || client.others > 0) {
        tell(it->first, client, now);
        // A new window starts here, so the client is forgotten on a later pass at the earliest.
        client.since = now;
        client.shown = 0;
      } else if (now - client.lastSeen >= kSecond) {
        it = clients_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

std::optional<std::int64_t> ClientLines::nextDue() const {
  std::lock_guard lock(mutex_);
  std::optional<std::int64_t> due;
  // Mirrors tellDue's conditions: with nothing held, `since` 0 and `lastSeen` 700, the client is
  // due at 1700.
  for (const auto& [key, client] : clients_) {
    // One that has nothing held is due to be forgotten.
    const auto at = client.held.empty() && client.others == 0
                        ? std::max(client.since, client.lastSeen) + kSecond
                        : client.since + kSecond;
    if (!due || at < *due) due = at;
  }
  return due;
}

void ClientLines::tellAll(std::int64_t now) {
  std::lock_guard lock(mutex_);
  now = latest_ = std::max(latest_, now);
  for (auto& [key, client] : clients_) {
    if (!client.held.empty() || client.others > 0) tell(key, client, now);
  }
  clients_.clear();
}

std::string clientText(std::string_view text) {
  if (text.size() <= kQuotedBytes) return std::string(text);
  return "\"" + std::string(firstBytes(text, kQuotedBytes)) + "\u2026\" (" +
         std::to_string(text.size()) + " bytes)";
}

}  // namespace platform::widgetd
