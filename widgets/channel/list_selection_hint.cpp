/*
 * Leaves the host a hint naming the list whose summary is wanted, without waiting for an answer.
 * The file name follows from account and list alone, so repeated requests share one file, and a
 * hint that is still recent is not written again.
 */
#include "platform/foundation/sha256.h"
#include "platform/foundation/unicode_text.h"
#include "widgets/channel/container_files.h"
#include "widgets/channel/widget_command_transport.h"

namespace plenda {

void WidgetCommandTransport::requestList(std::string_view id, std::string_view accountKey,
                                         platform::foundation::TaskClock& clock) {
  // Called for its check alone; the returned snapshot is not used.
  readyAccount(accountKey, clock.now());
  if (id.empty() || id.size() > kMaxListIdBytes || platform::foundation::containsControlOrFormatCharacter(id)) {
    throw WidgetCommandError::staleAction();
  }
  // The hash gives a name of fixed length in hex digits, so a slash in the id cannot alter the
  // path.
  const auto fileName =
      platform::foundation::sha256Hex(std::string(accountKey) + std::string(id)) + ".json";
  const auto container = containerURL();
  const auto file = container / "list-selections" / fileName;
  const auto now = millisecondsSince1970(clock.now());
  if (!now) throw WidgetCommandError::writeFailed();
  if (hasRecentSelection(file, accountKey, id, *now, container)) return;

  WidgetListSelection selection;
  selection.accountKey = std::string(accountKey);
  selection.listId = std::string(id);
  selection.updatedAt = *now;
  writeAtomically(selection, file, container);
}

bool WidgetCommandTransport::hasRecentSelection(const std::filesystem::path& at, std::string_view accountKey,
                                                std::string_view listId, std::int64_t now,
                                                const std::optional<std::filesystem::path>& container) {
  const auto bytes = readBoundedFile(at, container);
  if (!bytes) return false;
  const auto selection = WidgetListSelection::decode(*bytes);
  if (!selection || selection->schemaVersion != kCommandSchemaVersion) return false;
  // The name hashes the two joined strings, and "ab" + "c" joins like "a" + "bc", so the contents
  // must match too.
  if (selection->accountKey != accountKey || selection->listId != listId) return false;
  // A time in the future, as after the clock was set back, does not count as recent, so the hint
  // is rewritten.
  if (selection->updatedAt > now) return false;
  // Subtracted as doubles, since a very negative decoded time could overflow the integer
  // difference.
  return static_cast<double>(now) - static_cast<double>(selection->updatedAt) < kRecentSelectionMs;
}

}  // namespace plenda
