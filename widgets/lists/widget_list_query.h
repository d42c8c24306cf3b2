#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/intents/entity.h"
#include "platform/intents/entity_query.h"
#include "widgets/core/widget_snapshot.h"

namespace plenda {

struct WidgetListQuery;

// A list a day list widget can show: the day's to-dos, the recent list, the
// category choice, a host category or a folder.
struct WidgetListEntity {
  static constexpr std::string_view typeDisplayName = "列表";
  using DefaultQuery = WidgetListQuery;

  std::string id;
  std::string title;
  std::optional<std::string> groupTitle;

  platform::intents::DisplayRepresentation displayRepresentation() const { return {title, groupTitle}; }
  friend bool operator==(const WidgetListEntity&, const WidgetListEntity&) = default;
};

// The picker of the `list` and `category` parameters. Lookups read the ready
// snapshot anew; without one, only the three fixed lists and stored ids of
// the category and folder forms resolve.
struct WidgetListQuery {
  static constexpr std::string_view name = "WidgetListQuery";
  using Entity = WidgetListEntity;

  std::vector<WidgetListEntity> entities(const std::vector<std::string>& ids) const;
  platform::intents::IntentItemCollection<WidgetListEntity> suggestedEntities() const;
  std::optional<WidgetListEntity> defaultResult() const;

  // The same lookup against a given ready snapshot (or none).
  static std::vector<WidgetListEntity> entities(const std::vector<std::string>& ids,
                                                const SharedSnapshot& snapshot);

  // A folder becomes a choice to be made again, with its title beneath.
  static WidgetListEntity entity(const WidgetListOption& option);
  // The category options of a folder that the snapshot offers, in order.
  static std::vector<WidgetListOption> childOptions(const SharedSnapshot& snapshot,
                                                    const std::optional<std::string>& folderID);
  // The three lists offered before any host list.
  static std::vector<WidgetListEntity> fixedEntities();
};

}  // namespace plenda
