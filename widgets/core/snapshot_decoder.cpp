/*
 * Turns the bytes of the snapshot document into a WidgetSnapshot in one pass, or gives nothing.
 * decode() hands the root cursor to decodeSnapshot, which passes nested values down to one decode
 * function per record type. Each of them matches keys in a chain of comparisons and writes
 * straight into the record its caller supplies. A false from any level travels up and ends the
 * decoding, so half-filled records never leave the file. Records with required keys also count
 * them off in a Required before they report success.
 */
#include "widgets/core/snapshot_decoder.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/foundation/json_document.h"

namespace plenda {
namespace {

using platform::foundation::JSONCursor;

// Key comparison with the literal's length known at compile time, so the
// byte comparison is inlined instead of a call per candidate key.
template <std::size_t N>
[[gnu::always_inline]] inline bool is(std::string_view key, const char (&literal)[N]) {
  // The array size counts the closing zero: "id" has N = 3, so two bytes are compared. The length
  // test must come first, as it keeps memcmp from reading past a shorter key.
  return key.size() == N - 1 && std::memcmp(key.data(), literal, N - 1) == 0;
}

// Tracks which required keys a record has seen.
class Required {
 public:
  // One bit per required key: a count of 4 gives (1 << 4) - 1 = 15, binary 1111. The count must
  // stay below the bit width of unsigned; the largest used here is 10.
  explicit Required(unsigned count) : all_((1u << count) - 1) {}
  // Returns true only so that it can stand before the && of a field's read. Marking before reading
  // does no harm, because a failed read fails the record anyway. Marking an index twice changes
  // nothing.
  bool mark(unsigned index) {
    seen_ |= 1u << index;
    return true;
  }
  // Equality works only while the indexes run from 0 to count - 1: a higher index would set a bit
  // outside all_, and the record could not complete any more.
  bool complete() const { return seen_ == all_; }

