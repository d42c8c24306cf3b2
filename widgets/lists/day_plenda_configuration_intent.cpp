/*
 * Describes the day list widget's settings to the system and picks which of them the summary shows
 * for the chosen list.
 */
#include "widgets/lists/day_plenda_configuration_intent.h"

#include "widgets/lists/list_ids.h"

namespace plenda {

using platform::intents::ConfigurationParameter;
using Intent = DayPlendaConfigurationIntent;

const std::vector<ConfigurationParameter<Intent>>& DayPlendaConfigurationIntent::parameters() {
  // Built once, on the first call, and returned by reference afterwards; the member pointers tie
  // each key to its field.
  static const std::vector<ConfigurationParameter<Intent>> kParameters{
      platform::intents::entityParameter("list", "列表", &Intent::list),
      platform::intents::entityParameter("category", "目录内分类", &Intent::category),
      platform::intents::entityParameter("selectedCategory", "分类", &Intent::selectedCategory),
      platform::intents::boolParameter("showExpired", "显示已过期", std::optional<bool>(true), &Intent::showExpired),
      platform::intents::boolParameter("showAddButton", "显示添加按钮", std::optional<bool>(true),
                                       &Intent::showAddButton),
  };
  return kParameters;
}

platform::intents::ParameterSummary DayPlendaConfigurationIntent::parameterSummary() const {
  const std::string text = "${list}";
  // Without a list the day's list is shown, as effectiveListID() decides, so the switches match
  // that case.
  if (!list) return {text, {"showAddButton"}};
  if (list->id == kCategoryListID) return {text, {"selectedCategory", "showExpired", "showAddButton"}};
  if (list->id == kDayPlendaListID) return {text, {"showAddButton"}};
  // Folders and single categories both end here.
  return {text, {"showExpired", "showAddButton"}};
}

}  // namespace plenda
