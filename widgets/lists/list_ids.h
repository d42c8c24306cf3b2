#pragma once

#include <string_view>

#include "widgets/core/plenda_entry.h"

namespace plenda {

// List ids and option kinds beyond those of the entry ("day-plenda",
// "recent", "category"): the configuration-only choice "category-list",
// folders, and the prefixes of host category and folder ids.
inline constexpr std::string_view kCategoryListID = "category-list";
inline constexpr std::string_view kFolderKind = "folder";
inline constexpr std::string_view kCategoryIDPrefix = "category.";
inline constexpr std::string_view kFolderIDPrefix = "folder.";
inline constexpr std::string_view kCategoryListTitle = "分类清单";
// The title of a stored category or folder that must be chosen again.
inline constexpr std::string_view kStaleChoiceTitle = "请重新选择分类";

// Stored ids that the snapshot may no longer offer: "category." and 64
// lowercase hexadecimal digits, and "folder." followed by such a category id.
bool matchesCategoryPattern(std::string_view id);
bool matchesFolderPattern(std::string_view id);

}  // namespace plenda
