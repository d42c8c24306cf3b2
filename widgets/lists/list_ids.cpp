/*
 * Recognises stored ids by stripping the prefix and checking the remainder; a folder id must
 * contain a complete category id, prefix included.
 */
#include "widgets/lists/list_ids.h"

#include "platform/foundation/sha256.h"

namespace plenda {

bool matchesCategoryPattern(std::string_view id) {
  if (!id.starts_with(kCategoryIDPrefix)) return false;
  id.remove_prefix(kCategoryIDPrefix.size());
  return platform::foundation::isSHA256Hex(id);
}

bool matchesFolderPattern(std::string_view id) {
  if (!id.starts_with(kFolderIDPrefix)) return false;
  return matchesCategoryPattern(id.substr(kFolderIDPrefix.size()));
}

}  // namespace plenda
