/*
 * Turns a timeline entry into a JSON object, working out the content state during the conversion,
 * so the entry's snapshot, date and selection must be final before the call.
 */
#include "widgets/core/plenda_entry_json.h"

#include "platform/widgetkit/widget_provider.h"

namespace plenda {

using platform::foundation::JSONValue;

JSONValue timelineEntryJSON(const PlendaEntry& entry) {
  JSONValue::Object object{
      {"date", platform::widgetkit::millisecondsJSON(entry.date)},
      {"state", contentStateName(entry.state())},
      {"preview", entry.preview},
      {"selectedListId", entry.selectedListId},
      {"showExpired", entry.showExpired},
      {"showAddButton", entry.showAddButton},
  };
  // Leaving the key out lets a reader tell an unset view from an empty id.
  if (entry.calendarViewID) object.emplace("calendarViewID", *entry.calendarViewID);
  if (entry.selectedCalendarDateKey) object.emplace("selectedCalendarDateKey", *entry.selectedCalendarDateKey);
  // Only the time of generation is written; the account key and the tasks stay out of the
  // timeline.
  if (entry.snapshot) {
    object.emplace("snapshot",
                   JSONValue::Object{{"generatedAt", platform::widgetkit::numberJSON(entry.snapshot->generatedAt)}});
  }
  return object;
}

}  // namespace plenda
