#pragma once

#include <cstddef>
#include <functional>

#include "platform/foundation/localized_error.h"

namespace plenda {

// The grid navigation error. Its description is always one of two fixed
// messages; the navigation intent shows `unavailable` and finishes quietly
// on `stalePosition`.
class CalendarGridError : public platform::foundation::LocalizedError {
 public:
  enum class Case { unavailable, stalePosition };

  // The snapshot, account, time zone, view id, family or mode cannot be used now.
  static CalendarGridError unavailable() { return CalendarGridError(Case::unavailable); }
  // The button or configuration run no longer matches the stored state.
  static CalendarGridError stalePosition() { return CalendarGridError(Case::stalePosition); }

  Case errorCase() const { return case_; }
  static const char* errorDescription(Case errorCase);

  static constexpr const char* kUnavailableText = "请打开 Plenda清单并解锁后重试。";
  static constexpr const char* kStalePositionText = "日历内容已更新，请在当前视图重新操作。";

  friend bool operator==(const CalendarGridError& a, const CalendarGridError& b) {
    return a.case_ == b.case_;
  }

 private:
  explicit CalendarGridError(Case errorCase)
      : LocalizedError(errorDescription(errorCase)), case_(errorCase) {}
  Case case_;
};

}  // namespace plenda

template <>
struct std::hash<plenda::CalendarGridError> {
  std::size_t operator()(const plenda::CalendarGridError& error) const noexcept {
    return std::hash<int>{}(static_cast<int>(error.errorCase()));
  }
};
