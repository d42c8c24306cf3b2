#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::widgetd {

// One widget as the desktop page shows it.
struct PageWidget {
  std::string id;
  std::string kind;
  std::string family;
  double width = 0;  // points
  double height = 0;
  std::optional<std::string> picture;  // file name beside the page
  int version = 0;                     // changes with every new picture
  std::string problem;                 // the last error, if any
};

// index.html: the widgets in their order, each picture at its size in points
// and a link to its PNG; a widget without picture shows its problem.
std::string desktopPage(const std::vector<PageWidget>& widgets);

}  // namespace platform::widgetd
