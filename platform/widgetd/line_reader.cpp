/*
 * Bytes arrive in pieces of any size, and line_ carries the unfinished line from one feed to the
 * next. Each line's end goes through next(), which readies the reader for another; parseReloadLine
 * then reads a single complete line.
 */
#include "platform/widgetd/line_reader.h"

namespace platform::widgetd {
namespace {

// The room a reader keeps between lines; a larger line's goes with it.
constexpr std::size_t kKeptRoom = 4096;

}  // namespace

void LineReader::next() {
  if (line_.capacity() > kKeptRoom) {
    // clear() would keep the large buffer; swapping with an empty string gives it up.
    std::string().swap(line_);
  } else {
    line_.clear();
  }
  overlong_ = false;
}

std::vector<std::string> LineReader::feed(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    const auto piece = bytes.substr(0, end);
    // Checked before appending, so line_ never outgrows the limit. With a limit of 5, "abc" and
    // then "def" makes 6: the line is emptied and the rest skipped up to its newline.
    if (!overlong_ && line_.size() + piece.size() > limit_) {
      next();
      overlong_ = true;
    }
    if (!overlong_) line_.append(piece);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
    if (overlong_) {
      dropped_ = true;
    } else {
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      lines.push_back(std::move(line_));
    }
    next();
  }
  return lines;
}

std::vector<std::string> LineReader::finish() {
  std::vector<std::string> lines;
  if (overlong_) {
    dropped_ = true;
  } else if (!line_.empty()) {
    lines.push_back(std::move(line_));
  }
  next();
  return lines;
}

std::optional<ReloadRequest> parseReloadLine(std::string_view line) {
  if (line == "reload-all") return ReloadRequest{true, {}};
  constexpr std::string_view prefix = "reload-kind ";
  if (!line.starts_with(prefix)) return std::nullopt;
  const auto kind = line.substr(prefix.size());
  if (kind.empty()) return std::nullopt;
  for (const char c : kind) {
    const auto byte = static_cast<unsigned char>(c);
    // Spaces, control characters and DEL are refused. Being unsigned, bytes from 0x80 up pass, so
    // UTF-8 names work.
    if (byte <= 0x20 || byte == 0x7f) return std::nullopt;
  }
  return ReloadRequest{false, std::string(kind)};
}

}  // namespace platform::widgetd
