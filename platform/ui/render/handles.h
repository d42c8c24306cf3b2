#pragma once

// Owners of the renderer's Cairo, Pango and GLib handles, so that each one is
// released on every path out of a scope, exceptions included. The libraries'
// types are only named here, never included.

#include <memory>

typedef struct _cairo cairo_t;                              // NOLINT
typedef struct _cairo_surface cairo_surface_t;              // NOLINT
typedef struct _cairo_pattern cairo_pattern_t;              // NOLINT
typedef struct _cairo_font_options cairo_font_options_t;    // NOLINT
typedef struct _PangoContext PangoContext;                  // NOLINT
typedef struct _PangoFontMap PangoFontMap;                  // NOLINT
typedef struct _PangoLayout PangoLayout;                    // NOLINT
typedef struct _PangoFont PangoFont;                        // NOLINT
typedef struct _PangoGlyphString PangoGlyphString;          // NOLINT
typedef struct _PangoFontDescription PangoFontDescription;  // NOLINT
typedef struct _PangoAttrList PangoAttrList;                // NOLINT
typedef struct _PangoFontMetrics PangoFontMetrics;          // NOLINT

namespace platform::ui::handles {

// Gives a handle back the way its library asks (destroy, unref or free).
struct Release {
  void operator()(cairo_t* handle) const noexcept;
  void operator()(cairo_surface_t* handle) const noexcept;
  void operator()(cairo_pattern_t* handle) const noexcept;
  void operator()(cairo_font_options_t* handle) const noexcept;
  void operator()(PangoContext* handle) const noexcept;
  void operator()(PangoFontMap* handle) const noexcept;
  void operator()(PangoLayout* handle) const noexcept;
  void operator()(PangoFont* handle) const noexcept;
  void operator()(PangoGlyphString* handle) const noexcept;
  void operator()(PangoFontDescription* handle) const noexcept;
  void operator()(PangoAttrList* handle) const noexcept;
  void operator()(PangoFontMetrics* handle) const noexcept;
  // A string GLib allocated (g_free).
  void operator()(char* handle) const noexcept;
};

// A handle of one of the types above that the scope owns.
template <typename Handle>
using Owned = std::unique_ptr<Handle, Release>;

// Saves a Cairo context's drawing state and restores it when the scope ends,
// so that no path out of a drawing step leaves a clip, operator or transform
// behind.
class SavedState {
 public:
  explicit SavedState(cairo_t* cr);
  ~SavedState();
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  cairo_t* cr_;
};

}  // namespace platform::ui::handles
