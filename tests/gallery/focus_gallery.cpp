// Renders the focus timer widget as the extension draws it, for each of its
// faces (idle, focus and rest running, phase ended, and the states that keep
// the timer from being used), in every family, light, dark and monochrome,
// as PNG files a person can open:
//   focus_gallery <folder>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ui/widget_layout.h"
#include "tests/gallery/gallery.h"
#include "widgets/focus/tomato_focus_provider.h"
#include "widgets/focus/tomato_focus_widget.h"

namespace {

namespace ui = platform::ui;
using plenda::PlendaEntry;

// 2026-01-15 12:00 in the device's zone.
constexpr double kNow = 1768449600.0;

// A ready snapshot of the device's day with an idle timer of 25:00 and an
// action token, changed by `change`.
PlendaEntry entry(const std::function<void(plenda::WidgetSnapshot&)>& change) {
  plenda::WidgetSnapshot snapshot = *plenda::TomatoFocusProvider::sampleEntry(kNow).snapshot;
  snapshot.accountKey = std::string(64, 'a');
  snapshot.tomato->actionToken = "tomato-7";
  if (change) change(snapshot);
  return plenda::TomatoFocusProvider::entry(kNow, std::move(snapshot));
}

void running(plenda::WidgetSnapshot& snapshot, const char* status, std::int64_t length,
             double endsIn) {
  snapshot.tomato->status = status;
  snapshot.tomato->durationSeconds = length;
  snapshot.tomato->endsAt = (kNow + endsIn) * 1000.0;
}

struct Face {
  const char* name;
  PlendaEntry entry;
};

}  // namespace

int main(int argc, char** argv) {
  return plenda::gallery::run(argc, argv, "focus_gallery", [](const std::filesystem::path& folder) {
    plenda::gallery::useExtensionSettings();

    const Face faces[] = {
        {"idle", entry(nullptr)},
        {"focus", entry([](auto& s) { running(s, "startTomatoTime", 1500, 1000); })},
        {"rest", entry([](auto& s) { running(s, "startRestTime", 300, 245); })},
        {"ended", entry([](auto& s) { running(s, "startTomatoTime", 1500, -1); })},
        {"unavailable", plenda::TomatoFocusProvider::entry(kNow, {})},
        {"locked", entry([](auto& s) { s.privacyState = "locked"; })},
        {"signedOut", entry([](auto& s) { s.privacyState = "signedOut"; })},
        {"expired", entry([](auto& s) { s.validUntil = kNow * 1000.0; })},
    };
    const auto widget = plenda::TomatoFocusWidget().body();
    int written = 0;
    for (const auto& face : faces) {
      for (const auto& look : plenda::gallery::kLooks) {
        for (const auto family : plenda::gallery::kFamilies) {
          auto environment = plenda::gallery::environmentOf(look, family);
          environment.displayDate = face.entry.date;
          plenda::gallery::drawWidget(widget.content(face.entry), environment,
                                      folder / plenda::gallery::pictureName(
                                                   std::string("focus-") + face.name, look, family),
                                      ui::kDefaultContentMargins);
          ++written;
        }
      }
    }
    return written;
  });
}
