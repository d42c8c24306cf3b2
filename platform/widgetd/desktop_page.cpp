/*
 * Builds the desktop's HTML page as one string: a fixed head, one figure for each widget in list
 * order, and the closing tags. Text taken from a widget goes through `escaped` before it enters
 * the markup, and a picture's name goes through `relativeURL` first. Sizes are rounded to whole
 * numbers, and an empty list gives a short notice instead.
 */
#include "platform/widgetd/desktop_page.h"

#include <cmath>

namespace platform::widgetd {
namespace {

// Both kinds of quotes are replaced, so the result fits inside attribute values as well as between
// tags. It must be applied once only: a second pass would turn "&lt;" into "&amp;lt;".
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Rounds halves away from zero: 169.5 becomes "170".
std::string points(double value) {
  return std::to_string(std::lround(value));
}

// A file name beside the page as a relative URL: every byte outside the
// unreserved set percent-encoded.
std::string relativeURL(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    // A plain char may be negative, and shifting that would give an index outside kHex. As an
    // unsigned byte, 0xC3 gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return "./" + out;
}

}  // namespace

std::string desktopPage(const std::vector<PageWidget>& widgets) {
  std::string page = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Desktop widgets</title>
<style>
body { margin: 24px; background: #3a4a5c; font: 13px system-ui, sans-serif; color: #f2f2f2; }
main { display: flex; flex-wrap: wrap; gap: 24px; align-items: flex-start; }
figure { margin: 0; }
img, .missing { display: block; border-radius: 20px; }
.missing { box-sizing: border-box; padding: 16px; background: #26313d; color: #f4b4a8; }
figcaption { margin-top: 6px; opacity: 0.8; }
</style>
</head>
<body>
<main>
)";
  for (const auto& widget : widgets) {
    const auto size =
        "width=\"" + points(widget.width) + "\" height=\"" + points(widget.height) + "\"";
    const auto caption = widget.id + " · " + widget.kind + " · " + widget.family;
    page += "<figure id=\"" + escaped(widget.id) + "\">\n";
    if (widget.picture) {
      const auto url = relativeURL(*widget.picture);
      // The version in the query changes the image's address with each new picture, so a browser
      // does not show a cached older one.
      page += "<a href=\"" + escaped(url) + "\"><img src=\"" + escaped(url) +
              "?v=" + std::to_string(widget.version) + "\" " + size + " alt=\"" + escaped(caption) +
              "\"></a>\n";
    } else {
      page += "<div class=\"missing\" style=\"width:" + points(widget.width) +
              "px;height:" + points(widget.height) + "px\">" +
              escaped(widget.problem.empty() ? "not drawn yet" : widget.problem) + "</div>\n";
    }
    page += "<figcaption>" + escaped(caption);
    // With a picture, the last error goes into the caption; without one, the box above already
    // shows it.
    if (widget.picture && !widget.problem.empty()) page += " — " + escaped(widget.problem);
    page += "</figcaption>\n</figure>\n";
  }
  if (widgets.empty()) page += "<p>No widgets on the desktop.</p>\n";
  page += "</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace platform::widgetd
