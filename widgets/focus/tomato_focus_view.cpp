/*
 * Draws one focus timer entry as a column: a header, then phase and countdown or a message, then
 * the action. The body, countdown() and action() all branch on active(), so they agree on whether
 * the timer is usable, and its checks are what allow them to dereference the snapshot and its
 * timer. Colours prefer the timer's own palette and fall back to the snapshot's accent or the
 * shared defaults. Outside full colour, system styles take their place.
 */
#include "widgets/focus/tomato_focus_view.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/foundation/calendar.h"
#include "platform/intents/action_intent.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry_reader.h"
#include "platform/ui/image.h"
#include "platform/ui/shape.h"
#include "platform/ui/spacer.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/channel/control_tomato_intent.h"
#include "widgets/core/privacy_view.h"
#include "widgets/core/widget_hex_color.h"
#include "widgets/core/widget_visual_colors.h"
#include "widgets/core/widget_visual_style.h"
#include "widgets/focus/tomato_url.h"

namespace plenda {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;

namespace {

// These must match the snapshot's status strings exactly. phaseText() and actionTitle() word an
// unknown status as idle, but active() does not treat it so: it still needs an end that lies
// ahead.
constexpr std::string_view kIdleStatus = "default";
constexpr std::string_view kFocusStatus = "startTomatoTime";
constexpr std::string_view kRestStatus = "startRestTime";

// What an inactive timer shows instead of its phase: a title, a detail
// and the large family's icon.
PrivacyView::StateContent message(ContentState state, bool phaseEnded) {
  // A ready entry comes here when its timer is missing, unavailable or past its end, so the text
  // points back to the main app.
  if (state == ContentState::ready) {
    return {phaseEnded ? "等待主程序更新" : "请打开 Plenda清单", "使用主程序中的番茄计时器继续专注",
            "timer"};
  }
  // The other states read as the list widgets' state view puts them.
  return PrivacyView::content(state);
}

std::string_view phaseText(std::string_view status) {
  if (status == kFocusStatus) return "专注中";
  if (status == kRestStatus) return "休息中";
  return "待开始";
}

std::string_view actionTitle(std::string_view status) {
  if (status == kFocusStatus) return "放弃专注";
  if (status == kRestStatus) return "放弃休息";
  return "开始专注";
}

// Minutes and seconds of a length that is never negative, each of at least
// two digits; in 64 bits, as the host's lengths have no bound.
std::string minutesAndSeconds(std::int64_t seconds) {
  // Minutes are not folded into hours: 1500 gives 25:00 and 6000 gives 100:00. The largest 64-bit
  // length has 18 minute digits, so with the colon, two second digits and the terminator it needs
  // 22 bytes of the buffer.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02" PRId64 ":%02" PRId64, seconds / 60, seconds % 60);
  return buffer;
}

double countdownSize(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemLarge:
      return 44;
    case WidgetFamily::systemMedium:
      return 34;
    default:
      return 30;
  }
}

// The phase ends after the instant `date` (an absent end counts as 0 ms).
bool endsAfter(const WidgetTomatoSnapshot& tomato, double date) {
  // The end is in milliseconds and the date in seconds. The comparison is strict: with an end of
  // 1500000 ms the phase still runs at 1499 s and is over at 1500 s. An absent end is therefore
  // over for any date from 1970 on.
  return tomato.endsAt.value_or(0) > date * 1000.0;
}

// A live countdown runs to a date: an end no calendar can hold (millions of
// years away) is a value the timer cannot show, as one that is not finite.
bool countable(const DateInterval& interval) {
  return platform::foundation::isCalendarRepresentable(interval.end);
}

// The timer's own palette, when the snapshot has a timer with one.
const WidgetTomatoPalette* tomatoPalette(const PlendaEntry& entry) {
  // The result points into the entry's snapshot, so it must not outlive it; the callers use it
  // only within their own call. Each colour in the palette is optional too and needs its own test.
  if (!entry.snapshot || !entry.snapshot->tomato || !entry.snapshot->tomato->palette)
    return nullptr;
  return &*entry.snapshot->tomato->palette;
}

}  // namespace

ui::View TomatoFocusView::content(PlendaEntry entry) {
  // The closure owns the entry because it can run after content() has returned. Each run copies
  // the entry into a view made for the environment of that moment.
  return ui::EnvironmentReader(
      [entry = std::move(entry)](const ui::EnvironmentValues& environment) {
        return TomatoFocusView{environment.widgetFamily, environment.widgetRenderingMode,
                               environment.colorScheme, entry}
            .body();
      });
}