 private:
  unsigned all_;
  unsigned seen_ = 0;
};

// The type of the destination field picks the overload and with it the JSON type demanded. The
// parameters are non-const references, so nothing converts: a field of a new type needs its own
// overload.
bool required(JSONCursor& value, std::string& out) {
  return value.string(out);
}
bool required(JSONCursor& value, std::int64_t& out) {
  return value.integer(out);
}
bool required(JSONCursor& value, double& out) {
  return value.number(out);
}
bool required(JSONCursor& value, bool& out) {
  return value.boolean(out);
}

// An optional key: null gives an absent field, another type fails.
template <class T>
bool optional(JSONCursor& value, std::optional<T>& out) {
  // Null has to be caught before required(), which refuses it. The result is the same empty
  // optional that a missing key leaves behind.
  if (value.isNull()) {
    out.reset();
    return true;
  }
  // A failure fails the whole document, so decoding in place is safe.
  return required(value, out.emplace());
}

// Starts from an empty vector, so a key that came twice would replace the earlier elements instead
// of adding to them. Each element is appended with its default values first and then filled
// through the reference.
template <class T, class Decode>
bool arrayOf(JSONCursor& value, std::vector<T>& out, Decode decode) {
  out.clear();
  // Decoded in place: a failure discards everything anyway.
  return value.forEachElement([&](JSONCursor& child) { return decode(child, out.emplace_back()); });
}

// Keeps two cases apart: null, like a missing key, leaves no vector, while [] gives a vector with
// no elements.
template <class T, class Decode>
bool optionalArrayOf(JSONCursor& value, std::optional<std::vector<T>>& out, Decode decode) {
  if (value.isNull()) {
    out.reset();
    return true;
  }
  return arrayOf(value, out.emplace(), decode);
}

// emplace() builds a fresh record on each call, so optional fields from an earlier value cannot
// linger. When the record is present, it must pass its own decode function in full.
template <class T, class Decode>
bool optionalRecord(JSONCursor& value, std::optional<T>& out, Decode decode) {
  if (value.isNull()) {
    out.reset();
    return true;
  }
  return decode(value, out.emplace());
}

// The pattern the other records follow. To add a required key, give it the next free index and
// raise the count in the Required constructor too; changing just one of the two makes every record
// fail.
bool decodeTask(JSONCursor& value, WidgetTask& task) {
  Required seen(4);
  const bool ok = value.forEachField([&](std::string_view key, JSONCursor& field) {
    if (is(key, "id")) return seen.mark(0) && required(field, task.id);
    if (is(key, "title")) return seen.mark(1) && required(field, task.title);
    if (is(key, "complete")) return seen.mark(2) && required(field, task.complete);
    if (is(key, "color")) return seen.mark(3) && required(field, task.color);
    if (is(key, "date")) return optional(field, task.date);
    if (is(key, "actionToken")) return optional(field, task.actionToken);
    if (is(key, "hideWhenCompleted")) return optional(field, task.hideWhenCompleted);
    if (is(key, "calendarBackgroundColor")) return optional(field, task.calendarBackgroundColor);
    if (is(key, "calendarTextColor")) return optional(field, task.calendarTextColor);
    if (is(key, "calendarStrikethrough")) return optional(field, task.calendarStrikethrough);
    if (is(key, "listCheckboxColor")) return optional(field, task.listCheckboxColor);
    // A key that matched nothing reports success; false here would fail the whole document for an
    // unknown key.
    return true;
  });
  // ok covers malformed input and wrong types, complete() covers missing keys. A task with id,
  // title and complete but no color ends with bits 0111 against 1111 and is refused.
  return ok && seen.complete();
}

// Task records are large and many: the array is counted first, so that each
// is decoded where it stays instead of being moved as the vector grows.
bool decodeTasks(JSONCursor& value, std::vector<WidgetTask>& tasks) {
  // This pass only counts. It also fails early for a value whose elements cannot be counted.
  std::size_t count = 0;
  if (!value.elementCount(count)) return false;
  // Clearing before reserving means that no old records are moved into the new storage. The second
  // clear in arrayOf keeps the reserved capacity.
  tasks.clear();
  tasks.reserve(count);
  return arrayOf(value, tasks, decodeTask);
}

// Indexes go to required keys only, so dayPlendaVisibleTotal takes none and dayPlendaTasks follows
// with 3. An empty task array still counts as present. The totals are taken as given and not
// compared with the number of tasks.
bool decodeDay(JSONCursor& value, WidgetDay& day) {
  Required seen(7);
  const bool ok = value.forEachField([&](std::string_view key, JSONCursor& field) {
    if (is(key, "date")) return seen.mark(0) && required(field, day.date);
    if (is(key, "dayPlendaTotal")) return seen.mark(1) && required(field, day.dayPlendaTotal);
    if (is(key, "dayPlendaCompleted"))
      return seen.mark(2) && required(field, day.dayPlendaCompleted);
    if (is(key, "dayPlendaVisibleTotal")) return optional(field, day.dayPlendaVisibleTotal);
    if (is(key, "dayPlendaTasks")) return seen.mark(3) && decodeTasks(field, day.dayPlendaTasks);
    if (is(key, "calendarTotal")) return seen.mark(4) && required(field, day.calendarTotal);
    if (is(key, "calendarCompleted")) return seen.mark(5) && required(field, day.calendarCompleted);
    if (is(key, "calendarTasks")) return seen.mark(6) && decodeTasks(field, day.calendarTasks);
    if (is(key, "lunarLabel")) return optional(field, day.lunarLabel);
    if (is(key, "festivalLabel")) return optional(field, day.festivalLabel);
    if (is(key, "holidayMarker")) return optional(field, day.holidayMarker);
    return true;
  });
  return ok && seen.complete();
}

// kind is kept as text, and any string passes here.
bool decodeListOption(JSONCursor& value, WidgetListOption& option) {
  Required seen(3);
  const bool ok = value.forEachField([&](std::string_view key, JSONCursor& field) {
    if (is(key, "id")) return seen.mark(0) && required(field, option.id);
    if (is(key, "title")) return seen.mark(1) && required(field, option.title);
    if (is(key, "kind")) return seen.mark(2) && required(field, option.kind);
    if (is(key, "groupID")) return optional(field, option.groupID);
    if (is(key, "groupTitle")) return optional(field, option.groupTitle);
    if (is(key, "isUncategorized")) return optional(field, option.isUncategorized);
    return true;
  });
  return ok && seen.complete();
}

// Reached only through withoutExpired of a list. It has the counts and tasks of a list summary,
// but no id, title or kind.
bool decodeListVariant(JSONCursor& value, WidgetListVariant& variant) {
  Required seen(4);
  const bool ok = value.forEachField([&](std::string_view key, JSONCursor& field) {
    if (is(key, "total")) return seen.mark(0) && required(field, variant.total);
    if (is(key, "completed")) return seen.mark(1) && required(field, variant.completed);
    if (is(key, "visibleTotal")) return seen.mark(2) && required(field, variant.visibleTotal);
    if (is(key, "tasks")) return seen.mark(3) && decodeTasks(field, variant.tasks);
    return true;
  });
  return ok && seen.complete();
}

// withoutExpired may be missing or null, but once it is an object it needs all four keys of its
// own; one missing there fails this list and so the document.
bool decodeListSummary(JSONCursor& value, WidgetListSummary& list) {
  Required seen(7);
  const bool ok = value.forEachField([&](std::string_view key, JSONCursor& field) {
    if (is(key, "id")) return seen.mark(0) && required(field, list.id);
    if (is(key, "title")) return seen.mark(1) && required(field, list.title);
    if (is(key, "kind")) return seen.mark(2) && required(field, list.kind);
    if (is(key, "total")) return seen.mark(3) && required(field, list.total);
    if (is(key, "completed")) return seen.mark(4) && required(field, list.completed);
    if (is(key, "visibleTotal")) return seen.mark(5) && required(field, list.visibleTotal);
    if (is(key, "tasks")) return seen.mark(6) && decodeTasks(field, list.tasks);
    if (is(key, "withoutExpired"))
      return optionalRecord(field, list.withoutExpired, decodeListVariant);
    return true;
  });
  return ok && seen.complete();
}

// All ten colours are required, so a palette with nine is not a partial palette but a failed
// document. The colours stay text and their form is not looked at.
bool decodeCalendarPalette(JSONCursor& value, WidgetCalendarPalette& palette) {
  Required seen(10);
  const bool ok = value.forEachField([&](std::string_view key, JSONCursor& field) {
    if (is(key, "surface")) return seen.mark(0) && required(field, palette.surface);
    if (is(key, "todaySurface")) return seen.mark(1) && required(field, palette.todaySurface);
    if (is(key, "foreground")) return seen.mark(2) && required(field, palette.foreground);
    if (is(key, "secondaryForeground"))
      return seen.mark(3) && required(field, palette.secondaryForeground);
    if (is(key, "grid")) return seen.mark(4) && required(field, palette.grid);
    if (is(key, "accent")) return seen.mark(5) && required(field, palette.accent);
    if (is(key, "holidayForeground"))
      return seen.mark(6) && required(field, palette.holidayForeground);
    if (is(key, "holidayBackground"))
      return seen.mark(7) && required(field, palette.holidayBackground);
    if (is(key, "workForeground")) return seen.mark(8) && required(field, palette.workForeground);
    if (is(key, "workBackground")) return seen.mark(9) && required(field, palette.workBackground);
    return true;
  });
  return ok && seen.complete();
}

// The first six colours are required. The last two may be missing, which the palette passes on as
// absent fields.
bool decodeListPalette(JSONCursor& value, WidgetListPalette& palette) {
  Required seen(6);
  const bool ok = value.forEachField([&](std::string_view key, JSONCursor& field) {
    if (is(key, "foreground")) return seen.mark(0) && required(field, palette.foreground);
    if (is(key, "completedForeground"))
      return seen.mark(1) && required(field, palette.completedForeground);
    if (is(key, "secondaryForeground"))
      return seen.mark(2) && required(field, palette.secondaryForeground);
    if (is(key, "checkboxStroke")) return seen.mark(3) && required(field, palette.checkboxStroke);
    if (is(key, "checkboxFill")) return seen.mark(4) && required(field, palette.checkboxFill);
    if (is(key, "checkboxForeground"))
      return seen.mark(5) && required(field, palette.checkboxForeground);
    if (is(key, "undatedForeground")) return optional(field, palette.undatedForeground);
    if (is(key, "overdueForeground")) return optional(field, palette.overdueForeground);
    return true;
  });
  return ok && seen.complete();
}

// No key is required, so there is no Required here: {} gives a palette with every field absent,
// which differs from having no palette at all.
bool decodeTomatoPalette(JSONCursor& value, WidgetTomatoPalette& palette) {
  return value.forEachField([&](std::string_view key, JSONCursor& field) {
    if (is(key, "foreground")) return optional(field, palette.foreground);
    if (is(key, "background")) return optional(field, palette.background);
    if (is(key, "accent")) return optional(field, palette.accent);
    if (is(key, "actionForeground")) return optional(field, palette.actionForeground);
    if (is(key, "actionBackground")) return optional(field, palette.actionBackground);
    return true;
  });
}

// endsAt takes no index, so a phase without an end still decodes; interval() then gives nothing
// for it.
bool decodeTomato(JSONCursor& value, WidgetTomatoSnapshot& tomato) {
  Required seen(5);
  const bool ok = value.forEachField([&](std::string_view key, JSONCursor& field) {
    if (is(key, "available")) return seen.mark(0) && required(field, tomato.available);
    if (is(key, "status")) return seen.mark(1) && required(field, tomato.status);
    if (is(key, "durationSeconds")) return seen.mark(2) && required(field, tomato.durationSeconds);
    if (is(key, "endsAt")) return optional(field, tomato.endsAt);
    if (is(key, "sessionId")) return seen.mark(3) && required(field, tomato.sessionId);
    if (is(key, "actionToken")) return seen.mark(4) && required(field, tomato.actionToken);
    if (is(key, "palette")) return optionalRecord(field, tomato.palette, decodeTomatoPalette);
    if (is(key, "confirmationOpen")) return optional(field, tomato.confirmationOpen);
    return true;
  });
  return ok && seen.complete();
}

// The root record. schemaVersion is only read here and compared later, in
// WidgetSnapshotStore::isAcceptable, so a document of another version must still have all ten
// required keys to get that far.
bool decodeSnapshot(JSONCursor& value, WidgetSnapshot& snapshot) {
  Required seen(10);
  const bool ok = value.forEachField([&](std::string_view key, JSONCursor& field) {
    if (is(key, "schemaVersion")) return seen.mark(0) && required(field, snapshot.schemaVersion);
    if (is(key, "generatedAt")) return seen.mark(1) && required(field, snapshot.generatedAt);
    if (is(key, "timeZone")) return seen.mark(2) && required(field, snapshot.timeZone);
    if (is(key, "privacyState")) return seen.mark(3) && required(field, snapshot.privacyState);
    if (is(key, "accountKey")) return seen.mark(4) && required(field, snapshot.accountKey);
    if (is(key, "today")) return seen.mark(5) && required(field, snapshot.today);
    if (is(key, "validUntil")) return seen.mark(6) && required(field, snapshot.validUntil);
    if (is(key, "weekStartDay")) return seen.mark(7) && required(field, snapshot.weekStartDay);
    if (is(key, "accentColor")) return seen.mark(8) && required(field, snapshot.accentColor);
    // One bad day, or one bad task inside it, fails everything; days are not dropped singly.
    if (is(key, "days")) return seen.mark(9) && arrayOf(field, snapshot.days, decodeDay);
    if (is(key, "listOptions"))
      return optionalArrayOf(field, snapshot.listOptions, decodeListOption);
    if (is(key, "lists")) return optionalArrayOf(field, snapshot.lists, decodeListSummary);
    if (is(key, "listsValidUntil")) return optional(field, snapshot.listsValidUntil);
    if (is(key, "calendarPalette"))
      return optionalRecord(field, snapshot.calendarPalette, decodeCalendarPalette);
    if (is(key, "listPalette"))
      return optionalRecord(field, snapshot.listPalette, decodeListPalette);
    if (is(key, "calendarShowCompletedLineThrough"))
      return optional(field, snapshot.calendarShowCompletedLineThrough);
    if (is(key, "tomato")) return optionalRecord(field, snapshot.tomato, decodeTomato);
    return true;
  });
  return ok && seen.complete();
}

// The callback fills the local snapshot by reference. It counts only if the reader accepts the
// document as well, and on failure the partly filled value is dropped with the function's frame.
std::optional<WidgetSnapshot> decode(std::string_view bytes, bool padded) {
  WidgetSnapshot snapshot;
  if (!platform::foundation::readJSONDocument(
          bytes, padded, [&](JSONCursor& root) { return decodeSnapshot(root, snapshot); }))
    return std::nullopt;
  return snapshot;
}

}  // namespace

std::size_t snapshotDecodePadding() {
  return platform::foundation::jsonPadding();
}

// The view covers only length bytes; the padding after them is the caller's promise and is not
// checked.
std::optional<WidgetSnapshot> decodeWidgetSnapshotPadded(const char* data, std::size_t length) {
  return decode(std::string_view(data, length), /*padded=*/true);
}

// Makes no claim about the memory after the view, so any view of bytes will do.
std::optional<WidgetSnapshot> decodeWidgetSnapshot(std::string_view bytes) {
  return decode(bytes, /*padded=*/false);
}

}  // namespace plenda
