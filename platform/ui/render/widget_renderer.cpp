/*
 * Turns a laid-out widget into PNG, SVG or JSON bytes and puts them in a file. Both picture
 * formats share one drawing routine and differ in their surface: an image scaled to pixels, or an
 * SVG stream at one unit per point. Cairo's errors are read from its status values and raised as
 * RenderError. Bytes are complete in memory before the file is touched, so a failed drawing leaves
 * an existing file as it was.
 */
#include "platform/ui/render/widget_renderer.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>

#include "platform/foundation/atomic_file.h"
#include "platform/ui/layout_json.h"
#include "platform/ui/render/cairo_drawing.h"
#include "platform/ui/render/handles.h"
#include "platform/ui/render/pango_text_measurer.h"
#include "platform/ui/render/png_encoding.h"
#include "platform/ui/widget_layout.h"

namespace platform::ui {
namespace {

// Cairo's stream callback must not throw through its C code: a failed append
// is reported as Cairo's own error, which ends the drawing and reaches the
// surface's status.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  } catch (...) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

// Rounds up so that a partly covered last pixel is kept: 100.3 points at scale 2 give 200.6, hence
// 201 pixels. NaN, zero and negative lengths end up as 1, so the image is never empty.
int pixels(double points, double scale) {
  // Sizes are clamped before they become integers.
  const double clamped = std::clamp(std::isnan(points) ? 0.0 : points, 0.0, kMaxWidgetLength);
  return std::max(1, static_cast<int>(std::ceil(clamped * scale)));
}

void check(cairo_status_t status, const char* what) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw RenderError(std::string(what) + ": " + cairo_status_to_string(status));
  }
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Writes beside the target and renames, so readers never see half a file.
void replaceFile(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  // Owner may read and write, everyone else may read (0644).
  constexpr auto kReadableByAll = fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read;
  try {
    foundation::writeFileAtomically(
        path, bytes, {.mode = kReadableByAll, .folderMode = std::nullopt, .below = std::nullopt});
  } catch (const std::system_error& error) {
    // Callers are promised RenderError, so file system failures are translated, with the path
    // added.
    throw RenderError("cannot write " + path + ": " + error.what());
  }
}

// Draws the widget onto the surface, `scale` surface units per point.
void draw(cairo_surface_t* surface, const WidgetLayout& layout, double scale, const char* what) {
  const handles::Owned<cairo_t> cr(cairo_create(surface));
  cairo_scale(cr.get(), scale, scale);
  cairo_drawing::drawWidget(cr.get(), layout);
  // A Cairo context keeps its first error and ignores later drawing calls, so one check after all
  // the drawing is enough.
  check(cairo_status(cr.get()), what);
}

}  // namespace

std::string renderPNG(const WidgetLayout& layout, double scale) {
  // Clamping would let NaN through, so a scale that is not finite falls back to the default
  // instead; 10 becomes 4 and 0.5 becomes 1.
  scale = std::isfinite(scale) ? std::clamp(scale, 1.0, 4.0) : kPictureScale;
  const handles::Owned<cairo_surface_t> surface(cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, pixels(layout.size.width, scale), pixels(layout.size.height, scale)));
  check(cairo_surface_status(surface.get()), "cannot make the picture");
  draw(surface.get(), layout, scale, "cannot draw the picture");
  // Pending drawing must reach the image's memory before its pixels are read directly.
  cairo_surface_flush(surface.get());
  auto encoded = png_encoding::encode(
      cairo_image_surface_get_data(surface.get()), cairo_image_surface_get_width(surface.get()),
      cairo_image_surface_get_height(surface.get()), cairo_image_surface_get_stride(surface.get()));
  if (!encoded) throw RenderError("cannot encode the picture");
  return std::move(*encoded);
}

std::string renderSVG(const WidgetLayout& layout) {
  std::string bytes;
  // SVG sizes stay fractional, unlike the PNG's whole pixels, but are at least one point.
  const double width = std::clamp(layout.size.width, 1.0, kMaxWidgetLength);
  const double height = std::clamp(layout.size.height, 1.0, kMaxWidgetLength);
  {
    // Finished (and so written out) before the bytes are handed back.
    const handles::Owned<cairo_surface_t> surface(
        cairo_svg_surface_create_for_stream(appendBytes, &bytes, width, height));
    check(cairo_surface_status(surface.get()), "cannot make the drawing");
    draw(surface.get(), layout, 1, "cannot draw the drawing");
    // Finishing sends the rest of the document through appendBytes, so a failed append may show
    // only in the status read afterwards. `bytes` is declared outside this block because the
    // surface writes into it until then.
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()), "cannot write the drawing");
  }
  return bytes;
}

void writeWidgetFile(const WidgetLayout& layout, const std::string& path) {
  // The suffix match is case-sensitive: ".PNG" reaches the error at the end.
  if (endsWith(path, ".png")) return replaceFile(path, renderPNG(layout));
  if (endsWith(path, ".svg")) return replaceFile(path, renderSVG(layout));
  if (endsWith(path, ".json")) {
    const auto text = layoutJSON(layout).dump();
    if (!text) throw RenderError("the laid-out tree cannot be written as JSON");
    return replaceFile(path, *text + "\n");
  }
  throw RenderError("unknown picture type (use .png, .svg or .json): " + path);
}

WidgetLayout renderWidget(const View& view, Size size, const EnvironmentValues& environment,
                          const std::string& path, const EdgeInsets& contentMargins) {
  const PangoTextMeasurer measurer;
  WidgetLayout layout = layoutWidget(view, size, environment, measurer, contentMargins);
  // If writing throws, the caller gets no layout either.
  writeWidgetFile(layout, path);
  return layout;
}

}  // namespace platform::ui
