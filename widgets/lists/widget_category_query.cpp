/*
 * Answers the questions of a category picker: which categories the stored ids mean, which ones to
 * offer and which to start with. The static forms work on a snapshot they are given; the member
 * forms fetch the ready snapshot for the current time and pass it on. Without a snapshot there are
 * no suggestions and no default, though ids can still resolve by their pattern.
 */
#include "widgets/lists/widget_category_query.h"

#include "platform/foundation/clock.h"
#include "widgets/core/plenda_entry.h"
#include "widgets/core/widget_snapshot_store.h"
#include "widgets/lists/list_ids.h"
#include "widgets/lists/widget_list_query.h"

namespace plenda {
namespace {

using Collection = platform::intents::IntentItemCollection<WidgetCategoryEntity>;

SharedSnapshot currentReadySnapshot() {
  return WidgetSnapshotStore::readySnapshot(platform::foundation::now());
}

// Treats empty text like missing text.
bool present(const std::optional<std::string>& text) {
  return text && !text->empty();
}

constexpr std::string_view kTopLevelSectionTitle = "分类";

}  // namespace

WidgetCategoryEntity WidgetCategoryQuery::entity(const WidgetListOption& option) {
  std::optional<std::string> groupTitle;
  // The group title counts only beside a group id: a title with an empty id gives a category
  // without a group.
  if (present(option.groupID) && present(option.groupTitle)) groupTitle = option.groupTitle;
  return {option.id, option.title, std::move(groupTitle)};
}

// One pass finds the first category marked as uncategorized, wherever it stands, and remembers the
// first category as a fallback. Options A, B with B marked give B; with neither marked they give
// A.
std::optional<WidgetCategoryEntity> WidgetCategoryQuery::unclassified(
    const SharedSnapshot& snapshot) {
  if (!snapshot || !snapshot->listOptions) return std::nullopt;
  const WidgetListOption* first = nullptr;
  for (const auto& option : *snapshot->listOptions) {
    if (option.kind != kCategoryKind) continue;
    if (option.isUncategorized.value_or(false)) return entity(option);
    if (!first) first = &option;
  }
  if (!first) return std::nullopt;
  return entity(*first);
}

// The result follows the order of `ids`, and a repeated id gives a repeated entity.
std::vector<WidgetCategoryEntity> WidgetCategoryQuery::entities(const std::vector<std::string>& ids,
                                                                const SharedSnapshot& snapshot) {
  std::vector<WidgetCategoryEntity> found;
  for (const auto& id : ids) {
    bool resolved = false;
    if (snapshot && snapshot->listOptions) {
      for (const auto& option : *snapshot->listOptions) {
        if (option.id == id && option.kind == kCategoryKind) {
          found.push_back(entity(option));
          resolved = true;
          break;
        }
      }
    }
    // An id that is no longer among the options but still has the form of a category id stays,
    // under the stale title. Other unknown ids are dropped, so the result can be shorter than
    // `ids`.
    if (!resolved && matchesCategoryPattern(id)) found.push_back({id, std::string(kStaleChoiceTitle), std::nullopt});
  }
  return found;
}

// Sections follow the order of the options. Category A, a folder F with child B, then category C
// give three sections: A under the top-level title, B under F's title, and C under the top-level
// title again.
Collection WidgetCategoryQuery::suggestedEntities(const SharedSnapshot& snapshot) {
  Collection collection;
  if (!snapshot) return collection;
  // Top-level categories gather until a folder (or the end) closes them as a
  // section of their own; each folder with categories adds its section.
  std::vector<WidgetCategoryEntity> pending;
  const auto closePending = [&] {
    if (pending.empty()) return;
    collection.sections.push_back({std::string(kTopLevelSectionTitle), std::move(pending)});
    // Clearing after the move makes the vector ready to gather the next run.
    pending.clear();
  };
  if (snapshot->listOptions) {
    for (const auto& option : *snapshot->listOptions) {
      if (option.kind == kFolderKind) {
        closePending();
        const auto children = WidgetListQuery::childOptions(snapshot, option.id);
        // The pending categories are already closed here, so even an empty folder splits the
        // top-level categories around it into two sections.
        if (children.empty()) continue;
        std::vector<WidgetCategoryEntity> items;
        for (const auto& child : children) items.push_back(entity(child));
        collection.sections.push_back({option.title, std::move(items)});
      } else if (option.kind == kCategoryKind && !present(option.groupID)) {
        // A category with a non-empty groupID is not gathered here; it can appear only as a child
        // of a folder.
        pending.push_back({option.id, option.title, std::nullopt});
      }
    }
  }
  // Categories after the last folder are still pending and would be lost without this call.
  closePending();
  return collection;
}

std::vector<WidgetCategoryEntity> WidgetCategoryQuery::entities(const std::vector<std::string>& ids) const {
  return entities(ids, currentReadySnapshot());
}

Collection WidgetCategoryQuery::suggestedEntities() const {
  return suggestedEntities(currentReadySnapshot());
}

std::optional<WidgetCategoryEntity> WidgetCategoryQuery::defaultResult() const {
  return unclassified(currentReadySnapshot());
}

}  // namespace plenda
