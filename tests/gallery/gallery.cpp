/*
 * Carries what the gallery programs share: run checks the arguments, makes the folder and hands it
 * to the caller's draw function, which pairs a look with a family, turns the pair into an
 * environment and a file name, and has the view rendered at that family's size. The main bundle
 * that useExtensionSettings puts in place is shared state, so it has to be set before the views
 * are drawn.
 */
#include "tests/gallery/gallery.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/bundle.h"
#include "platform/ui/render/widget_renderer.h"

namespace plenda::gallery {

platform::ui::EnvironmentValues environmentOf(const Look& look,
                                              platform::widgetkit::WidgetFamily family) {
  platform::ui::EnvironmentValues environment;
  environment.colorScheme = look.scheme;
  environment.widgetRenderingMode = look.mode;
  environment.widgetFamily = family;
  return environment;
}

std::string pictureName(std::string_view prefix, const Look& look,
                        platform::widgetkit::WidgetFamily family) {
  return std::string(prefix) + "-" + look.name + "-" +
         std::string(platform::widgetkit::familyName(family)) + ".png";
}

void drawWidget(const platform::ui::View& view, const platform::ui::EnvironmentValues& environment,
                const std::filesystem::path& file, const platform::ui::EdgeInsets& margins) {
  const auto size = platform::widgetkit::familySize(environment.widgetFamily);
  platform::ui::renderWidget(view, {size.width, size.height}, environment, file.string(), margins);
}

void useExtensionSettings() {
  // Nothing here takes the override back, so it holds for the pictures drawn after it.
  platform::foundation::Bundle::setMainOverride(platform::foundation::Bundle(
      "/nonexistent/Plenda.app/Contents/PlugIns/PlendaWidgets.appex",
      {{"PlendaWidgetAppGroup", "group.app.plenda.desktop"}, {"PlendaWidgetURLScheme", "plenda"}}));
}

int run(int argc, char** argv, const char* program,
        const std::function<int(const std::filesystem::path& folder)>& draw) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", program);
    return 64;
  }
  const char* elsewhere = std::getenv("PLENDA_GALLERY_DIR");
  // An empty variable counts as unset. The folder argument is still required when the variable
  // wins, since the count is checked first.
  const std::filesystem::path folder = elsewhere && *elsewhere ? elsewhere : argv[1];
  try {
    std::filesystem::create_directories(folder);
    const int written = draw(folder);
    std::printf("%d pictures in %s\n", written, folder.c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
    return 1;
  }
}

}  // namespace plenda::gallery
