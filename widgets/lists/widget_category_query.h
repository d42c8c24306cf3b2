#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/intents/entity.h"
#include "platform/intents/entity_query.h"
#include "widgets/core/widget_snapshot.h"

namespace plenda {

struct WidgetCategoryQuery;

// A host category, picked for the "category-list" choice.
struct WidgetCategoryEntity {
  static constexpr std::string_view typeDisplayName = "分类";
  using DefaultQuery = WidgetCategoryQuery;

  std::string id;
  std::string title;
  std::optional<std::string> groupTitle;

  platform::intents::DisplayRepresentation displayRepresentation() const { return {title, groupTitle}; }
  friend bool operator==(const WidgetCategoryEntity&, const WidgetCategoryEntity&) = default;
};

// The picker of the `selectedCategory` parameter; reads the ready snapshot anew.
struct WidgetCategoryQuery {
  static constexpr std::string_view name = "WidgetCategoryQuery";
  using Entity = WidgetCategoryEntity;

  std::vector<WidgetCategoryEntity> entities(const std::vector<std::string>& ids) const;
  platform::intents::IntentItemCollection<WidgetCategoryEntity> suggestedEntities() const;
  std::optional<WidgetCategoryEntity> defaultResult() const;

  // The same answers against a given ready snapshot (or none).
  static std::vector<WidgetCategoryEntity> entities(const std::vector<std::string>& ids,
                                                    const SharedSnapshot& snapshot);
  static platform::intents::IntentItemCollection<WidgetCategoryEntity> suggestedEntities(
      const SharedSnapshot& snapshot);

  static WidgetCategoryEntity entity(const WidgetListOption& option);
  // The uncategorised category, else the first category, else nothing.
  static std::optional<WidgetCategoryEntity> unclassified(const SharedSnapshot& snapshot);
};

}  // namespace plenda
