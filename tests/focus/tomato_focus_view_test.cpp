/*
 * Checks what the tomato focus face draws for a given timer, snapshot, widget family and colour
 * setting. A Timer becomes snapshot JSON in snapshotWith, goes through the real decoder in
 * entryOf, is wrapped by viewOf and laid out by show, and read then sorts the laid-out rows into
 * header, content and action. The expectations therefore bear on the finished layout tree, with
 * time fixed at kNow. The fixture holds the time zone and the main bundle, and both have to be in
 * place before an entry is built, because readiness and the links depend on them.
 */
#include "widgets/focus/tomato_focus_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/ui/layout_json.h"
#include "tests/support/container_fixture.h"
#include "tests/support/layout_queries.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/snapshot_fixture.h"
#include "widgets/core/snapshot_decoder.h"
#include "widgets/focus/tomato_focus_provider.h"
#include "widgets/focus/tomato_focus_widget.h"

namespace {

namespace ui = platform::ui;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;
using plenda::PlendaEntry;
using plenda::TomatoFocusProvider;
using plenda::TomatoFocusView;
using namespace plenda::testing;
using ui::Color;
using ui::LayoutNode;
using ui::NodeKind;

// The longest length a snapshot can state. In minutes it is 153722867280912930 with 7 seconds left
// over, the text expected below, so the arithmetic on lengths must not overflow or round through a
// double.
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// Takes channels from 0 to 255, as in a hex colour. The divisors are doubles because integer
// division would turn any channel below 255 into 0.
Color rgb(int r, int g, int b) {
  return Color::sRGB(r / 255.0, g / 255.0, b / 255.0);
}

// Content sizes of the three families inside the system's margins.
ui::Size contentSize(WidgetFamily family) {
  // The 32 points are both margins of a dimension together. The layout tests compare widths and
  // centres with this same size, so it has to be the one that show() lays out in.
  const auto size = platform::widgetkit::familySize(family);
  return {size.width - 32, size.height - 32};
}

// The sample snapshot (Shanghai, ready at kNow, accent "#11abac") with a
// focus state; `endsIn` is the phase's end in seconds after kNow.
struct Timer {
  // With "default" the face is idle and shows the phase's length instead of the time left.
  std::string status = "default";
  // Without a value, snapshotWith leaves "endsAt" out of the JSON altogether; zero or a negative
  // number gives an end at or before kNow.
  std::optional<double> endsIn;
  bool available = true;
  // 1500 seconds is 25 minutes, hence the "25:00" of the idle cases.
  std::int64_t durationSeconds = 1500;
  // An empty token leaves the face with a link where it would have had a button.
  std::string actionToken = "tomato-7";

