#include "platform/ui/environment_geometry_reader.h"

#include <memory>

#include "platform/ui/geometry_reader.h"

namespace platform::ui {

EnvironmentGeometryReader::EnvironmentGeometryReader(
    std::function<View(Size, const EnvironmentValues&)> content)
    : View(EnvironmentReader(
               [content =
                    std::make_shared<const std::function<View(Size, const EnvironmentValues&)>>(
                        std::move(content))](const EnvironmentValues& environment) {
                 // The environment reader may build this many times while the
                 // stacks around it measure; the content is built only when placed.
                 return GeometryReader([content, environment](Size size) {
                   return *content ? (*content)(size, environment) : View();
                 });
               })
               .node()) {}

}  // namespace platform::ui
