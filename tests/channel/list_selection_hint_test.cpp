/*
 * Checks how the transport leaves a small file telling the host which list a widget shows. Each
 * request goes through requestList, which checks the account, then the list id, and then writes
 * the hint unless a young, matching one exists. The tests put records, links or folders in the
 * hint's place beforehand and look at the file afterwards. The clock stands still, so a rewritten
 * hint is recognised by its updatedAt being exactly now.
 */
#include "platform/foundation/sha256.h"
#include "tests/channel/channel_fixture.h"
#include "widgets/channel/widget_command_transport.h"

namespace {

namespace fs = std::filesystem;
using plenda::WidgetCommandError;
using plenda::WidgetCommandTransport;
using plenda::WidgetListSelection;
using Case = WidgetCommandError::Case;
using namespace plenda::testing;

// The age at which a hint is renewed, in milliseconds like updatedAt.
constexpr std::int64_t kHourMs = 3600000;

class ListSelectionHint : public ChannelTest {
 protected:
  // Builds the name the transport is expected to use: the SHA-256 of account and list joined, in
  // hex. List ids therefore never appear in a path.
  fs::path hintFile(const std::string& account, const std::string& list) const {
    return folder("list-selections") / (platform::foundation::sha256Hex(account + list) + ".json");
  }
  std::optional<WidgetListSelection> hint(const std::string& list = "category.work") const {
    return WidgetListSelection::decode(readFile(hintFile(kAccountKey, list)));
  }
  std::optional<Case> request(const std::string& list) {
    return commandErrorOf([&] { WidgetCommandTransport::requestList(list, kAccountKey, clock); });
  }
  // The list names the file only and isn't compared with the record, so a test can store a record
  // for another list under this name.
  void writeHint(const JSONValue& record, const std::string& list = "category.work") const {
    writeFile(hintFile(kAccountKey, list), dumpJSON(record));
  }
  static JSONValue hintRecord(std::int64_t updatedAt, std::int64_t schema = 1,
                              const std::string& list = "category.work") {
    return JSONValue::Object{
        {"accountKey", kAccountKey}, {"listId", list}, {"schemaVersion", schema}, {"updatedAt", updatedAt}};
  }

  const std::int64_t nowMs = static_cast<std::int64_t>(kNowMs);
};

TEST_F(ListSelectionHint, WritesAHintNamedByAccountAndList) {
  EXPECT_EQ(request("category.work"), std::nullopt);
  EXPECT_EQ(hint(), (WidgetListSelection{1, kAccountKey, "category.work", nowMs}));
  // Pins the exact text, with keys in alphabetical order and no spaces.
  EXPECT_EQ(readFile(hintFile(kAccountKey, "category.work")),
            R"({"accountKey":")" + kAccountKey + R"(","listId":"category.work","schemaVersion":1,"updatedAt":)" +
                std::to_string(nowMs) + "}");
  EXPECT_NE(hintFile(kAccountKey, "category.work"), hintFile(std::string(64, 'b'), "category.work"));
  EXPECT_NE(hintFile(kAccountKey, "category.work"), hintFile(kAccountKey, "category.home"));
}

TEST_F(ListSelectionHint, AHintYoungerThanAnHourIsLeftAlone) {
  // A hint is kept from an age of 0 up to 3599999 ms; at 3600000 ms it is rewritten. It is also
  // rewritten if its time lies in the future, if it has no time, or if its schema, list or account
  // differs.
  const struct {
    JSONValue existing;
    bool rewritten;
  } cases[] = {
      {hintRecord(nowMs - kHourMs + 1), false},
      {hintRecord(nowMs), false},
      {hintRecord(nowMs - kHourMs), true},
      {hintRecord(nowMs + 1), true},  // dated in the future
      {hintRecord(nowMs, 2), true},
      {hintRecord(nowMs, 1, "category.home"), true},
      {JSONValue::Object{{"accountKey", std::string(64, 'b')},
                         {"listId", "category.work"},
                         {"schemaVersion", 1},
                         {"updatedAt", nowMs}},
       true},
      {JSONValue::Object{{"accountKey", kAccountKey}, {"listId", "category.work"}, {"schemaVersion", 1}}, true},
  };
  for (const auto& c : cases) {
    writeHint(c.existing);
    const auto before = readFile(hintFile(kAccountKey, "category.work"));
    EXPECT_EQ(request("category.work"), std::nullopt);
    if (c.rewritten) {
      EXPECT_EQ(hint(), (WidgetListSelection{1, kAccountKey, "category.work", nowMs})) << before;
    } else {
      EXPECT_EQ(readFile(hintFile(kAccountKey, "category.work")), before);
    }
  }
}

TEST_F(ListSelectionHint, AnExistingHintThatCannotBeReadIsReplaced) {
  const auto file = hintFile(kAccountKey, "category.work");
  // The link's target is a valid hint dated now, so it is refused only for being reached through a
  // link.
  writeFile(folder("real.json"), dumpJSON(hintRecord(nowMs)));
  fs::create_directories(file.parent_path());
  fs::create_symlink(folder("real.json"), file);
  EXPECT_FALSE(WidgetCommandTransport::hasRecentSelection(file, kAccountKey, "category.work", nowMs));
  EXPECT_EQ(request("category.work"), std::nullopt);
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(hint()->updatedAt, nowMs);

  // A folder in the way: not recent, and the write fails.
  fs::remove(file);
  // The folder has content, so neither a plain remove nor a rename of a file can take its place.
  fs::create_directories(file / "inside");
  EXPECT_EQ(request("category.work"), Case::writeFailed);
  EXPECT_TRUE(fs::is_directory(file / "inside"));
}

TEST_F(ListSelectionHint, RefusesListIdsTheSnapshotCannotBack) {
  // "category." has 9 characters, so with 503 more this id is 512 long and accepted. One more is
  // refused, as are an empty id, control characters, an invisible joiner and invalid UTF-8.
  const std::string longest = "category." + std::string(503, 'x');
  EXPECT_EQ(request(longest), std::nullopt);
  for (const std::string& id : {std::string(), longest + "x", std::string("category.a\nb"), std::string("category.\t"),
                                std::string("category.\u200D"), std::string("category.\xff")}) {
    EXPECT_EQ(request(id), Case::staleAction) << id;
  }
  // The single entry comes from the accepted id; refused ones leave nothing behind.
  EXPECT_EQ(folderEntries(folder("list-selections")).size(), 1u);
}

TEST_F(ListSelectionHint, TheAccountIsCheckedFirst) {
  // The empty list id would give staleAction by itself, so getting unavailable shows that the
  // account is checked first.
  EXPECT_EQ(commandErrorOf([&] { WidgetCommandTransport::requestList("", std::string(64, 'b'), clock); }),
            Case::unavailable);
  EXPECT_EQ(commandErrorOf([&] { WidgetCommandTransport::requestList("category.work", "short", clock); }),
            Case::unavailable);
  EXPECT_FALSE(fs::exists(folder("list-selections")));
}

}  // namespace
