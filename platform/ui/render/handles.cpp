/*
 * Gives each handle back through its own library's call, the overload being picked at compile time
 * from the handle's type. The unique_ptr behind Owned calls these only for a non-null pointer. An
 * unref drops one reference, so an object that something else still holds lives on.
 */
#include "platform/ui/render/handles.h"

#include <cairo.h>
#include <glib-object.h>
#include <glib.h>
#include <pango/pango.h>

namespace platform::ui::handles {

void Release::operator()(cairo_t* handle) const noexcept {
  cairo_destroy(handle);
}

void Release::operator()(cairo_surface_t* handle) const noexcept {
  cairo_surface_destroy(handle);
}

void Release::operator()(cairo_pattern_t* handle) const noexcept {
  cairo_pattern_destroy(handle);
}

void Release::operator()(cairo_font_options_t* handle) const noexcept {
  cairo_font_options_destroy(handle);
}

void Release::operator()(PangoContext* handle) const noexcept {
  g_object_unref(handle);
}

void Release::operator()(PangoFontMap* handle) const noexcept {
  g_object_unref(handle);
}

void Release::operator()(PangoLayout* handle) const noexcept {
  g_object_unref(handle);
}

void Release::operator()(PangoFont* handle) const noexcept {
  g_object_unref(handle);
}

// Not reference-counted: the string is freed outright, so it must have a single owner.
void Release::operator()(PangoGlyphString* handle) const noexcept {
  pango_glyph_string_free(handle);
}

void Release::operator()(PangoFontDescription* handle) const noexcept {
  pango_font_description_free(handle);
}

void Release::operator()(PangoAttrList* handle) const noexcept {
  pango_attr_list_unref(handle);
}

void Release::operator()(PangoFontMetrics* handle) const noexcept {
  pango_font_metrics_unref(handle);
}

void Release::operator()(char* handle) const noexcept {
  g_free(handle);
}

// The context is borrowed and must outlive this object. Nested states have to end in reverse
// order, since cairo_restore undoes the latest save.
SavedState::SavedState(cairo_t* cr) : cr_(cr) {
  cairo_save(cr_);
}

SavedState::~SavedState() {
  cairo_restore(cr_);
}

}  // namespace platform::ui::handles
