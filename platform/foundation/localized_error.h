#pragma once

#include <stdexcept>
#include <string>

namespace platform::foundation {

// An error whose description is the whole text a user is shown. Intents fail
// by throwing one; the system shows description().
class LocalizedError : public std::runtime_error {
 public:
  explicit LocalizedError(const std::string& description) : std::runtime_error(description) {}
  std::string description() const { return what(); }
};

}  // namespace platform::foundation
