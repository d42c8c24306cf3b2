// The exported C functions; the library's version script keeps every other
// symbol inside it.
#include "bridge/plenda_widget_bridge.h"

#include "bridge/widget_bridge.h"

extern "C" {

int32_t plenda_widget_bridge_abi_version(void) { return plenda::plendaWidgetBridgeABIVersion(); }

void plenda_widget_free_string(char* string) { plenda::plendaWidgetFreeString(string); }

char* plenda_widget_container_path(const char* identifier, char** error) {
  return plenda::plendaWidgetContainerPath(identifier, error);
}

int32_t plenda_widget_reload_timelines(char** error) { return plenda::plendaWidgetReloadTimelines(error); }

int32_t plenda_widget_reload_kind(const char* kind, char** error) {
  return plenda::plendaWidgetReloadKind(kind, error);
}

}  // extern "C"
