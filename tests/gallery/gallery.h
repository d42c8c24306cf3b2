#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/environment.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"
#include "platform/widgetkit/widget_family.h"
#include "platform/widgetkit/widget_rendering_mode.h"

namespace plenda::gallery {

// A colour scheme and rendering mode that a widget is drawn in.
struct Look {
  const char* name;
  platform::ui::ColorScheme scheme;
  platform::widgetkit::WidgetRenderingMode mode;
};

inline constexpr Look kLooks[] = {
    {"light", platform::ui::ColorScheme::light,
     platform::widgetkit::WidgetRenderingMode::fullColor},
    {"dark", platform::ui::ColorScheme::dark, platform::widgetkit::WidgetRenderingMode::fullColor},
    {"monochrome", platform::ui::ColorScheme::dark,
     platform::widgetkit::WidgetRenderingMode::vibrant}};

inline constexpr platform::widgetkit::WidgetFamily kFamilies[] = {
    platform::widgetkit::WidgetFamily::systemSmall, platform::widgetkit::WidgetFamily::systemMedium,
    platform::widgetkit::WidgetFamily::systemLarge};

// The environment of a widget of the family drawn in the look.
platform::ui::EnvironmentValues environmentOf(
    const Look& look,
    platform::widgetkit::WidgetFamily family = platform::widgetkit::WidgetFamily::systemSmall);

// "<prefix>-<look>-<family>.png"
std::string pictureName(std::string_view prefix, const Look& look,
                        platform::widgetkit::WidgetFamily family);

// Draws the view as a widget of the environment's family into a PNG file.
// Throws platform::ui::RenderError.
void drawWidget(const platform::ui::View& view, const platform::ui::EnvironmentValues& environment,
                const std::filesystem::path& file, const platform::ui::EdgeInsets& margins = {});

// Gives the views the settings of the extension's own bundle (the sample
// App Group and the URL scheme "plenda"), so that they draw their links.
void useExtensionSettings();

// The frame of a gallery program, "<program> <folder>": makes the folder,
// lets `draw` fill it (it answers how many pictures it wrote) and reports
// the count or what kept a picture from being drawn. Returns the exit status.
// PLENDA_GALLERY_DIR, when set, names the folder instead: a user who may
// only read the build folder runs the galleries with one of their own.
int run(int argc, char** argv, const char* program,
        const std::function<int(const std::filesystem::path& folder)>& draw);

}  // namespace plenda::gallery
