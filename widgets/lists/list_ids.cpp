#include "widgets/lists/list_ids.h"

namespace plenda {

bool matchesCategoryPattern(std::string_view id) {
  if (!id.starts_with(kCategoryIDPrefix)) return false;
  id.remove_prefix(kCategoryIDPrefix.size());
  if (id.size() != 64) return false;
  for (const char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool matchesFolderPattern(std::string_view id) {
  if (!id.starts_with(kFolderIDPrefix)) return false;
  return matchesCategoryPattern(id.substr(kFolderIDPrefix.size()));
}

}  // namespace plenda
