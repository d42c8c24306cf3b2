/*
 * The C interface of libPlendaWidgetBridge: the App Group container path and
 * reload requests to the widget service, for a host application's process.
 *
 * Ownership: every string the library hands out, as a result or through an
 * error out-parameter, is a fresh copy from the C allocator that belongs to
 * the caller, who releases it with plenda_widget_free_string and nothing else.
 * Error out-parameters may be NULL; when not NULL they are set to NULL on
 * entry and receive an error text only on failure (left NULL when even that
 * text cannot be allocated). Every text is a NUL-terminated UTF-8 C string.
 *
 * All five functions may be called from any thread.
 */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this interface; a caller refuses a library that answers another. */
#define PLENDA_WIDGET_BRIDGE_ABI_VERSION 2

/* Always PLENDA_WIDGET_BRIDGE_ABI_VERSION. */
int32_t plenda_widget_bridge_abi_version(void);

/* Releases a string handed out by this library; NULL does nothing. */
void plenda_widget_free_string(char* string);

/* The path of the App Group container named by identifier, or NULL with an
 * error text when identifier is NULL, empty or not UTF-8, or names no
 * container. The container and its App Group root are judged first: each
 * folder on the way root's or this user's and writable by no one else unless
 * sticky, a link on it followed only when root's or this user's, the root and
 * the container this user's own folders that no one else may write to, the
 * container no link. One that fails is refused with a one-line error text
 * naming the folder and why. */
char* plenda_widget_container_path(const char* identifier, char** error);

/* Asks the widget service to reload every widget's timelines. Called on the
 * main thread the request is made at once; from any other thread it is posted
 * to the main queue and the call returns without waiting for it. Returns 1:
 * the request was made or posted (the service's answer cannot be seen). */
int32_t plenda_widget_reload_timelines(char** error);

/* Like plenda_widget_reload_timelines for the widgets of one kind: "DayPlenda",
 * "CalendarOverview", "CalendarMonth" or "TomatoFocus", compared exactly.
 * Returns 1, or 0 with an error text for any other kind (or NULL). */
int32_t plenda_widget_reload_kind(const char* kind, char** error);

#ifdef __cplusplus
}
#endif
