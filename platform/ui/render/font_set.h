#pragma once

// The fonts the renderer draws with. Pango's type is only named here,
// never included.

typedef struct _PangoFontMap PangoFontMap;  // NOLINT

namespace platform::ui::pango_text {

// The process's font map: the text face (kFontFamily) and the families
// Pango falls back to for characters it lacks (colour emoji, symbols, and a
// face for each living script a title may be written in), and no other
// font. Fontconfig sorts every font it knows once for each font size and
// weight a drawing uses, so a short list keeps that cheap however many
// fonts the system has; it is read from fontconfig's caches without the
// system's configuration, which costs more to read than the fonts. One per
// thread, made on first use.
PangoFontMap* fontMap();

}  // namespace platform::ui::pango_text