  // This and the two methods after it return a changed copy, so they can be chained on the
  // temporaries that idle() and running() give without touching a timer used elsewhere.
  Timer unavailable() const {
    Timer timer = *this;
    timer.available = false;
    return timer;
  }
  Timer lasting(std::int64_t seconds) const {
    Timer timer = *this;
    timer.durationSeconds = seconds;
    return timer;
  }
  Timer token(std::string value) const {
    Timer timer = *this;
    timer.actionToken = std::move(value);
    return timer;
  }
};

// Members not listed keep their defaults: available, 1500 seconds long, with a token. An end can
// be given to show that an idle timer ignores one that lies ahead.
Timer idle(std::optional<double> endsIn = std::nullopt) {
  return {"default", endsIn};
}
// The status is free text, so that a test can also pass one such as "paused" that is neither focus
// nor rest.
Timer running(std::string status, std::optional<double> endsIn) {
  return {std::move(status), endsIn};
}

// Starts from a fresh sample on each call, so the caller may change the result without affecting
// other cases.
JSONValue snapshotWith(const Timer& timer) {
  JSONValue json = sampleSnapshot();
  JSONValue tomato = JSONValue::Object{{"available", timer.available},
                                       {"status", timer.status},
                                       {"durationSeconds", timer.durationSeconds},
                                       {"sessionId", "s-7"},
                                       {"actionToken", timer.actionToken}};
  // Ends are stored in milliseconds as a double. The largest end used, 1e305 seconds, becomes
  // 1e308, just under the largest double of about 1.8e308, so it is still a finite number that
  // JSON can carry.
  if (timer.endsIn) member(tomato, "endsAt") = kNowMs + *timer.endsIn * 1000.0;
  member(json, "tomato") = tomato;
  return json;
}

// Goes through JSON text and the decoder, so that the view sees what a written snapshot would give
// it. With no JSON the entry is built from an empty snapshot, the state of a widget that has
// nothing to read.
PlendaEntry entryOf(const std::optional<JSONValue>& json, bool preview = false) {
  std::optional<plenda::WidgetSnapshot> snapshot;
  if (json) {
    snapshot = plenda::decodeWidgetSnapshot(dumpJSON(*json));
    // Stops here because an undecodable fixture would otherwise pass for the "no snapshot" state,
    // and the test would fail far from the cause or not at all.
    if (!snapshot) throw std::logic_error("fixture does not decode");
  }
  return TomatoFocusProvider::entry(kNow, plenda::shareSnapshot(std::move(snapshot)), preview);
}

// The defaults suit tests about text; those about fonts, positions or colours pass their own
// family, scheme and mode.
TomatoFocusView viewOf(const PlendaEntry& entry, WidgetFamily family = WidgetFamily::systemMedium,
                       ui::ColorScheme scheme = ui::ColorScheme::light,
                       WidgetRenderingMode mode = WidgetRenderingMode::fullColor) {
  return TomatoFocusView{family, mode, scheme, entry};
}

// The environment a widget host draws an entry in: its date is the moment
// the picture shows.
ui::EnvironmentValues drawnAt(double date, WidgetFamily family) {
  ui::EnvironmentValues environment;
  environment.displayDate = date;
  environment.widgetFamily = family;
  return environment;
}

// Lays the view out at its entry's own date, so a countdown shows the time left at that moment and
// not at the time the test runs.
ui::WidgetLayout show(const TomatoFocusView& view) {
  return layOut(view.body(), contentSize(view.family), drawnAt(view.entry.date, view.family));
}

// Shanghai is the device's zone (the fixtures' zone, so they are ready) and
// the URL scheme is "plenda".
class TomatoFocusViewTest : public ::testing::Test {
 protected:
  TomatoFocusViewTest() { environment.set("TZ", "Asia/Shanghai"); }
  ScopedEnvironment environment;
  // Optional so that a test can end this override and start another with a different URL scheme,
  // or with none.
  std::optional<ScopedMainBundle> bundle{std::in_place, "group.test.plenda", "plenda"};
};

// What the face shows, read off the laid-out tree: the rows of its outer
// stack (header, space, timer content, space, action).
struct Face {
  // The pointers in a Face lead into the layout that was read. That layout must be kept in a
  // variable for as long as the face is used; reading a temporary would leave them dangling.
  const LayoutNode* header = nullptr;
  std::vector<const LayoutNode*> content;  // phase and countdown, or the message stack
  const LayoutNode* action = nullptr;      // a button or link
};

// Sorts the rows of the first vertical stack by kind. The rows keep their order in content, so an
// active face gives the phase first and the countdown second, and an inactive one gives a single
// nested stack.
Face read(const ui::WidgetLayout& layout) {
  Face face;
  const auto stacks = nodesOfKind(layout.root, NodeKind::vstack);
  EXPECT_FALSE(stacks.empty());
  // The expectation above records the failure but does not stop, and ASSERT cannot be used in a
  // function that returns a value, so this return keeps stacks[0] from being read when there is
  // none.
  if (stacks.empty()) return face;
  const auto& rows = stacks[0]->children;
  std::size_t spacers = 0;
  for (const auto& row : rows) {
    // Only the first label is the header; a second one would land in content and upset the size
    // checks of the tests.
    if (row.kind == NodeKind::label && !face.header) {
      face.header = &row;
    } else if (row.kind == NodeKind::spacer) {
      ++spacers;
    } else if (row.kind == NodeKind::button || row.kind == NodeKind::link) {
      face.action = &row;
    } else {
      face.content.push_back(&row);
    }
  }
  // Both spaces are expected even when there is no action, so the content keeps its place between
  // them.
  EXPECT_EQ(spacers, 2u);
  return face;
}

// Gives an empty string when the node holds no text, so that a missing text shows up as a failed
// comparison and not as a crash.
std::string textIn(const LayoutNode& node) {
  const auto texts = nodesOfKind(node, NodeKind::text);
  return texts.empty() ? "" : texts.front()->text->text;
}

// Returns the name of the first image's symbol, or an empty string when there is no image.
std::string symbolIn(const LayoutNode& node) {
  const auto images = nodesOfKind(node, NodeKind::image);
  return images.empty() ? "" : images.front()->symbol->name;
}

// Runs one table of timers through the whole path and compares phase, countdown, action and widget
// URL. An available idle timer is active and shows its length; another status needs an end after
// kNow to be active. All else gives the message face with a link to the app, or no action when
// there is no URL scheme.
TEST_F(TomatoFocusViewTest, PhaseCountdownAndActionFollowTheTimer) {
  const std::string timerLink = "plenda://widget/tomato?account=" + kAccountKey;
  enum class Kind { none, button, link };
  struct Case {
    const char* name;
    Timer timer;
    // A preview gets a link in place of the button, so a sample face does not send a command.
    bool preview = false;
    // Whether the main bundle names a URL scheme. Without one no link can be built, but a button,
    // which carries an intent and not a URL, stays.
    bool scheme = true;
    // Expected.
    bool active = true;
    const char* phase = "";
    const char* countdown = "";
    // True when the countdown carries a timer that the host runs by itself; otherwise its text is
    // fixed.
    bool live = false;
    Kind action = Kind::none;
    const char* title = "";
    const char* symbol = "";
    std::string command = "";  // a button's command, or a link's URL
  };
  // Minutes are not folded into hours: 6000 seconds read "100:00", and 2147483648 seconds read
  // "35791394:08", as 35791394 times 60 leaves 8. A negative length counts as zero. A running
  // phase shows the time left but no more than its length: with 7200 seconds of length and 6000
  // left it shows "100:00", while an end 1e14 seconds away with a length of 1500 shows "25:00".
  const Case cases[] = {
      {"idle", idle(), false, true, true, "待开始", "25:00", false, Kind::button, "开始专注",
       "play.fill", "start"},
      {"idle without token", idle().token(""), false, true, true, "待开始", "25:00", false,
       Kind::link, "开始专注", "play.fill", timerLink},
      {"idle preview", idle(), true, true, true, "待开始", "25:00", false, Kind::link, "开始专注",
       "play.fill", timerLink},
      {"idle preview without scheme", idle(), true, false, true, "待开始", "25:00", false,
       Kind::none},
      {"idle without scheme keeps its button", idle(), false, false, true, "待开始", "25:00", false,
       Kind::button, "开始专注", "play.fill", "start"},
      {"idle with an end ahead counts its length", idle(600), false, true, true, "待开始", "25:00",
       false, Kind::button, "开始专注", "play.fill", "start"},
      {"idle of 6000 s", idle().lasting(6000), false, true, true, "待开始", "100:00", false,
       Kind::button, "开始专注", "play.fill", "start"},
      {"idle of no length", idle().lasting(0), false, true, true, "待开始", "00:00", false,
       Kind::button, "开始专注", "play.fill", "start"},
      {"idle of a negative length", idle().lasting(-90), false, true, true, "待开始", "00:00",
       false, Kind::button, "开始专注", "play.fill", "start"},
      {"idle of 2^31 s", idle().lasting(2147483648), false, true, true, "待开始", "35791394:08",
       false, Kind::button, "开始专注", "play.fill", "start"},
      {"idle of the largest length", idle().lasting(kInt64Max), false, true, true, "待开始",
       "153722867280912930:07", false, Kind::button, "开始专注", "play.fill", "start"},
      {"focus", running("startTomatoTime", 600), false, true, true, "专注中", "10:00", true,
       Kind::button, "放弃专注", "stop.fill", "request-stop-focus"},
      {"rest", running("startRestTime", 600), false, true, true, "休息中", "10:00", true,
       Kind::button, "放弃休息", "stop.fill", "stop-rest"},
      {"rest of more than an hour", running("startRestTime", 6000).lasting(7200), false, true, true,
       "休息中", "100:00", true, Kind::button, "放弃休息", "stop.fill", "stop-rest"},
      {"focus preview", running("startTomatoTime", 600), true, true, true, "专注中", "10:00", true,
       Kind::link, "开始专注", "play.fill", timerLink},
      {"focus without length", running("startTomatoTime", 600).lasting(0), false, true, true,
       "专注中", "00:00", false, Kind::button, "放弃专注", "stop.fill", "request-stop-focus"},
      // An end no date reaches is one the countdown cannot show.
      {"focus ending in 10^305 s", running("startTomatoTime", 1e305), false, true, true, "专注中",
       "00:00", false, Kind::button, "放弃专注", "stop.fill", "request-stop-focus"},
      {"rest ending in 9.2e15 s", running("startRestTime", 9.2e15), false, true, true, "休息中",
       "00:00", false, Kind::button, "放弃休息", "stop.fill", "stop-rest"},
      {"focus ending within a calendar's reach", running("startTomatoTime", 1e14), false, true,
       true, "专注中", "25:00", true, Kind::button, "放弃专注", "stop.fill", "request-stop-focus"},
      {"focus ended 10^305 s ago", running("startTomatoTime", -1e305), false, true, false, "", "",
       false, Kind::link, "打开主程序", "arrow.up.forward.app", timerLink},
      {"another status running", running("paused", 600), false, true, true, "待开始", "10:00", true,
       Kind::button, "开始专注", "stop.fill", ""},
      {"focus ending now", running("startTomatoTime", 0), false, true, false, "", "", false,
       Kind::link, "打开主程序", "arrow.up.forward.app", timerLink},
      {"focus ended", running("startTomatoTime", -60), false, true, false, "", "", false,
       Kind::link, "打开主程序", "arrow.up.forward.app", timerLink},
      {"another status without end", running("paused", std::nullopt), false, true, false, "", "",
       false, Kind::link, "打开主程序", "arrow.up.forward.app", timerLink},
      {"unavailable idle", idle().unavailable(), false, true, false, "", "", false, Kind::link,
       "打开主程序", "arrow.up.forward.app", timerLink},
      {"unavailable running", running("startRestTime", 600).unavailable(), false, true, false, "",
       "", false, Kind::link, "打开主程序", "arrow.up.forward.app", timerLink},
      {"ended without scheme", running("startRestTime", -1), false, false, false, "", "", false,
       Kind::none},
  };
  for (const auto& c : cases) {
    // The bundle is replaced before the entry is built, so that all later steps of the case see
    // the same scheme. This runs for each case because the previous one may have left the other
    // kind.
    if (c.scheme) {
      bundle.emplace("group.test.plenda", "plenda");
    } else {
      bundle.reset();
      bundle.emplace("group.test.plenda", std::nullopt);
    }
    const auto view = viewOf(entryOf(snapshotWith(c.timer), c.preview));
    EXPECT_EQ(view.active(), c.active) << c.name;
    const auto layout = show(view);
    // The layout must also turn into JSON, including for the cases with extreme lengths and ends.
    EXPECT_TRUE(ui::layoutJSON(layout).dump()) << c.name;
    const auto face = read(layout);
    if (c.active) {
      // An assertion, since the next lines index both rows. It ends the whole test, so the cases
      // after a failing one are not run.
      ASSERT_EQ(face.content.size(), 2u) << c.name;
      EXPECT_EQ(face.content[0]->text->text, c.phase) << c.name;
      const auto& countdown = *face.content[1]->text;
      EXPECT_EQ(countdown.text, c.countdown) << c.name;
      EXPECT_EQ(countdown.timer.has_value(), c.live) << c.name;
      if (c.live) {
        // The timer holds the absolute end and not the seconds left: for the focus case it is kNow
        // + 600, whatever text is shown at the moment of drawing.
        EXPECT_EQ(countdown.timer->end, kNow + *c.timer.endsIn) << c.name;
        EXPECT_TRUE(countdown.timer->countsDown) << c.name;
        EXPECT_EQ(countdown.alignment, ui::TextAlignment::center) << c.name;
      }
    } else {
      ASSERT_EQ(face.content.size(), 1u) << c.name;
      EXPECT_EQ(face.content[0]->kind, NodeKind::vstack) << c.name;
      EXPECT_TRUE(nodesOfKind(layout.root, NodeKind::text).size() >= 2) << c.name;
      // Looks through the whole tree and not just the message, so that no running countdown is
      // left over from an ended or unavailable phase.
      for (const auto* text : nodesOfKind(layout.root, NodeKind::text))
        EXPECT_FALSE(text->text->timer) << c.name;
    }
    switch (c.action) {
      case Kind::none:
        EXPECT_FALSE(face.action) << c.name;
        break;
      case Kind::button: {
        ASSERT_TRUE(face.action) << c.name;
        ASSERT_EQ(face.action->kind, NodeKind::button) << c.name;
        // The literal token works because the cases that expect a button all keep the default
        // token of Timer; only a link case empties it.
        const JSONValue parameters = JSONValue::Object{
            {"accountKey", kAccountKey}, {"actionToken", "tomato-7"}, {"command", c.command}};
        EXPECT_EQ(*face.action->intent, (ui::IntentValue{"ControlTomatoIntent", parameters}))
            << c.name;
        // The accessibility label repeats the visible title, so the button is announced by its
        // action and not by the name of its symbol.
        EXPECT_EQ(face.action->accessibility.label, c.title) << c.name;
        break;
      }
      case Kind::link:
        ASSERT_TRUE(face.action) << c.name;
        ASSERT_EQ(face.action->kind, NodeKind::link) << c.name;
        EXPECT_EQ(face.action->link, c.command) << c.name;
        break;
    }
    if (face.action) {
      EXPECT_EQ(textIn(*face.action), c.title) << c.name;
      EXPECT_EQ(symbolIn(*face.action), c.symbol) << c.name;
    }
    // The link for a tap on the face as a whole depends on the scheme alone. An idle face without
    // a scheme thus has its button but no widget URL, and a face with a button and a scheme has
    // both.
    EXPECT_EQ(layout.widgetURL, c.scheme ? std::optional(timerLink) : std::nullopt) << c.name;
  }
}

// Crosses the reasons for an inactive face with the three families. The family decides how much is
// shown: small has the title, medium adds the detail, and large puts an icon above both.
TEST_F(TomatoFocusViewTest, InactiveTextsByStateAndFamily) {
  JSONValue ended = snapshotWith(running("startTomatoTime", -1));
  JSONValue noTimer = sampleSnapshot();
  // The locked, signed-out, expired and other-zone snapshots all start from an available idle
  // timer, which would be active by itself. Their messages therefore show that the state of the
  // snapshot outranks the timer.
  JSONValue locked = snapshotWith(idle());
  member(locked, "privacyState") = "locked";
  JSONValue signedOut = snapshotWith(idle());
  member(signedOut, "privacyState") = "signedOut";
  JSONValue expired = snapshotWith(idle());
  // The limit is kNow itself, which pins the edge: a snapshot is already expired at the very
  // moment named in validUntil.
  member(expired, "validUntil") = kNowMs;
  JSONValue otherZone = snapshotWith(idle());
  // Differs from the zone set by the fixture. The snapshot then gets the same message as an
  // expired one.
  member(otherZone, "timeZone") = "Europe/Berlin";
  const char* const hostTimer = "使用主程序中的番茄计时器继续专注";
  struct Case {
    const char* name;
    std::optional<JSONValue> snapshot;
    const char* title;
    const char* detail;
    const char* icon;
  };
  // A phase that has ended asks the user to wait for the app even when the timer is also
  // unavailable, so the ended phase is judged first. An unavailable timer with no end behind it
  // gets the same text as a snapshot with no timer.
  const Case cases[] = {
      {"phase ended", ended, "等待主程序更新", hostTimer, "timer"},
      {"unavailable timer whose phase ended",
       snapshotWith(running("startRestTime", -1).unavailable()), "等待主程序更新", hostTimer,
       "timer"},
      {"no timer", noTimer, "请打开 Plenda清单", hostTimer, "timer"},
      {"unavailable timer", snapshotWith(idle().unavailable()), "请打开 Plenda清单", hostTimer,
       "timer"},
      {"locked", locked, "内容已锁定", "解锁应用后查看待办与日程", "lock.fill"},
      {"signed out", signedOut, "请先登录 Plenda清单", "登录后，这里会显示你的待办与日程",
       "checklist"},
      {"no snapshot", std::nullopt, "打开 Plenda清单以更新", "打开应用并完成同步后即可查看",
       "checklist"},
      {"expired", expired, "打开 Plenda清单以刷新", "当前内容已过期", "checklist"},
      {"another time zone", otherZone, "打开 Plenda清单以刷新", "当前内容已过期", "checklist"},
  };
  // The title font of the small and medium families; large uses 13 points.
  const auto semiboldCaption = ui::Font::system(11, ui::FontWeight::semibold);
  for (const auto& c : cases) {
    for (const auto family :
         {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge}) {
      const std::string name =
          std::string(c.name) + " " + std::string(platform::widgetkit::familyName(family));
      const auto view = viewOf(entryOf(c.snapshot), family);
      ASSERT_FALSE(view.active()) << name;
      const auto layout = show(view);
      const auto face = read(layout);
      ASSERT_EQ(face.content.size(), 1u) << name;
      const auto& lines = face.content[0]->children;
      const bool large = family == WidgetFamily::systemLarge;
      const bool small = family == WidgetFamily::systemSmall;
      // Must hold before the lines are indexed below, where the detail of a large face is read
      // from lines[2].
      ASSERT_EQ(lines.size(), small ? 1u : large ? 3u : 2u) << name;
      // Index of the title: 0 when the title comes first, 1 after the icon of a large face. The
      // detail, where there is one, is the line after it.
      std::size_t at = 0;
      if (large) {
        EXPECT_EQ(lines[0].symbol->name, c.icon) << name;
        EXPECT_EQ(lines[0].symbol->font, ui::Font::system(ui::TextStyle::title2)) << name;
        ++at;
      }
      const auto& title = lines[at];
      EXPECT_EQ(title.text->text, c.title) << name;
      EXPECT_EQ(title.text->font,
                large ? ui::Font::system(13, ui::FontWeight::semibold) : semiboldCaption)
          << name;
      if (!small) {
        const auto& detail = lines[at + 1];
        EXPECT_EQ(detail.text->text, c.detail) << name;
        EXPECT_EQ(detail.text->font, ui::Font::system(11)) << name;
        // The gap between title and detail is 10 points in a large widget and 4 in a medium one,
        // measured from edge to edge of the laid-out frames.
        EXPECT_EQ(detail.frame.y, title.frame.maxY() + (large ? 10 : 4)) << name;
      }
      if (large) {
        EXPECT_EQ(title.frame.y, lines[0].frame.maxY() + 10) << name;
      }
      // Equal left edges mean that the message is aligned to its leading side, unlike the centred
      // phase and countdown.
      for (const auto& line : lines) EXPECT_EQ(line.frame.x, lines[0].frame.x) << name;
    }
  }
}

TEST_F(TomatoFocusViewTest, TitleAndDetailStopAtTwoLines) {
  // A narrow medium widget: 11-point titles of 9 and details of 16
  // characters need three lines at 40 points.
  const auto view = viewOf(entryOf(std::nullopt), WidgetFamily::systemMedium);
  // Calls layOut directly because show() would use the real size of the family. The height of 400
  // leaves ample room, so it is the line limit that cuts the text and not a lack of space.
  const auto layout = layOut(view.body(), {40, 400}, drawnAt(kNow, WidgetFamily::systemMedium));
  const auto face = read(layout);
  ASSERT_EQ(face.content.size(), 1u);
  for (const auto& line : face.content[0]->children) {
    // Two lines alone could also be a text that just fits; together with the truncation flag they
    // show that the limit was reached.
    EXPECT_EQ(line.text->lines, 2) << line.text->text;
    EXPECT_TRUE(line.text->truncated) << line.text->text;
  }
}

// Pins where each colour comes from. In full colour the accent is the timer palette's, else the
// snapshot's accent, else teal. The background is the timer palette's while the snapshot is ready,
// else the calendar palette's surface, else white or dark grey by scheme. The other rendering
// modes set all of this aside for system styles on a clear background.
TEST_F(TomatoFocusViewTest, ColourRules) {
  // All values differ from one another and from the calendar palette, so a colour taken from the
  // wrong field or palette fails the comparison.
  const auto fullPalette = JSONValue::Object{{"foreground", "#010101"},
                                             {"background", "#020202"},
                                             {"accent", "#030303"},
                                             {"actionForeground", "#040404"},
                                             {"actionBackground", "#050505"}};
  // Only the surface, #0a0a0a, may turn up on this face; the other values are here to be noticed
  // if they leak in.
  const auto calendarPalette = JSONValue::Object{{"surface", "#0a0a0a"},
                                                 {"todaySurface", "#0b0b0b"},
                                                 {"foreground", "#0c0c0c"},
                                                 {"secondaryForeground", "#0d0d0d"},
                                                 {"grid", "#0e0e0e"},
                                                 {"accent", "#0f0f0f"},
                                                 {"holidayForeground", "#101010"},
                                                 {"holidayBackground", "#111111"},
                                                 {"workForeground", "#121212"},
                                                 {"workBackground", "#131313"}};
  // Every case shows an inactive face, so that title, detail and the link's
  // capsule are all drawn; `ready` ends the phase, otherwise the snapshot is
  // locked.
  const auto snapshot = [&](std::optional<JSONValue> palette, bool withCalendar, bool ready) {
    JSONValue json = snapshotWith(running("startTomatoTime", -1));
    // Red replaces the sample's accent, which equals the teal used when there is no snapshot. With
    // the same colour in both, the two sources could not be told apart.
    member(json, "accentColor") = "#ff0000";
    if (palette) member(member(json, "tomato"), "palette") = *palette;
    if (withCalendar) member(json, "calendarPalette") = calendarPalette;
    // Locking leaves the palettes in the snapshot, so a case can tell colours that need a ready
    // snapshot from those that do not.
    if (!ready) member(json, "privacyState") = "locked";
    return json;
  };
  // A palette may be partial. The fields it lacks fall back one by one, so here the accent is the
  // snapshot's red and the text follows the colour scheme.
  const auto backgroundOnly = JSONValue::Object{{"background", "#020202"}};
  const Color teal = rgb(0x11, 0xab, 0xac);
  const Color red = rgb(0xff, 0, 0);
  const Color ink = rgb(0x24, 0x24, 0x24);
  const Color white = rgb(0xff, 0xff, 0xff);
  struct Case {
    const char* name;
    std::optional<JSONValue> snapshot;
    ui::ColorScheme scheme;
    WidgetRenderingMode mode;
    // Here body is the colour of the title, and dimmed that of icon and detail: body at 0.72
    // opacity in full colour, the secondary style in the other modes.
    Color accent, body, dimmed, background, actionText;
    std::optional<Color> capsuleFill;  // else outlined in the primary style
  };
  const auto light = ui::ColorScheme::light;
  const auto dark = ui::ColorScheme::dark;
  const auto full = WidgetRenderingMode::fullColor;
  // Take the locked case with both palettes: accent, text and capsule still come from the timer's
  // palette as 3, 1 and 5, while the background moves on to the calendar's 0x0a. With a
  // background-only palette, no calendar palette and a dark scheme, locking moves it from 2 to
  // 0x29.
  const Case cases[] = {
      {"no snapshot, light", std::nullopt, light, full, teal, ink, ink.opacity(0.72), white, white,
       teal},
      {"no snapshot, dark", std::nullopt, dark, full, teal, white, white.opacity(0.72),
       rgb(0x29, 0x29, 0x29), white, teal},
      {"no palettes", snapshot(std::nullopt, false, true), light, full, red, ink, ink.opacity(0.72),
       white, white, red},
      {"the calendar palette gives only the background", snapshot(std::nullopt, true, true), dark,
       full, red, white, white.opacity(0.72), rgb(0x0a, 0x0a, 0x0a), white, red},
      {"the timer's palette", snapshot(fullPalette, true, true), light, full, rgb(3, 3, 3),
       rgb(1, 1, 1), rgb(1, 1, 1).opacity(0.72), rgb(2, 2, 2), rgb(4, 4, 4), rgb(5, 5, 5)},
      {"its background only while ready", snapshot(fullPalette, true, false), light, full,
       rgb(3, 3, 3), rgb(1, 1, 1), rgb(1, 1, 1).opacity(0.72), rgb(0x0a, 0x0a, 0x0a), rgb(4, 4, 4),
       rgb(5, 5, 5)},
      {"a background-only palette, ready", snapshot(backgroundOnly, false, true), dark, full, red,
       white, white.opacity(0.72), rgb(2, 2, 2), white, red},
      {"a background-only palette, locked", snapshot(backgroundOnly, false, false), dark, full, red,
       white, white.opacity(0.72), rgb(0x29, 0x29, 0x29), white, red},
      {"accented", snapshot(fullPalette, true, true), light, WidgetRenderingMode::accented,
       Color::primary(), Color::primary(), Color::secondary(), Color::clear(), Color::primary(),
       std::nullopt},
      {"vibrant", snapshot(fullPalette, true, false), dark, WidgetRenderingMode::vibrant,
       Color::primary(), Color::primary(), Color::secondary(), Color::clear(), Color::primary(),
       std::nullopt},
  };
  for (const auto& c : cases) {
    // The large family is needed because it is the one that draws the icon, whose colour is
    // checked with the title and the detail.
    const auto view = viewOf(entryOf(c.snapshot), WidgetFamily::systemLarge, c.scheme, c.mode);
    EXPECT_EQ(view.accent(), c.accent) << c.name;
    EXPECT_EQ(view.bodyColor(), c.body) << c.name;
    const auto layout = show(view);
    const auto face = read(layout);
    ASSERT_TRUE(face.header && face.action) << c.name;
    for (const auto* node : nodesOfKind(*face.header, NodeKind::text))
      EXPECT_EQ(node->color, c.accent) << c.name;
    // Uses at(0) so that a missing node throws and fails the test; plain indexing of an empty list
    // would be undefined behaviour.
    EXPECT_EQ(nodesOfKind(*face.header, NodeKind::image).at(0)->color, c.accent) << c.name;
    const auto& lines = face.content.at(0)->children;
    ASSERT_EQ(lines.size(), 3u) << c.name;
    EXPECT_EQ(lines[0].color, c.dimmed) << c.name;  // the icon
    EXPECT_EQ(lines[1].color, c.body) << c.name;
    EXPECT_EQ(lines[2].color, c.dimmed) << c.name;

    // The background has a node of its own. Its colour is looked up inside that node, so that a
    // fill elsewhere on the face cannot be mistaken for it.
    const auto backgrounds = nodesOfKind(layout.root, NodeKind::containerBackground);
    ASSERT_EQ(backgrounds.size(), 1u) << c.name;
    EXPECT_EQ(nodesOfKind(*backgrounds[0], NodeKind::color).at(0)->color, c.background) << c.name;

    EXPECT_EQ(nodesOfKind(*face.action, NodeKind::text).at(0)->color, c.actionText) << c.name;
    EXPECT_EQ(nodesOfKind(*face.action, NodeKind::image).at(0)->color, c.actionText) << c.name;
    const auto capsules = nodesOfKind(*face.action, NodeKind::shape);
    ASSERT_EQ(capsules.size(), 1u) << c.name;
    const auto& capsule = *capsules[0];
    // The capsule spans the whole action, so the shape the user sees is also the area of the link.
    EXPECT_EQ(capsule.frame, face.action->frame) << c.name;
    // Full colour fills the capsule. The other modes outline it with a line of 1 point in the
    // primary style, the same style as the text inside it.
    if (c.capsuleFill) {
      EXPECT_EQ(capsule.shape->mode, ui::ShapeContent::Mode::fill) << c.name;
      EXPECT_EQ(capsule.color, *c.capsuleFill) << c.name;
    } else {
      EXPECT_EQ(capsule.shape->mode, ui::ShapeContent::Mode::stroke) << c.name;
      EXPECT_EQ(capsule.shape->lineWidth, 1) << c.name;
      EXPECT_EQ(capsule.color, Color::primary()) << c.name;
    }
  }
}

// Measures an active face in each family. Fonts, gaps and centring are checked for all three, the
// exact vertical ends only for the large one.
TEST_F(TomatoFocusViewTest, ActiveFaceLayoutByFamily) {
  struct Case {
    WidgetFamily family;
    // The gap in points between the bottom of the phase and the top of the countdown.
    double spacing;
    double countdownSize;
  };
  for (const auto& c :
       {Case{WidgetFamily::systemSmall, 6, 30}, Case{WidgetFamily::systemMedium, 6, 34},
        Case{WidgetFamily::systemLarge, 12, 44}}) {
    const std::string name(platform::widgetkit::familyName(c.family));
    const auto view = viewOf(entryOf(snapshotWith(running("startTomatoTime", 600))), c.family);
    const auto layout = show(view);
    const auto face = read(layout);
    ASSERT_TRUE(face.header && face.action) << name;
    ASSERT_EQ(face.content.size(), 2u) << name;
    const auto size = contentSize(c.family);

    // The header at the top leading corner, in the title font and the accent.
    EXPECT_EQ(textIn(*face.header), "番茄专注") << name;
    EXPECT_EQ(symbolIn(*face.header), "timer") << name;
    EXPECT_EQ(face.header->frame.x, 0) << name;
    const auto title = ui::Font::system(13, ui::FontWeight::semibold);
    EXPECT_EQ(nodesOfKind(*face.header, NodeKind::text).at(0)->text->font, title) << name;

    // Phase and countdown centred across the whole width, in the accent.
    const auto& phase = *face.content[0];
    const auto& countdown = *face.content[1];
    EXPECT_EQ(phase.text->font, ui::Font::system(11)) << name;
    EXPECT_EQ(countdown.text->font,
              ui::Font::system(c.countdownSize, ui::FontWeight::semibold, ui::FontDesign::rounded)
                  .withMonospacedDigit())
        << name;
    for (const auto* node : {&phase, &countdown}) {
      // Centres are compared with half the content width, not with each other, so two rows that
      // are off by the same amount still fail.
      EXPECT_DOUBLE_EQ(node->frame.midX(), size.width / 2) << name;
      EXPECT_EQ(node->color, rgb(0x11, 0xab, 0xac)) << name;
    }
    EXPECT_EQ(countdown.frame.y, phase.frame.maxY() + c.spacing) << name;

    // The button takes the whole width and at least 30 points, at the bottom.
    EXPECT_EQ(face.action->frame.x, 0) << name;
    EXPECT_EQ(face.action->frame.width, size.width) << name;
    EXPECT_GE(face.action->frame.height, 30) << name;
    // The action's frame is the full width while its label keeps its own, so the label's centre is
    // checked separately.
    const auto& label = *nodesOfKind(*face.action, NodeKind::text).at(0);
    EXPECT_EQ(label.text->font, ui::Font::system(12, ui::FontWeight::semibold)) << name;
    EXPECT_DOUBLE_EQ(nodesOfKind(*face.action, NodeKind::label).at(0)->frame.midX(), size.width / 2)
        << name;

    // The stack fills the height when it fits: the action ends at the bottom.
    if (c.family == WidgetFamily::systemLarge) {
      EXPECT_EQ(face.header->frame.y, 0) << name;
      EXPECT_EQ(face.action->frame.maxY(), size.height) << name;
    }
  }
}

TEST_F(TomatoFocusViewTest, TheWholeFaceIsPrivateAndTheWidgetContentReadsItsEnvironment) {
  // Ninety seconds leave a single digit of minutes, where a leading zero would show. A value such
  // as 600 reads "10:00" in either form.
  const auto entry = entryOf(snapshotWith(running("startRestTime", 90)));
  // Goes through the widget's own content function and not viewOf, so family, scheme and rendering
  // mode can reach the view only from the environment given to layOut.
  const auto widget = plenda::TomatoFocusWidget().body();
  ASSERT_TRUE(widget.content);
  auto drawn = drawnAt(kNow, WidgetFamily::systemLarge);
  drawn.colorScheme = ui::ColorScheme::dark;
  drawn.widgetRenderingMode = WidgetRenderingMode::vibrant;
  const auto layout =
      layOut(widget.content(std::any(entry)), contentSize(WidgetFamily::systemLarge), drawn);
  const auto face = read(layout);
  ASSERT_EQ(face.content.size(), 2u);
  EXPECT_EQ(face.content[1]->text->text, "1:30");  // as the host runs it: no leading zero
  // The size of 44 belongs to the large family, and the primary colour to a mode other than full
  // colour, so both values must have come from the environment set above.
  EXPECT_EQ(face.content[1]->text->font.size, 44);
  EXPECT_EQ(face.content[1]->color, Color::primary());

  const auto marked =
      findAll(layout.root, [](const LayoutNode& node) { return node.privacySensitive; });
  // A single mark covers the stack with the whole face, so no part is left readable when private
  // content is hidden. The background lies outside the mark and can stay visible.
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(nodesOfKind(*marked[0], NodeKind::vstack).size(), 1u);
  EXPECT_TRUE(nodesOfKind(*marked[0], NodeKind::containerBackground).empty());
}

}  // namespace
