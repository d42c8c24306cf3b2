/*
 * Answers which lists a widget can be set to and turns stored ids back into entities. The fixed
 * lists need no snapshot; categories and folders are looked up in the options of a ready snapshot,
 * fetched once for each lookup so that all ids of one call see the same state. An id that matches
 * nothing there can still resolve by its form alone, under the stale-choice title.
 */
#include "widgets/lists/widget_list_query.h"

#include "platform/foundation/clock.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/core/widget_snapshot_store.h"
#include "widgets/lists/list_ids.h"

namespace plenda {
namespace {

SharedSnapshot currentReadySnapshot() {
  return WidgetSnapshotStore::readySnapshot(platform::foundation::now());
}

bool present(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace

// The order matters: defaultResult takes the first entry, so the day's list must stay in front.
std::vector<WidgetListEntity> WidgetListQuery::fixedEntities() {
  return {
      {std::string(kDayPlendaListID), std::string(kDayPlendaTitle), std::nullopt},
      {std::string(kRecentListID), std::string(kRecentTitle), std::nullopt},
      {std::string(kCategoryListID), std::string(kCategoryListTitle), std::nullopt},
  };
}

WidgetListEntity WidgetListQuery::entity(const WidgetListOption& option) {
  if (option.kind == kFolderKind) return {option.id, std::string(kStaleChoiceTitle), option.title};
  std::optional<std::string> groupTitle;
  // The group title is passed on only when the option also has a non-empty groupID; a title alone
  // is dropped.
  if (present(option.groupID) && present(option.groupTitle)) groupTitle = option.groupTitle;
  return {option.id, option.title, std::move(groupTitle)};
}

std::vector<WidgetListOption> WidgetListQuery::childOptions(
    const SharedSnapshot& snapshot, const std::optional<std::string>& folderID) {
  if (!folderID || !folderID->starts_with(kFolderIDPrefix) || !snapshot || !snapshot->listOptions) return {};
  const auto& options = *snapshot->listOptions;
  bool folderOffered = false;
  for (const auto& option : options) {
    // The folder itself must be among the options. Categories that still name a folder no longer
    // offered give an empty result.
    if (option.id == *folderID && option.kind == kFolderKind) {
      folderOffered = true;
      break;
    }
  }
  if (!folderOffered) return {};
  std::vector<WidgetListOption> children;
  for (const auto& option : options) {
    if (option.kind == kCategoryKind && option.groupID && *option.groupID == *folderID) children.push_back(option);
  }
  return children;
}

std::vector<WidgetListEntity> WidgetListQuery::entities(const std::vector<std::string>& ids,
                                                        const SharedSnapshot& snapshot) {
  // Lets a missing snapshot and one without options run through the same loops; static, so the
  // reference below stays valid.
  static const std::vector<WidgetListOption> kNoOptions;
  const auto& options = snapshot && snapshot->listOptions ? *snapshot->listOptions : kNoOptions;
  const auto fixed = fixedEntities();
  std::vector<WidgetListEntity> found;
  // Results follow the order of ids, and a repeated id is answered each time. Fixed lists are
  // tried first, so a host option with the same id cannot replace one.
  for (const auto& id : ids) {
    bool resolved = false;
    for (const auto& entity : fixed) {
      if (entity.id == id) {
        found.push_back(entity);
        resolved = true;
        break;
      }
    }
    if (resolved) continue;
    for (const auto& option : options) {
      if (option.id == id && (option.kind == kCategoryKind || option.kind == kFolderKind)) {
        found.push_back(entity(option));
        resolved = true;
        break;
      }
    }
    if (resolved) continue;
    // Reached when neither source knows the id. One of a known form stays in the answer with its
    // id unchanged; others are left out, so the result can be shorter than ids.
    if (matchesCategoryPattern(id) || matchesFolderPattern(id)) {
      found.push_back({id, std::string(kStaleChoiceTitle), std::nullopt});
    }
  }
  return found;
}

std::vector<WidgetListEntity> WidgetListQuery::entities(const std::vector<std::string>& ids) const {
  return entities(ids, currentReadySnapshot());
}

platform::intents::IntentItemCollection<WidgetListEntity> WidgetListQuery::suggestedEntities() const {
  return platform::intents::IntentItemCollection<WidgetListEntity>::list(fixedEntities());
}

std::optional<WidgetListEntity> WidgetListQuery::defaultResult() const {
  return fixedEntities().front();
}

}  // namespace plenda