bool TomatoFocusView::active() const {
  if (entry.state() != ContentState::ready || !entry.snapshot || !entry.snapshot->tomato)
    return false;
  const auto& tomato = *entry.snapshot->tomato;
  // An idle timer has no running phase and so needs no end; every other status counts only while
  // its end lies ahead.
  return tomato.available && (tomato.status == kIdleStatus || endsAfter(tomato, entry.date));
}

ui::Color TomatoFocusView::accent() const {
  const bool monochrome = renderingMode != WidgetRenderingMode::fullColor;
  if (monochrome || !entry.snapshot) {
    // Passing no snapshot limits the answer to the primary style or the built-in accent.
    return WidgetVisualColors({}, monochrome, colorScheme == ui::ColorScheme::dark).accent();
  }
  // The calendar palette plays no part here, unlike in WidgetVisualColors::accent(): without a
  // timer accent the snapshot's plain accent colour is used.
  const auto* palette = tomatoPalette(entry);
  return widgetHexColor(palette && palette->accent ? *palette->accent
                                                   : entry.snapshot->accentColor);
}

ui::Color TomatoFocusView::bodyColor() const {
  const bool monochrome = renderingMode != WidgetRenderingMode::fullColor;
  const auto* palette = tomatoPalette(entry);
  if (!monochrome && palette && palette->foreground) return widgetHexColor(*palette->foreground);
  // The shared defaults, without the calendar palette's foreground.
  return WidgetVisualColors({}, monochrome, colorScheme == ui::ColorScheme::dark).foreground();
}

ui::View TomatoFocusView::countdown() const {
  if (!active()) return ui::EmptyView();
  const auto& tomato = *entry.snapshot->tomato;
  const auto interval = tomato.interval();
  // The live timer needs an interval, an end that a calendar can represent, and an end after the
  // entry's date. If one is lacking, fixed text is drawn instead.
  if (interval && countable(*interval) && endsAfter(tomato, entry.date)) {
    return ui::Text::timer(interval->start, interval->end, true, false)
        .multilineTextAlignment(ui::TextAlignment::center);
  }
  std::int64_t seconds = 0;
  // Lengths below 1 stay at 0, which keeps the input of minutesAndSeconds() from being negative.
  // An idle timer of 1500 s shows 25:00, while a running status that got this far shows 00:00.
  if (tomato.status == kIdleStatus && tomato.durationSeconds >= 1) seconds = tomato.durationSeconds;
  return ui::Text(minutesAndSeconds(seconds));
}

ui::View TomatoFocusView::action() const {
  // active() has to be tested first, since it guarantees the snapshot and timer read after it. A
  // preview or an empty action token goes on to the link below.
  if (active() && !entry.preview && !entry.snapshot->tomato->actionToken.empty()) {
    const auto& tomato = *entry.snapshot->tomato;
    const std::string title(actionTitle(tomato.status));
    // The command is derived from the same status as the title, so the button's wording and its
    // effect have to be kept in step when a status is added.
    const ControlTomatoIntent intent(entry.snapshot->accountKey, tomato.actionToken,
                                     std::string(tomatoCommand(tomato.status)));
    return ui::Button(ui::IntentValue{std::string(ControlTomatoIntent::name),
                                      platform::intents::parameterValues(intent)},
                      actionLabel(title, tomato.status == kIdleStatus ? "play.fill" : "stop.fill"))
        .accessibilityLabel(title);
  }
  const auto url = tomatoURL(entry);
  if (!url) return ui::EmptyView();
  // An inactive timer keeps a way into the main app, under a label that promises no more than
  // opening it.
  return active() ? ui::Link(*url, actionLabel("开始专注", "play.fill"))
                  : ui::Link(*url, actionLabel("打开主程序", "arrow.up.forward.app"));
}

