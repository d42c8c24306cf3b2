#include "platform/ui/render/font_set.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <string>

#include "platform/ui/render/handles.h"
#include "platform/ui/render/pango_text.h"

namespace platform::ui::pango_text {
namespace {

// After the text face: emoji, the Latin, Greek and Cyrillic it lacks,
// symbols, then the living scripts of the Noto fonts Debian ships
// (fonts-noto-core), in their sans-serif faces where there is one.
constexpr const char* kFallbackFamilies[] = {
    "Noto Color Emoji",     "Noto Sans",           "Noto Sans Symbols",   "Noto Sans Symbols2",
    "Noto Sans Math",       "Noto Sans Arabic",    "Noto Sans Armenian",  "Noto Sans Bengali",
    "Noto Sans Devanagari", "Noto Sans Ethiopic",  "Noto Sans Georgian",  "Noto Sans Gujarati",
    "Noto Sans Gurmukhi",   "Noto Sans Hebrew",    "Noto Sans Kannada",   "Noto Sans Khmer",
    "Noto Sans Lao",        "Noto Sans Malayalam", "Noto Sans Mongolian", "Noto Sans Myanmar",
    "Noto Sans Oriya",      "Noto Sans Sinhala",   "Noto Sans Tamil",     "Noto Sans Telugu",
    "Noto Sans Thaana",     "Noto Sans Thai",      "Noto Serif Tibetan",
};

// Where Debian's font packages put their fonts and fontconfig its caches
// (built by fc-cache when fonts are installed); then the families to keep.
constexpr const char* kHead = R"(<?xml version="1.0"?><fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <selectfont><acceptfont>)";

// Every other font is left out. Pango asks for the family "emoji" for a run
// of emoji, whose hands and skin tones only the emoji font joins; and
// colour emoji are bitmaps of one size, scaled to the size asked for (both
// as the system's configuration has it).
constexpr const char* kTail = R"(</acceptfont><rejectfont><pattern/></rejectfont></selectfont>
  <alias binding="same"><family>emoji</family><prefer><family>Noto Color Emoji</family></prefer></alias>
  <match target="font">
    <test name="outline"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign"><divide>
      <name target="pattern">pixelsize</name><name target="font">pixelsize</name>
    </divide></edit>
  </match>
  <match target="font">
    <test name="outline"><bool>false</bool></test>
    <test name="pixelsizefixupfactor" compare="not_eq"><double>1</double></test>
    <edit name="matrix" mode="assign"><times><name>matrix</name><matrix>
      <name>pixelsizefixupfactor</name><double>0</double>
      <double>0</double><name>pixelsizefixupfactor</name>
    </matrix></times></edit>
    <edit name="size" mode="assign"><divide><name>size</name><name>pixelsizefixupfactor</name></divide></edit>
  </match>
</fontconfig>)";

std::string configuration() {
  std::string xml = kHead;
  const auto accept = [&](const char* family) {
    xml += "<pattern><patelt name=\"family\"><string>";
    xml += family;
    xml += "</string></patelt></pattern>";
  };
  accept(kFontFamily);
  for (const char* family : kFallbackFamilies) accept(family);
  return xml + kTail;
}

// Our configuration, or none when it finds no font (then the system's
// configuration serves, as it would without us).
FcConfig* loadConfiguration() {
  FcConfig* config = FcConfigCreate();
  if (!config) return nullptr;
  const std::string xml = configuration();
  if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                     FcTrue) &&
      FcConfigBuildFonts(config)) {
    const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    if (fonts && fonts->nfont > 0) {
      // Made current before any font map starts: Pango's loads the current
      // configuration, which would read the system's as well.
      FcConfigSetCurrent(config);
      return config;
    }
  }
  FcConfigDestroy(config);
  return nullptr;
}

// Read once for the process; fontconfig holds it as its current one.
FcConfig* sharedConfiguration() {
  static FcConfig* const config = loadConfiguration();
  return config;
}

}  // namespace

PangoFontMap* fontMap() {
  // A font map is not thread-safe: one per thread, as Pango's own default.
  thread_local const handles::Owned<PangoFontMap> map = [] {
    FcConfig* config = sharedConfiguration();
    PangoFontMap* made = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (config) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(made), config);
    return handles::Owned<PangoFontMap>(made);
  }();
  return map.get();
}

}  // namespace platform::ui::pango_text
