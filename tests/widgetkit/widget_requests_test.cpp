/*
 * Runs whole widget requests in process and compares exit status, standard output and standard
 * error with the expected text. The sample namespace supplies intents, entities and providers with
 * fixed answers, widgets() declares them as a bundle, and request() passes command words to
 * WidgetBundle::run. A request picks a widget by kind and family, fills its intent from the JSON
 * configuration and asks the provider for entries, which are then written as JSON, drawn, or
 * searched for what a tap hits. Status 0 is an answer, 1 a well-formed request that cannot be met,
 * and 64 a malformed one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <sstream>

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/json_value.h"
#include "platform/intents/app_enum.h"
#include "platform/intents/configuration_intent.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry_reader.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/widgetkit/widget_bundle.h"
#include "platform/widgetkit/widget_configuration.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_directory.h"

// Stand-ins of the three kinds of widget the bundle holds: an intent-driven
// provider with its own entry type, one whose previews never reload (as a
// calendar grid's), and a completion-handler provider without configuration.
namespace sample {

using platform::foundation::JSONValue;
using platform::foundation::TaskContext;
using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;
using platform::widgetkit::TimelineReloadPolicy;
using platform::widgetkit::WidgetFamily;

// In JSON these cases go by the words in the traits below, not by the enumerator names, and the
// words are case-sensitive: "Month" is refused.
enum class Mode { month, week };

}  // namespace sample

// A specialization has to be declared in a namespace that encloses its template, so sample is
// closed here and opened again below. It must also come before the enum parameters that use it.
template <>
struct platform::intents::AppEnumTraits<sample::Mode> {
  static constexpr std::string_view typeDisplayName = "模式";
  static std::span<const AppEnumCase<sample::Mode>> allCases() {
    // The returned span only points at this array, so the array needs static storage to outlive
    // the call. In each case the first string is the value a configuration holds and the second
    // the title shown for it.
    static constexpr std::array<AppEnumCase<sample::Mode>, 2> kCases{{
        {sample::Mode::month, "month", "月视图"},
        {sample::Mode::week, "week", "单周"},
    }};
    return kCases;
  }
};

namespace sample {

// Shape names this query as its default while the query returns Shapes, so one of the two has to
// be declared ahead; an incomplete type is enough for the alias.
struct ShapeQuery;
struct Shape {
  static constexpr std::string_view typeDisplayName = "形状";
  using DefaultQuery = ShapeQuery;
  std::string id;
  // Only the circle has a subtitle. The square's answer leaves the key out altogether instead of
  // writing null or an empty text.
  platform::intents::DisplayRepresentation displayRepresentation() const {
    return {"shape " + id, id == "circle" ? std::optional<std::string>("round") : std::nullopt};
  }
};

struct ShapeQuery {
  static constexpr std::string_view name = "ShapeQuery";
  using Entity = Shape;
  // Keeps the order of the ids asked for and skips unknown ones without an error: star, circle,
  // square gives circle and square. An id given twice would be found twice.
  std::vector<Shape> entities(const std::vector<std::string>& ids) const {
    std::vector<Shape> found;
    for (const auto& id : ids) {
      if (id == "circle" || id == "square") found.push_back({id});
    }
    return found;
  }
  // One section has a title and the other none, which covers both forms of a section in the
  // answer.
  platform::intents::IntentItemCollection<Shape> suggestedEntities() const {
    platform::intents::IntentItemCollection<Shape> collection;
    collection.sections.push_back({"Round", {{"circle"}}});
    collection.sections.push_back({std::nullopt, {{"square"}}});
    return collection;
  }
  // With no default shape, the answer to --default holds the type's display name and no entity.
  std::optional<Shape> defaultResult() const { return std::nullopt; }
};

// The member initializers are what a new widget starts with, and are reported under "initial".
// They are separate from the defaults in the parameter table: mode starts as week here while its
// default is month, so an answer that mixed up the two would fail the test.
struct SampleIntent {
  static constexpr std::string_view name = "SampleIntent";
  static constexpr std::string_view title = "示例设置";
  std::optional<Shape> shape = Shape{"square"};
  std::optional<Mode> mode = Mode::week;
  std::optional<bool> flag = true;

  // Each row ties a JSON key to the member it fills, through a member pointer. The table is built
  // on the first call and kept, so the returned reference stays valid. The shape row gives no
  // default, and its description has no "default" key.
  static const std::vector<platform::intents::ConfigurationParameter<SampleIntent>>& parameters() {
    static const std::vector<platform::intents::ConfigurationParameter<SampleIntent>> kParameters{
        platform::intents::entityParameter("shape", "形状", &SampleIntent::shape),
        platform::intents::enumParameter("mode", "模式", std::optional(Mode::month), &SampleIntent::mode),
        platform::intents::boolParameter("flag", "开关", std::optional(true), &SampleIntent::flag),
    };
    return kParameters;
  }
  // The two branches differ in both text and parameter list, so an answer shows which family was
  // passed in: medium gives ${flag} and an empty list, large gives ${mode} with flag listed.
  platform::intents::ParameterSummary parameterSummary(WidgetFamily family) const {
    if (family == WidgetFamily::systemMedium) return {"${flag}", {}};
    return {"${mode}", {"flag"}};
  }
};

// A configuration intent that no widget uses, with a summary for every family.
struct LooseIntent {
  static constexpr std::string_view name = "LooseIntent";
  static constexpr std::string_view title = "独立设置";
  std::optional<Mode> mode = Mode::month;

  static const std::vector<platform::intents::ConfigurationParameter<LooseIntent>>& parameters() {
    static const std::vector<platform::intents::ConfigurationParameter<LooseIntent>> kParameters{
        platform::intents::enumParameter("mode", "模式", std::optional(Mode::month),
                                         &LooseIntent::mode),
    };
    return kParameters;
  }
  // Takes no family, unlike the summary of SampleIntent. A configuration request for this intent
  // accepts no --family either.
  platform::intents::ParameterSummary parameterSummary() const { return {"${mode}", {}}; }
};

// The date counts seconds since 1970, while answers give milliseconds: 1.5 is written as 1500. An
// entry without an extra leaves that key out of its JSON.
struct SampleEntry {
  double date = 0;
  std::string note;
  std::optional<std::string> extra;
};

// Writes only the fields beside the date. The date key seen in the answers is not added here, so a
// new field of the entry needs a line here but the date does not.
JSONValue timelineEntryJSON(const SampleEntry& entry) {
  JSONValue::Object object{{"note", entry.note}};
  if (entry.extra) object.emplace("extra", *entry.extra);
  return object;
}

// Folds what the provider was given into one line of text, so that a test can read from an entry's
// note which family, preview flag and configuration arrived. A value the intent does not hold
// shows as "-": an empty configuration for medium gives "medium shape=- flag=-". The mode is not
// part of the text.
std::string describe(const SampleIntent& intent, const TimelineProviderContext& context) {
  return std::string(platform::widgetkit::familyName(context.family)) + (context.isPreview ? " preview" : "") +
         " shape=" + (intent.shape ? intent.shape->id : "-") +
         " flag=" + (intent.flag ? (*intent.flag ? "on" : "off") : "-");
}

struct SampleProvider {
  using Entry = SampleEntry;
  using Intent = SampleIntent;
  SampleEntry placeholder(const TimelineProviderContext&) const { return {1.5, "placeholder", std::nullopt}; }
  // The date of 2 seconds, against 1.5 for the placeholder, tells in an answer which of the two
  // methods was asked.
  SampleEntry snapshot(const Intent& intent, const TimelineProviderContext& context, const TaskContext&) const {
    return {2, describe(intent, context), std::nullopt};
  }
  Timeline<SampleEntry> timeline(const Intent& intent, const TimelineProviderContext& context,
                                 const TaskContext& task) const {
    // A fixed moment, 2026-01-15 04:00 UTC, keeps the expected text the same on every run. The
    // second entry comes half a millisecond later and must be written as 1768449600000.5, which
    // shows that fractions survive the conversion.
    const double now = 1768449600;
    Timeline<SampleEntry> timeline{{{now, describe(intent, context), std::nullopt}, {now + 0.0005, "later", "x"}},
                                   TimelineReloadPolicy::after(now + 3600)};
    if (context.isPreview) timeline.policy = TimelineReloadPolicy::never();
    // Leaves one entry instead of two, so the size of the answer tells whether the caller's task
    // got this far. Entries are default-constructible, which resize requires even when it shrinks.
    if (task.cancellation.isCancelled()) timeline.entries.resize(1);
    return timeline;
  }
};

// Calls its completion before the method returns, so no thread or waiting is involved. The dates 5
// and 6 tell a snapshot from a timeline.
struct StaticProvider {
  using Entry = SampleEntry;
  // When false, both handlers return without ever calling their completion; the widget named
  // Silent is declared this way.
  bool answers = true;
  SampleEntry placeholder(const TimelineProviderContext&) const { return {0, "static placeholder", std::nullopt}; }
  void getSnapshot(const TimelineProviderContext&, const std::function<void(SampleEntry)>& completion) const {
    if (answers) completion({5, "static snapshot", std::nullopt});
  }
  void getTimeline(const TimelineProviderContext&, const std::function<void(Timeline<SampleEntry>)>& completion) const {
    if (answers) completion({{{6, "static", std::nullopt}}, TimelineReloadPolicy::atEnd()});
  }
};

// What a tap finds, in a small widget without margins (each block 100 by
// 20 points, top-leading): a link, a button, a toggle in the default style
// (its switch at the trailing edge), a button under a block that takes no
// taps, and the entry's date in the environment's locale and zone, private.
// The widget's URL is there only on entries that carry an extra.
platform::ui::View controls(const SampleEntry& entry) {
  namespace ui = platform::ui;
  // Makes a new block for each use. The fixed size is what gives the tap tests their coordinates.
  const auto block = [] {
    return ui::View(ui::Color::black()).frame(ui::FixedFrame{.width = 100, .height = 20});
  };
  // The reader below captures this copy by value, since a captured reference to the entry could
  // dangle if the closure runs after this function has returned.
  const double date = entry.date;
  // With no spacing between rows, the link starts at y = 0, the button at 20 and the toggle at 40.
  // The tap tests rely on these positions, so a change of order, spacing or block size here moves
  // their targets.
  return ui::VStack(
             ui::HorizontalAlignment::leading, 0,
             {ui::Link("plenda://link", block()),
              ui::Button({"OpenIntent", JSONValue::Object{{"id", "a"}}}, block()),
              ui::Toggle(false, {"SetPlendaCompleteIntent", JSONValue::Object{{"complete", true}}},
                         block()),
              ui::ZStack({ui::Button({"BehindIntent", JSONValue::Object{}}, block()),
                          block().allowsHitTesting(false)}),
              ui::EnvironmentReader([date](const ui::EnvironmentValues& environment) {
                return ui::View(ui::Text(platform::foundation::DateFormatter(
                                             "MMdd", environment.locale, environment.timeZone)
                                             .string(date)))
                    .privacySensitive();
              })})
      .frame(ui::FixedFrame{.width = 170, .height = 170, .alignment = ui::Alignment::topLeading()})
      .widgetURL(entry.extra ? std::optional<std::string>("plenda://widget") : std::nullopt);
}

}  // namespace sample

namespace {

using platform::foundation::JSONValue;
using platform::widgetkit::AppIntentConfiguration;
using platform::widgetkit::StaticConfiguration;
using platform::widgetkit::WidgetBundle;
using platform::widgetkit::WidgetDeclaration;
using platform::widgetkit::WidgetFamily;

// Each request builds this list anew. The differences between the widgets matter to the tests:
// Sample has no view and no small family, Drawn and Controls have a view, Static takes no
// configuration, and Silent never answers.
std::vector<WidgetDeclaration> widgets() {
  // Holds a kind and a family and nothing else. A request for it passes the checks on its
  // arguments and then fails with status 1.
  WidgetDeclaration pending;
  pending.kind = "Pending";
  pending.supportedFamilies = {WidgetFamily::systemSmall};
  return {
      AppIntentConfiguration("Sample", sample::SampleProvider{})
          .configurationDisplayName("示例")
          .supportedFamilies({WidgetFamily::systemMedium, WidgetFamily::systemLarge})
          .contentMarginsDisabled(),
      StaticConfiguration("Static", sample::StaticProvider{})
          .supportedFamilies({WidgetFamily::systemSmall}),
      StaticConfiguration("Silent", sample::StaticProvider{false})
          .supportedFamilies({WidgetFamily::systemSmall}),
      AppIntentConfiguration("Drawn", sample::SampleProvider{},
                             [](const sample::SampleEntry& entry) {
                               return platform::ui::View(platform::ui::Text(entry.note));
                             })
          .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemLarge}),
      AppIntentConfiguration("Controls", sample::SampleProvider{}, sample::controls)
          .supportedFamilies({WidgetFamily::systemSmall})
          .contentMarginsDisabled(),
      pending,
  };
}

struct Answer {
  int status;
  std::string out;
  std::string err;
  // Throws with the captured output when it does not parse, so a failing test shows the text that
  // was written instead of reading an empty result.
  JSONValue json() const {
    auto parsed = JSONValue::parse(out);
    if (!parsed) throw std::logic_error("not JSON: " + out);
    return *parsed;
  }
};

Answer request(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = WidgetBundle::run(widgets(), arguments, out, err);
  return {status, out.str(), err.str()};
}

// Only for values that have a JSON form. Dumping can yield nothing, as for infinity in the last
// test, and there is then no text to dereference.
std::string dump(const JSONValue& value) {
  return *value.dump();
}

TEST(TimelineRequests, AnswerEntriesWithTheirDatesAndTheReloadPolicy) {
  const auto timeline = request({"timeline", "--kind", "Sample", "--family", "large"});
  ASSERT_EQ(timeline.status, 0) << timeline.err;
  // Without --configuration the intent keeps its initial values, hence square and on. The keys of
  // each object come out in alphabetical order, which makes it possible to compare the whole text.
  // The policy's date is the first entry's plus 3600 seconds, in milliseconds.
  EXPECT_EQ(timeline.out,
            "{\"entries\":[{\"date\":1768449600000,\"note\":\"large shape=square flag=on\"},"
            "{\"date\":1768449600000.5,\"extra\":\"x\",\"note\":\"later\"}],"
            "\"policy\":{\"after\":1768453200000}}\n");

  const auto preview = request({"timeline", "--kind", "Sample", "--family", "medium", "--preview"});
  // The provider changes its policy only when the context says preview, so "never" shows that the
  // option reached it.
  EXPECT_EQ(dump(*preview.json().find("policy")), "\"never\"");
  EXPECT_EQ(dump(*preview.json().find("entries")->array()->front().find("note")),
            "\"medium preview shape=square flag=on\"");

  // Placeholders and snapshots carry no policy key; only a timeline does.
  EXPECT_EQ(request({"placeholder", "--kind", "Sample", "--family", "medium"}).out,
            "{\"entries\":[{\"date\":1500,\"note\":\"placeholder\"}]}\n");
  // A configuration may give false or null. False is a value and shows as off, while null for the
  // mode is accepted and means that nothing is held.
  const auto snapshot = request({"snapshot", "--kind", "Sample", "--family", "medium", "--configuration",
                                 "{\"shape\":\"circle\",\"flag\":false,\"mode\":null}"});
  EXPECT_EQ(snapshot.out, "{\"entries\":[{\"date\":2000,\"note\":\"medium shape=circle flag=off\"}]}\n");
  // A stored configuration holds nothing where it says nothing; an id the
  // query cannot resolve holds nothing too.
  EXPECT_EQ(
      request({"snapshot", "--kind", "Sample", "--family", "medium", "--configuration", "{\"shape\":\"star\"}"}).out,
      "{\"entries\":[{\"date\":2000,\"note\":\"medium shape=- flag=-\"}]}\n");
}

TEST(TimelineRequests, StaticWidgetsAnswerThroughTheirCompletionHandlers) {
  EXPECT_EQ(request({"timeline", "--kind", "Static", "--family", "small"}).out,
            "{\"entries\":[{\"date\":6000,\"note\":\"static\"}],\"policy\":\"atEnd\"}\n");
  // The preview option is accepted for a widget without configuration too, though this provider
  // ignores it.
  EXPECT_EQ(request({"snapshot", "--kind", "Static", "--family", "small", "--preview"}).out,
            "{\"entries\":[{\"date\":5000,\"note\":\"static snapshot\"}]}\n");
  // A provider that returns without an answer ends the request with a failure and no output,
  // rather than leaving it waiting.
  const auto silent = request({"timeline", "--kind", "Silent", "--family", "small"});
  EXPECT_EQ(silent.status, 1);
  EXPECT_TRUE(silent.out.empty());
  const auto pending = request({"timeline", "--kind", "Pending", "--family", "small"});
  EXPECT_EQ(pending.status, 1);
  // The message has to name the widget, as the kind is what tells the reader which declaration
  // cannot answer.
  EXPECT_NE(pending.err.find("Pending"), std::string::npos);
}

TEST(TimelineRequests, TheTaskReachesTheProvider) {
  platform::foundation::TaskContext task;
  task.cancellation.cancel();
  std::ostringstream out;
  std::ostringstream err;
  // Cancellation does not fail the request by itself: the status is still 0, and what the provider
  // returned is written. It returns one entry here instead of two.
  ASSERT_EQ(WidgetBundle::run(widgets(), {}, {"timeline", "--kind", "Sample", "--family", "large"}, out, err, task), 0);
  EXPECT_EQ(JSONValue::parse(out.str())->find("entries")->array()->size(), 1u);
}

TEST(TimelineRequests, MalformedRequestsAreUsageErrorsOnOneLine) {
  // Covers missing, repeated and stray words, kinds and families that are unknown, in the wrong
  // case or not supported by the widget, and configurations that are no JSON object or do not fit
  // the intent's parameters. A widget without an intent refuses even an empty configuration.
  const std::vector<std::vector<std::string>> malformed{
      {"timeline"},
      {"timeline", "--family", "large"},
      {"timeline", "--kind", "Sample"},
      {"timeline", "--kind", "Nope", "--family", "large"},
      {"timeline", "--kind", "sample", "--family", "large"},
      {"timeline", "--kind", "Sample", "--family", "Large"},
      {"timeline", "--kind", "Sample", "--family", "small"},
      {"timeline", "--kind", "Sample", "--family", "large", "--family", "medium"},
      {"timeline", "--kind", "Sample", "--family", "large", "extra"},
      {"timeline", "--kind", "Sample", "--family", "large", "--configuration"},
      {"timeline", "--kind", "Sample", "--family", "large", "--configuration", "{"},
      {"timeline", "--kind", "Sample", "--family", "large", "--configuration", "[]"},
      {"timeline", "--kind", "Sample", "--family", "large", "--configuration", "{\"colour\":1}"},
      {"timeline", "--kind", "Sample", "--family", "large", "--configuration", "{\"flag\":\"yes\"}"},
      {"timeline", "--kind", "Sample", "--family", "large", "--configuration", "{\"mode\":\"Month\"}"},
      {"snapshot", "--kind", "Static", "--family", "small", "--configuration", "{}"},
      {"timeline", "--kind", "Bad\nKind", "--family", "small"},
  };
  for (const auto& arguments : malformed) {
    const auto answer = request(arguments);
    EXPECT_EQ(answer.status, 64) << answer.err;
    EXPECT_TRUE(answer.out.empty());
    // The last request puts a real line break into the kind, so a message that quoted it raw would
    // count two lines here.
    EXPECT_EQ(std::count(answer.err.begin(), answer.err.end(), '\n'), 1) << answer.err;
  }
}

TEST(ConfigurationRequests, DescribeTheIntentAndItsSummaryForAFamily) {
  // No family is given, and the summary is the one for medium, the first family that Sample
  // declares.
  const auto answer = request({"configuration", "Sample"});
  ASSERT_EQ(answer.status, 0) << answer.err;
  EXPECT_EQ(
      answer.out,
      "{\"initial\":{\"flag\":true,\"mode\":\"week\",\"shape\":\"square\"},\"intent\":\"SampleIntent\","
      "\"kind\":\"Sample\",\"parameters\":["
      "{\"name\":\"shape\",\"query\":\"ShapeQuery\",\"title\":\"形状\",\"type\":\"entity\",\"typeDisplayName\":"
      "\"形状\"},"
      "{\"default\":\"month\",\"name\":\"mode\",\"title\":\"模式\",\"type\":\"enum\",\"typeDisplayName\":\"模式\","
      "\"values\":[{\"title\":\"月视图\",\"value\":\"month\"},{\"title\":\"单周\",\"value\":\"week\"}]},"
      "{\"default\":true,\"name\":\"flag\",\"title\":\"开关\",\"type\":\"bool\"}],"
      "\"summary\":{\"parameters\":[],\"text\":\"${flag}\"},\"title\":\"示例设置\"}\n");
  // Large takes the other branch of the summary. The configuration comes back with just the key
  // that was given; the initial shape and flag are not filled in.
  const auto large =
      request({"configuration", "Sample", "--family", "large", "--configuration", "{\"mode\":\"month\"}"});
  EXPECT_EQ(dump(*large.json().find("summary")), "{\"parameters\":[\"flag\"],\"text\":\"${mode}\"}");
  EXPECT_EQ(dump(*large.json().find("configuration")), "{\"mode\":\"month\"}");
  // A widget without an intent is no error here: it has only its kind to report.
  EXPECT_EQ(request({"configuration", "Static"}).out, "{\"kind\":\"Static\"}\n");
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"configuration"},
                                                                     {"configuration", "Nope"},
                                                                     {"configuration", "--family", "large"},
                                                                     {"configuration", "Sample", "--family", "small"},
                                                                     {"configuration", "Sample", "extra"}}) {
    EXPECT_EQ(request(arguments).status, 64);
  }
}

TEST(ConfigurationRequests, DescribeAnIntentThatNoWidgetUses) {
  // Uses the longer form of run, whose last argument registers descriptions of intents that belong
  // to no widget. The plain request() helper does not pass one, which the end of this test relies
  // on.
  const auto ask = [](const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        WidgetBundle::run(widgets(), {}, arguments, out, err, platform::foundation::TaskContext{},
                          {platform::intents::describeConfigurationIntent<sample::LooseIntent>()});
    return Answer{status, out.str(), err.str()};
  };
  const auto answer = ask({"configuration", "LooseIntent"});
  ASSERT_EQ(answer.status, 0) << answer.err;
  // The answer has the same form as a widget's, but without a "kind" key, since no widget is
  // involved.
  EXPECT_EQ(answer.out,
            "{\"initial\":{\"mode\":\"month\"},\"intent\":\"LooseIntent\",\"parameters\":["
            "{\"default\":\"month\",\"name\":\"mode\",\"title\":\"模式\",\"type\":\"enum\","
            "\"typeDisplayName\":"
            "\"模式\",\"values\":[{\"title\":\"月视图\",\"value\":\"month\"},{\"title\":\"单周\","
            "\"value\":\"week\"}]}],"
            "\"summary\":{\"parameters\":[],\"text\":\"${mode}\"},\"title\":\"独立设置\"}\n");
  const auto given = ask({"configuration", "LooseIntent", "--configuration", "{\"mode\":null}"});
  ASSERT_EQ(given.status, 0) << given.err;
  // A parameter given as null counts as not held and is left out, so nothing remains of this
  // configuration.
  EXPECT_EQ(dump(*given.json().find("configuration")), "{}");
  // Widgets are still found by kind; an intent is no kind of its own.
  EXPECT_EQ(ask({"configuration", "Sample"}).status, 0);
  // An intent without a widget has no families to choose from and no timeline. Its configuration
  // is still checked against its parameters, so an unknown mode is refused.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"configuration", "LooseIntent", "--family", "large"},
           {"configuration", "LooseIntent", "--configuration", "{\"mode\":\"year\"}"},
           {"timeline", "--kind", "LooseIntent", "--family", "large"}}) {
    EXPECT_EQ(ask(arguments).status, 64) << arguments.back();
  }
  EXPECT_EQ(request({"configuration", "LooseIntent"}).status, 64);  // not registered there
}

TEST(EntitiesRequests, AskTheQueriesOfTheConfigurations) {
  // The unknown star is dropped and the rest keep their order, without an error.
  EXPECT_EQ(request({"entities", "ShapeQuery", "--ids", "[\"star\",\"circle\",\"square\"]"}).out,
            "{\"entities\":[{\"id\":\"circle\",\"subtitle\":\"round\",\"title\":\"shape circle\"},"
            "{\"id\":\"square\",\"title\":\"shape square\"}],\"typeDisplayName\":\"形状\"}\n");
  EXPECT_EQ(request({"entities", "ShapeQuery", "--suggested"}).out,
            "{\"sections\":[{\"entities\":[{\"id\":\"circle\",\"subtitle\":\"round\",\"title\":\"shape circle\"}],"
            "\"title\":\"Round\"},{\"entities\":[{\"id\":\"square\",\"title\":\"shape square\"}]}],"
            "\"typeDisplayName\":\"形状\"}\n");
  EXPECT_EQ(request({"entities", "ShapeQuery", "--default"}).out, "{\"typeDisplayName\":\"形状\"}\n");
  // A request names one known query and exactly one of --ids, --suggested and --default. The ids
  // have to be a JSON array of strings: an object, a number in the array or plain text is refused.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"entities"},
                                             {"entities", "Nope", "--default"},
                                             {"entities", "ShapeQuery"},
                                             {"entities", "ShapeQuery", "--default", "--suggested"},
                                             {"entities", "ShapeQuery", "--ids", "{}"},
                                             {"entities", "ShapeQuery", "--ids", "[1]"},
                                             {"entities", "ShapeQuery", "--ids", "nope"}}) {
    EXPECT_EQ(request(arguments).status, 64);
  }
}

TEST(RenderRequests, AreCheckedAndRefusedWhileWidgetsHaveNoView) {
  // Every option here is valid, so the request gets past the checks and fails only on the missing
  // view. That is why the status is 1 and not 64.
  const auto refused = request({"render", "timeline", "--kind", "Sample", "--family", "large", "--entry", "1",
                                "--color-scheme", "dark", "--rendering-mode", "accented", "--out", "x.png"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.out.empty());
  EXPECT_EQ(refused.err, "render: the widget Sample has no view yet\n");
  EXPECT_EQ(request({"render", "--kind", "Static", "--family", "small", "--out", "x.json"}).status, 1);
  // These name the same widget without a view, yet end in 64: the arguments are checked before the
  // view is looked for. An entry has to be a whole non-negative number, so "-1" and "1x" are
  // refused, and the output must be of a known file type.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"render", "--kind", "Sample", "--family", "large"},
           {"render", "--kind", "Sample", "--family", "large", "--out", "x.gif"},
           {"render", "--kind", "Sample", "--family", "large", "--out", "x.png", "--entry", "-1"},
           {"render", "--kind", "Sample", "--family", "large", "--out", "x.png", "--entry", "1x"},
           {"render", "--kind", "Sample", "--family", "large", "--out", "x.png", "--color-scheme", "blue"},
           {"render", "--kind", "Sample", "--family", "large", "--out", "x.png", "--rendering-mode", "mono"},
           {"render", "kinds", "--kind", "Sample", "--family", "large", "--out", "x.png"},
           {"render", "--kind", "Sample", "--family", "small", "--out", "x.png"}}) {
    EXPECT_EQ(request(arguments).status, 64);
  }
}

TEST(RenderRequests, DrawTheChosenEntryWithTheWidgetsContent) {
  plenda::testing::TemporaryDirectory dir;
  const auto tree = (dir / "tree.json").string();
  // The extension of the output path picks what is written: .json gives the layout tree and .png,
  // further down, a picture.
  const auto drawn = request({"render", "snapshot", "--kind", "Drawn", "--family", "large", "--color-scheme", "dark",
                              "--rendering-mode", "vibrant", "--out", tree});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  // The path is compared as a dumped JSON string, so the test holds even when the temporary path
  // has characters that need escaping.
  EXPECT_EQ(drawn.out, "{\"entry\":{\"date\":2000,\"note\":\"large shape=square flag=on\"},\"out\":" +
                           dump(JSONValue(tree)) + "}\n");
  const auto layout = JSONValue::parse(plenda::testing::readFile(tree));
  ASSERT_TRUE(layout);
  EXPECT_EQ(dump(*layout->find("size")), "{\"height\":382,\"width\":364}");
  EXPECT_EQ(dump(*layout->find("colorScheme")), "\"dark\"");
  EXPECT_EQ(dump(*layout->find("renderingMode")), "\"vibrant\"");
  // The view shows the entry's note, so finding the note in the tree proves that it was built from
  // the provider's entry.
  EXPECT_NE(dump(*layout).find("large shape=square flag=on"), std::string::npos);

  const auto picture = (dir / "later.png").string();
  ASSERT_EQ(request({"render", "--kind", "Drawn", "--family", "small", "--entry", "1", "--out", picture}).status, 0);
  // A PNG file starts with one non-text byte followed by these three letters, so the comparison
  // skips the first byte.
  EXPECT_EQ(plenda::testing::readFile(picture).substr(1, 3), "PNG");

  // Entries are counted from 0 and the timeline has two, so 2 is the first number past the end.
  // The count is known only once the provider has answered, hence status 1 rather than a usage
  // error.
  const auto missing = request({"render", "--kind", "Drawn", "--family", "small", "--entry", "2", "--out", picture});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "render: there is no entry 2 (the answer has 2)\n");
}

TEST(RenderRequests, ShowDatesInTheDevicesZoneAndTheLocaleAskedFor) {
  plenda::testing::ScopedEnvironment env;
  // Both variables must be set before the first request, as they are what the device's zone and
  // locale are taken from.
  env.set("TZ", "Asia/Shanghai");
  env.set("LC_ALL", "zh_CN.UTF-8");
  plenda::testing::TemporaryDirectory dir;
  const auto tree = (dir / "tree.json").string();
  // The first timeline entry is 2026-01-15 12:00 in Shanghai.
  const auto dateIn = [&](std::vector<std::string> options) {
    // Every call writes to the same file, so the tree has to be read back before the next call
    // replaces it.
    std::vector<std::string> arguments{"render", "--kind", "Controls", "--family",
                                       "small",  "--out",  tree};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const auto answer = request(arguments);
    EXPECT_EQ(answer.status, 0) << answer.err;
    const auto layout = *JSONValue::parse(plenda::testing::readFile(tree));
    // The printed day alone would not prove the zone, because the entry's moment falls on 15
    // January in UTC as well.
    EXPECT_EQ(dump(*layout.find("timeZone")), "\"Asia/Shanghai\"");
    return dump(*layout.find("locale")) + " " + dump(*layout.find("root"));
  };
  const auto device = dateIn({});
  // Cuts off the locale, which stands before the first space. The codeset of the variable,
  // ".UTF-8", is not part of it.
  EXPECT_EQ(device.substr(0, device.find(' ')), "\"zh_CN\"");
  EXPECT_NE(device.find("\"text\":\"01/15\""), std::string::npos);
  EXPECT_NE(dateIn({"--locale", "de"}).find("\"text\":\"15.01.\""), std::string::npos);
  // A locale nobody knows is no error: the root locale's dates.
  EXPECT_NE(dateIn({"--locale", "xx-nowhere"}).find("\"text\":\"01-15\""), std::string::npos);
  // Redacted, the private date is left out of the tree.
  const auto redacted = dateIn({"--redacted"});
  EXPECT_EQ(redacted.find("01/15"), std::string::npos);
  EXPECT_NE(redacted.find("\"redacted\":true"), std::string::npos);
}

TEST(TapRequests, AnswerWhatATapAtAPointRuns) {
  // Entry 0 carries no extra, so the widget has no URL and a tap on an empty place answers {}.
  // Entry 1 carries one, and with it the URL.
  const auto tap = [](const std::string& at, const std::string& entry = "0") {
    const auto answer = request({"tap", "--kind", "Controls", "--family", "small", "--entry", entry,
                                 "--locale", "en_US", "--at", at});
    EXPECT_EQ(answer.status, 0) << at << ": " << answer.err;
    EXPECT_EQ(answer.err, "");
    return answer.out;
  };
  const std::string nothing = "{}\n";
  EXPECT_EQ(tap("50,10"), "{\"link\":\"plenda://link\"}\n");
  EXPECT_EQ(tap("50,30"), "{\"intent\":{\"parameters\":{\"id\":\"a\"},\"type\":\"OpenIntent\"}}\n");
  // The toggle's switch runs its intent, which carries the state it flips to;
  // its label is no button.
  EXPECT_EQ(
      tap("160,50"),
      "{\"intent\":{\"parameters\":{\"complete\":true},\"type\":\"SetPlendaCompleteIntent\"}}\n");
  EXPECT_EQ(tap("50,50"), nothing);
  // A block that takes no taps lets them through to the button behind.
  EXPECT_EQ(tap("50,70"), "{\"intent\":{\"parameters\":{},\"type\":\"BehindIntent\"}}\n");
  // Edges: a frame holds its top and leading edges, not its bottom and trailing ones.
  EXPECT_EQ(tap("0,0"), "{\"link\":\"plenda://link\"}\n");
  EXPECT_EQ(tap("99.99,19.99"), "{\"link\":\"plenda://link\"}\n");
  // At y = 20 the link's frame ends and the button's begins. The point belongs to the button, so
  // neighbouring frames never both claim it.
  EXPECT_EQ(tap("50,20"), tap("50,30"));
  EXPECT_EQ(tap("100,10"), nothing);
  // Where nothing takes the tap the widget's URL opens, if it has one; never
  // outside the widget.
  EXPECT_EQ(tap("150,150"), nothing);
  // The same empty place as above, asked of the entry that has a URL.
  EXPECT_EQ(tap("150,150", "1"), "{\"link\":\"plenda://widget\"}\n");
  // Asked of entry 1, whose URL would take any tap that counted as inside. With a frame of 170 by
  // 170, a coordinate of exactly 170 is already outside, as is anything negative or huge.
  for (const auto* outside : {"-0.5,10", "170,10", "10,170", "-1e300,1e300"}) {
    EXPECT_EQ(tap(outside, "1"), nothing) << outside;
  }
}

TEST(TapRequests, MalformedPointsAndOptionsAreUsageErrors) {
  const std::vector<std::string> tap{"tap", "--kind", "Controls", "--family", "small"};
  // The list starts with the bare request, which is malformed itself because it has no --at.
  std::vector<std::vector<std::string>> malformed{tap};
  // A point is two finite decimal numbers with one comma and nothing else. Spaces, hexadecimal,
  // nan and inf are refused, and so is 1e999, which is too large for a double.
  for (const auto* at : {"", "1", "1,", ",1", "1,2,3", "a,b", "nan,1", "1,inf", "1e999,0", " 1,2",
                         "1 ,2", "0x10,2", "1;2"}) {
    auto arguments = tap;
    arguments.insert(arguments.end(), {"--at", at});
    malformed.push_back(arguments);
  }
  // Options belong to their own request: tap takes no --out, and render, in the case after it,
  // takes no --at.
  auto withOut = tap;
  withOut.insert(withOut.end(), {"--at", "1,2", "--out", "x.png"});
  malformed.push_back(withOut);
  malformed.push_back(
      {"render", "--kind", "Controls", "--family", "small", "--at", "1,2", "--out", "x.json"});
  // The point is valid here, but Controls supports only the small family.
  malformed.push_back({"tap", "--kind", "Controls", "--family", "large", "--at", "1,2"});
  // An option without a value may not be repeated either.
  malformed.push_back({"tap", "--kind", "Controls", "--family", "small", "--at", "1,2",
                       "--redacted", "--redacted"});
  malformed.push_back({"tap", "kinds", "--kind", "Controls", "--family", "small", "--at", "1,2"});
  // Points are checked before the widget's view is asked for.
  malformed.push_back({"tap", "--kind", "Sample", "--family", "large", "--at", "1"});
  for (const auto& arguments : malformed) {
    const auto answer = request(arguments);
    // Dumping the last argument as JSON puts it in quotes, so an empty or blank point can still be
    // told apart in a failure message.
    EXPECT_EQ(answer.status, 64) << dump(JSONValue(arguments.back())) << ": " << answer.out;
    EXPECT_TRUE(answer.out.empty());
    EXPECT_EQ(std::count(answer.err.begin(), answer.err.end(), '\n'), 1) << answer.err;
  }
  // The same widget with a valid point gets past the checks and fails on its missing view, with
  // status 1.
  const auto refused = request({"tap", "--kind", "Sample", "--family", "large", "--at", "1,2"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "tap: the widget Sample has no view yet\n");
  // As when drawing, the entry number is compared with the provider's answer, so a number that is
  // too high is a failure and not a usage error.
  const auto missing =
      request({"tap", "--kind", "Controls", "--family", "small", "--entry", "5", "--at", "1,2"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tap: there is no entry 5 (the answer has 2)\n");
}

TEST(ReloadPolicies, AreWrittenAsTheWidgetServiceReadsThem) {
  using platform::widgetkit::TimelineReloadPolicy;
  // Seconds become milliseconds, so 1.25 is written as 1250. The other two policies have no date
  // and are plain strings.
  EXPECT_EQ(dump(platform::widgetkit::reloadPolicyJSON(TimelineReloadPolicy::after(1.25))), "{\"after\":1250}");
  EXPECT_EQ(dump(platform::widgetkit::reloadPolicyJSON(TimelineReloadPolicy::never())), "\"never\"");
  EXPECT_EQ(dump(platform::widgetkit::reloadPolicyJSON(TimelineReloadPolicy::atEnd())), "\"atEnd\"");
  // Dates before 1970 and fractions of a millisecond keep their sign and their digits.
  EXPECT_EQ(dump(platform::widgetkit::millisecondsJSON(-0.0015)), "-1.5");
  EXPECT_EQ(dump(platform::widgetkit::millisecondsJSON(1e300)), "1e+303");
  // Infinity has no form in JSON, so dumping it yields nothing. This line calls dump() on the
  // value directly, because the helper above would dereference the empty result.
  EXPECT_FALSE(platform::widgetkit::millisecondsJSON(std::numeric_limits<double>::infinity()).dump());
}

}  // namespace