ui::View TomatoFocusView::actionLabel(const std::string& title, const std::string& symbol) const {
  const bool fullColor = renderingMode == WidgetRenderingMode::fullColor;
  const ui::View label = ui::Label(title, symbol)
                             .font(WidgetVisualStyle::button())
                             .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity, .minHeight = 30});
  // Tinted rendering flattens colours, so a filled capsule could swallow its own label; an outline
  // keeps the text readable.
  if (!fullColor) {
    return label.foregroundStyle(ui::Color::primary())
        .background(ui::Capsule(ui::CornerStyle::continuous).strokeBorder(ui::Color::primary(), 1));
  }
  const auto* palette = tomatoPalette(entry);
  const ui::Color text =
      widgetHexColor(palette && palette->actionForeground ? *palette->actionForeground : "#ffffff");
  // The fill is tried in this order: the palette's action background, the snapshot's accent
  // colour, the built-in accent when there is no snapshot. The palette's accent is not considered,
  // so a palette with an accent but no action background gives a header and a button of different
  // colours.
  const ui::Color fill = palette && palette->actionBackground
                             ? widgetHexColor(*palette->actionBackground)
                         : entry.snapshot ? widgetHexColor(entry.snapshot->accentColor)
                                          : WidgetVisualColors({}, false, false).accent();
  return label.foregroundStyle(text).background(
      ui::Capsule(ui::CornerStyle::continuous).fill(fill));
}

ui::View TomatoFocusView::body() const {
  const bool large = family == WidgetFamily::systemLarge;
  const bool fullColor = renderingMode == WidgetRenderingMode::fullColor;
  const bool dark = colorScheme == ui::ColorScheme::dark;
  const ui::Color dimmed = fullColor ? bodyColor().opacity(0.72) : ui::Color::secondary();
  const ContentState state = entry.state();

  std::vector<ui::View> rows{
      ui::Label("番茄专注", "timer").font(WidgetVisualStyle::title()).foregroundStyle(accent()),
      ui::Spacer(),
  };
  if (active()) {
    const auto& status = entry.snapshot->tomato->status;
    rows.push_back(ui::Text(std::string(phaseText(status)))
                       .font(WidgetVisualStyle::caption())
                       .foregroundStyle(accent())
                       .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity}));
    rows.push_back(countdown()
                       .font(ui::Font::system(countdownSize(family), ui::FontWeight::semibold,
                                              ui::FontDesign::rounded)
                                 .withMonospacedDigit())
                       .foregroundStyle(accent())
                       .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity}));
  } else {
    // A phase that was running but has no end ahead, whatever the timer's availability. If focus
    // ended ten seconds ago and the snapshot still says so, a ready entry shows that it is waiting
    // for the main app's update rather than asking to open it.
    const bool phaseEnded = entry.snapshot && entry.snapshot->tomato &&
                            entry.snapshot->tomato->status != kIdleStatus &&
                            !endsAfter(*entry.snapshot->tomato, entry.date);
    const auto shown = message(state, phaseEnded);
    std::vector<ui::View> lines;
    // The content shrinks with the family: large shows icon, title and detail, medium drops the
    // icon, and small keeps just the title.
    if (large) {
      lines.push_back(ui::Image(std::string(shown.symbol))
                          .font(ui::Font::system(ui::TextStyle::title2))
                          .foregroundStyle(dimmed));
    }
    lines.push_back(
        ui::Text(std::string(shown.title))
            .font(large ? WidgetVisualStyle::title()
                        : WidgetVisualStyle::caption().withWeight(ui::FontWeight::semibold))
            .lineLimit(2)
            .foregroundStyle(bodyColor()));
    if (family != WidgetFamily::systemSmall) {
      lines.push_back(ui::Text(std::string(shown.message))
                          .font(WidgetVisualStyle::caption())
                          .lineLimit(2)
                          .foregroundStyle(dimmed));
    }
    rows.push_back(ui::VStack(ui::HorizontalAlignment::leading, large ? 10 : 4, std::move(lines)));
  }
  // Together with the spacer after the header this centres the middle rows and pushes the action
  // to the bottom edge.
  rows.push_back(ui::Spacer());
  rows.push_back(action());

  // Not in full colour the widget's own background shows; else the timer's
  // background while ready, the calendar surface, or the scheme's default.
  const auto* palette = tomatoPalette(entry);
  const ui::Color background =
      fullColor && state == ContentState::ready && palette && palette->background
          ? widgetHexColor(*palette->background)
          : WidgetVisualColors(entry.snapshot, !fullColor, dark).surface();

  // A tap outside the button or link falls to the widget URL, which has the same target as the
  // link. The privacy mark lets the system redact the face, for instance on a locked device.
  return ui::VStack(ui::HorizontalAlignment::leading, large ? 12 : 6, std::move(rows))
      .frame(ui::FlexibleFrame{.maxWidth = ui::kInfinity,
                               .maxHeight = ui::kInfinity,
                               .alignment = ui::Alignment::topLeading()})
      .containerBackground(background)
      .widgetURL(tomatoURL(entry))
      .privacySensitive();
}

}  // namespace plenda
