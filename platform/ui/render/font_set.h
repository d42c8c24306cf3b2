#pragma once

// The fonts the renderer draws with. Pango's type is only named here,
// never included.

#include <string_view>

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

// The font map to lay out `text` (valid UTF-8) with: fontMap() where the
// listed families have a glyph for each character of the text, as they do
// for almost every title, which costs a look into their coverage alone.
// Where they lack one, fontconfig is asked which installed font has it (a
// Noto Sans face before the others, the script's own before its regional
// forms), and the text gets a font map of the listed families and those
// faces, so that every script whose font is installed draws, never as a
// box with its code. Each set of added faces is read from fontconfig's
// caches once for the process, its font map made once per thread.
PangoFontMap* fontMapFor(std::string_view text);

}  // namespace platform::ui::pango_text
