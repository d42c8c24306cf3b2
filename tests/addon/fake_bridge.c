/*
 * Stand-ins for libPlendaWidgetBridge that the addon must refuse or whose
 * failures it must report, built in three variants:
 *   FAKE_WITHOUT_FREE_STRING  one of the five functions is missing;
 *   FAKE_ABI_VERSION=n        another interface version;
 *   (neither)                 a complete bridge whose calls fail on purpose and
 *                             that counts the strings it hands out and gets back,
 *                             printing both on standard error at exit.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bridge/plenda_widget_bridge.h"

#ifndef FAKE_ABI_VERSION
#define FAKE_ABI_VERSION PLENDA_WIDGET_BRIDGE_ABI_VERSION
#endif

static int handedOut;
static int released;

static char* handOut(const char* text) {
  ++handedOut;
  return strdup(text);
}

int32_t plenda_widget_bridge_abi_version(void) { return FAKE_ABI_VERSION; }

/* "failing": no path, with an error text; "silent": no path and no text;
 * anything else: "/fake/<identifier>". */
char* plenda_widget_container_path(const char* identifier, char** error) {
  if (error != NULL) *error = NULL;
  if (strcmp(identifier, "failing") == 0) {
    if (error != NULL) *error = handOut("fake: no container");
    return NULL;
  }
  if (strcmp(identifier, "silent") == 0) return NULL;
  char path[300];
  snprintf(path, sizeof path, "/fake/%s", identifier);
  return handOut(path);
}

/* Fails without a text. */
int32_t plenda_widget_reload_timelines(char** error) {
  if (error != NULL) *error = NULL;
  return 0;
}

/* Fails with a text. */
int32_t plenda_widget_reload_kind(const char* kind, char** error) {
  (void)kind;
  if (error != NULL) *error = handOut("fake: no reload");
  return 0;
}

#ifndef FAKE_WITHOUT_FREE_STRING
void plenda_widget_free_string(char* string) {
  if (string != NULL) ++released;
  free(string);
}
#endif

__attribute__((destructor)) static void reportStrings(void) {
  if (handedOut > 0 || released > 0) {
    fprintf(stderr, "fake bridge: %d strings handed out, %d released\n", handedOut, released);
  }
}
