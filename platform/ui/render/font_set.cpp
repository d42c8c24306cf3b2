#include "platform/ui/render/font_set.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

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
// (built by fc-cache when fonts are installed).
constexpr const char* kFolders = R"(<?xml version="1.0"?><fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
)";

// Then the families to keep.
constexpr const char* kHead = "<selectfont><acceptfont>";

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

// The text face, the listed fallbacks and then `more` families.
std::string configuration(const std::vector<std::string>& more) {
  std::string xml = std::string(kFolders) + kHead;
  const auto accept = [&](std::string_view family) {
    xml += "<pattern><patelt name=\"family\"><string>";
    xml += family;
    xml += "</string></patelt></pattern>";
  };
  accept(kFontFamily);
  for (const char* family : kFallbackFamilies) accept(family);
  for (const auto& family : more) accept(family);
  return xml + kTail;
}

// A configuration made from `xml` that finds at least one font; none
// otherwise.
FcConfig* loadConfiguration(const std::string& xml) {
  FcConfig* config = FcConfigCreate();
  if (!config) return nullptr;
  if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                     FcTrue) &&
      FcConfigBuildFonts(config)) {
    const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    if (fonts && fonts->nfont > 0) return config;
  }
  FcConfigDestroy(config);
  return nullptr;
}

// Our configuration, or none when it finds no font (then the system's
// configuration serves, as it would without us). Read once for the
// process; fontconfig holds it as its current one.
FcConfig* sharedConfiguration() {
  static FcConfig* const config = [] {
    FcConfig* made = loadConfiguration(configuration({}));
    // Made current before any font map starts: Pango's loads the current
    // configuration, which would read the system's as well.
    if (made) FcConfigSetCurrent(made);
    return made;
  }();
  return config;
}

PangoFontMap* fontMapOf(FcConfig* config) {
  PangoFontMap* made = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (config) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(made), config);
  return made;
}

// What the fonts of the listed families have glyphs for, the text face's
// first, so that a character is mostly found in the first one looked at;
// none where the system's configuration serves (every installed font is
// seen). Looked into one by one: merging them costs more than all the
// looks of a drawing.
const std::vector<const FcCharSet*>* listedCoverage() {
  static const auto* const coverage = []() -> const std::vector<const FcCharSet*>* {
    FcConfig* config = sharedConfiguration();
    if (!config) return nullptr;
    auto* sets = new std::vector<const FcCharSet*>;  // kept for the process
    std::size_t textFaces = 0;
    const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcCharSet* characters = nullptr;
      if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch)
        continue;
      FcChar8* family = nullptr;
      const bool textFace =
          FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
          std::string_view(kFontFamily) == reinterpret_cast<const char*>(family);
      sets->insert(
          textFace ? sets->begin() + static_cast<std::ptrdiff_t>(textFaces++) : sets->end(),
          characters);
    }
    return sets;
  }();
  return coverage;
}

bool listedHave(const std::vector<const FcCharSet*>& coverage, gunichar character) {
  return std::any_of(coverage.begin(), coverage.end(), [&](const FcCharSet* characters) {
    return FcCharSetHasChar(characters, character);
  });
}

// Characters that Pango draws in the font before them, or as nothing:
// controls, format characters, separators, and the variation selectors that
// pick a form of the character before them (as in "❤️").
bool takesNoFont(gunichar character) {
  if ((character >= 0xFE00 && character <= 0xFE0F) ||
      (character >= 0xE0100 && character <= 0xE01EF))
    return true;
  switch (g_unichar_type(character)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_SPACE_SEPARATOR:
      return true;
    default:
      return false;
  }
}

// How well a family serves as the face of a script the listed ones lack,
// lower first: a Noto Sans face, then another Noto face, then any other;
// among them the shortest name (the script's own face before its regional
// and unjoined forms: Noto Sans Tifinagh before Noto Sans Tifinagh APT),
// then the first by name.
std::tuple<int, std::size_t, std::string_view> familyRank(std::string_view family) {
  const int kind = family.starts_with("Noto Sans ") ? 0 : family.starts_with("Noto ") ? 1 : 2;
  return {kind, family.size(), family};
}

// Every installed font, as fontconfig's caches have them, to ask which one
// has a glyph that the listed families lack; and the answers so far.
class InstalledFonts {
 public:
  // The family chosen for a character; empty where no installed font has it.
  std::string familyFor(gunichar character) {
    const std::lock_guard lock(mutex_);
    const auto known = chosen_.find(character);
    if (known != chosen_.end()) return known->second;
    std::string best;
    if (FcConfig* config = installed()) {
      const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
      for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcCharSet* characters = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch ||
            !FcCharSetHasChar(characters, character) ||
            FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
          continue;
        const std::string_view name(reinterpret_cast<const char*>(family));
        // Written into the configuration as XML text, as the listed ones are.
        if (name.find_first_of("&<>") != std::string_view::npos) continue;
        if (best.empty() || familyRank(name) < familyRank(best)) best = name;
      }
    }
    chosen_.emplace(character, best);
    return best;
  }

  // A configuration of the listed families and `more` (sorted), made once
  // for the process.
  FcConfig* configurationWith(const std::vector<std::string>& more) {
    const std::lock_guard lock(mutex_);
    auto found = configurations_.find(more);
    if (found == configurations_.end())
      found = configurations_.emplace(more, loadConfiguration(configuration(more))).first;
    return found->second;
  }

 private:
  FcConfig* installed() {
    if (!installed_) installed_ = loadConfiguration(std::string(kFolders) + "</fontconfig>");
    return installed_;
  }

  std::mutex mutex_;
  FcConfig* installed_ = nullptr;  // kept for the process, as the shared configuration
  std::unordered_map<gunichar, std::string> chosen_;
  std::map<std::vector<std::string>, FcConfig*> configurations_;
};

InstalledFonts& installedFonts() {
  static InstalledFonts* const fonts = new InstalledFonts;  // kept for the process
  return *fonts;
}

}  // namespace

PangoFontMap* fontMap() {
  // A font map is not thread-safe: one per thread, as Pango's own default.
  thread_local const handles::Owned<PangoFontMap> map(fontMapOf(sharedConfiguration()));
  return map.get();
}

PangoFontMap* fontMapFor(std::string_view text) {
  PangoFontMap* listed = fontMap();
  const auto* coverage = listedCoverage();
  if (!coverage) return listed;
  std::vector<std::string> more;
  for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) {
    const gunichar character = g_utf8_get_char(at);
    if (character < 0x80 || takesNoFont(character) || listedHave(*coverage, character)) continue;
    std::string family = installedFonts().familyFor(character);
    if (family.empty()) continue;
    const auto place = std::lower_bound(more.begin(), more.end(), family);
    if (place == more.end() || *place != family) more.insert(place, std::move(family));
  }
  if (more.empty()) return listed;
  thread_local std::map<std::vector<std::string>, handles::Owned<PangoFontMap>> maps;
  auto found = maps.find(more);
  if (found == maps.end()) {
    FcConfig* config = installedFonts().configurationWith(more);
    // Where it finds no font, the listed families still serve.
    if (!config) return listed;
    found = maps.emplace(more, handles::Owned<PangoFontMap>(fontMapOf(config))).first;
  }
  return found->second.get();
}

}  // namespace platform::ui::pango_text
