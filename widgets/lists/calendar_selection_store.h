#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/localized_error.h"
#include "widgets/core/widget_snapshot.h"
#include "widgets/lists/calendar_date_selection.h"

namespace plenda {

// The error of the date selection intent; its description is the whole
// message the system shows.
class CalendarSelectionError : public platform::foundation::LocalizedError {
 public:
  enum class Case { unavailable, staleDate };

  static CalendarSelectionError unavailable() { return {Case::unavailable, kUnavailableText}; }
  static CalendarSelectionError staleDate() { return {Case::staleDate, kStaleDateText}; }
  Case errorCase() const { return case_; }

  static constexpr const char* kUnavailableText = "请打开 Plenda清单并解锁后重试。";
  static constexpr const char* kStaleDateText = "日历已更新，请在当前月份重新选择日期。";

 private:
  CalendarSelectionError(Case errorCase, const char* text) : LocalizedError(text), case_(errorCase) {}
  Case case_;
};

// The selected day of each calendar overview view, one file per view and
// account in "calendar-selections". Operations only; nothing is cached.
struct CalendarSelectionStore {
  static constexpr const char* kFolder = "calendar-selections";

  // A UUID in its canonical text form, in either letter case.
  static bool validViewID(std::string_view viewID);

  // container/calendar-selections/<sha256Hex(lower-case view id ":" account)>.json
  static std::filesystem::path location(std::string_view viewID, std::string_view accountKey,
                                        const std::filesystem::path& container);

  static std::optional<CalendarDateSelection> read(const std::filesystem::path& file);

  // "yyyy-MM" of the instant in the snapshot's calendar.
  static std::string monthKey(const WidgetSnapshot& snapshot, double now);

  // Whether `date` is a strict "yyyy-MM-dd" key of the month `month`, names
  // a real day of the snapshot's calendar, and is one of the snapshot's days.
  static bool validDate(std::string_view date, std::string_view month, const WidgetSnapshot& snapshot);

  // The stored day of a view that may be shown at `now`: same view (letter
  // case aside), account and zone, chosen in the month of `now`, not dated
  // more than 60 s after now, and still a day of the snapshot. Nothing
  // otherwise; never throws, never writes, reads at most one file, and only
  // after the view id and the snapshot have passed their checks. Without a
  // container the App Group container is looked up.
  static std::optional<std::string> selectedDate(std::string_view viewID, const WidgetSnapshot& snapshot, double now,
                                                 const std::optional<std::filesystem::path>& container = std::nullopt);
};

}  // namespace plenda
