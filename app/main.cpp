/*
 * Hands the widget declarations and both intent lists to the platform's widget bundle, while the
 * process's own main only forwards its arguments to the platform's extension main.
 */
#include "app/plenda_widgets.h"
#include "platform/foundation/extension_main.h"
#include "platform/widgetkit/widget_bundle.h"

extern "C" __attribute__((visibility("default"))) int PlendaWidgets_main() {
  platform::widgetkit::WidgetBundle::main(plenda::PlendaWidgets::body(),
                                          plenda::PlendaWidgets::intents(),
                                          plenda::PlendaWidgets::configurationIntents());
  return 0;
}

int main(int argc, char** argv) {
  return platform::foundation::extensionMain(argc, argv);
}
