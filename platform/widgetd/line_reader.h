#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::widgetd {

// Splits what a connection sends into lines ("\n"-terminated, a "\r" before
// it dropped). A line longer than the limit is dropped whole, up to its end.
// What it holds of a line shrinks back once the line is over.
class LineReader {
 public:
  explicit LineReader(std::size_t limit) : limit_(limit) {}

  // The lines completed by these bytes.
  std::vector<std::string> feed(std::string_view bytes);
  // At the end of the stream: the last line when it lacked its "\n".
  std::vector<std::string> finish();
  // Whether a line was dropped for its length since the last call.
  bool takeDroppedLine() { return std::exchange(dropped_, false); }
  // Whether the line being read is already over the limit (it will be dropped).
  bool overlong() const { return overlong_; }
  // The bytes it holds of the line being read, and the room kept for them.
  std::size_t held() const { return line_.size(); }
  std::size_t room() const { return line_.capacity(); }

 private:
  // Starts the next line, keeping no more room than a short line needs.
  void next();

  std::size_t limit_;
  std::string line_;
  bool overlong_ = false;
  bool dropped_ = false;
};

// A reload request of the widget centre: "reload-all" or "reload-kind <Kind>".
struct ReloadRequest {
  bool all = false;
  std::string kind;  // when not all
};
// Nothing for any other line.
std::optional<ReloadRequest> parseReloadLine(std::string_view line);

}  // namespace platform::widgetd
