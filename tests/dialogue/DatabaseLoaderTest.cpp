/*
 * Loads dialogue databases from folders on disk or from JSON texts and checks either the content
 * that comes out or the exact error lines. LoadFolder and LoadText both give a DatabaseLoad, so a
 * test first settles Ok() or ErrorLines() and only then reads load.database through its Find
 * methods. An error leaves that database empty, while a warning, such as a shared conversation id,
 * leaves it usable. Texts are loaded under the name "db.json", which is why the expected lines
 * begin with it. The last tests change a loaded database and undo this with ResetState, or hand it
 * to the separate Lua check.
 */
#include "platform/core/Log.h"
#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/runner/LuaCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace plat;

namespace {

// The loader builds its file names from the folder path as it was passed in, so the expected error
// lines and source.file are put together from this same string.
const std::string kFixtures = std::string(GHOSTLINE_TEST_DIR) + "/fixtures";

// A field that is absent gives "<missing>" instead of an empty text, so a failed comparison shows
// whether the field was lost or merely empty.
std::string Field(const CustomFields& fields, const char* title) {
    auto v = FindField(fields, title);
    return v ? std::string(*v) : "<missing>";
}

} // namespace

// ASSERT guards sizes and pointers that later lines index or follow; EXPECT lets the remaining
// checks run, so one run shows as many differences as it can.
TEST(DatabaseLoader, ValidFolderLoadsEveryField) {
    DatabaseLoad load = ConversationDatabase::LoadFolder(kFixtures + "/valid");
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    // A reference into `load`, as are the pointers found through it, so `load` has to live to the
    // end of the test.
    const ConversationDatabase& db = load.database;

    // Actors.
    ASSERT_EQ(db.Actors().size(), 3u);
    const Actor* player = db.FindActor(1);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPlayer);
    EXPECT_EQ(player->portrait, "PlayerPortrait");
    // The first argument is the language wanted, the second the one to fall back on; here that is
    // the database's own default, checked below as zh-TW.
    EXPECT_EQ(player->displayName.Get("en", "zh-TW"), "You");
    const Actor* mary = db.FindActor(2);
    EXPECT_FALSE(mary->isPlayer);
    EXPECT_EQ(mary->displayName.Get("zh-TW", "zh-TW"), "瑪莉");
    EXPECT_EQ(Field(mary->fields, "Age"), "17");
    EXPECT_EQ(db.FindActor(3)->displayName.Get("en", "zh-TW"), "Oppart"); // the name by default

    // Variables, in file order with their types.
    ASSERT_EQ(db.Variables().size(), 3u);
    EXPECT_EQ(db.Variables()[0].name, "metMary");
    // The three variables start as false, zero and an empty text, one for each kind of value the
    // loader takes. Null is refused, as the WrongTypeOfVariable case shows.
    EXPECT_EQ(db.Variables()[0].initialValue, DynValue(false));
    EXPECT_EQ(db.Variables()[1].initialValue, DynValue(0.0));
    EXPECT_EQ(db.Variables()[2].initialValue, DynValue(std::string()));

    // Settings.
    EXPECT_EQ(db.Settings().defaultLanguage, "zh-TW");
    ASSERT_EQ(db.Settings().emphases.size(), 2u);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside them would split the macro's arguments.
    EXPECT_EQ(db.Settings().emphases[0], (Emphasis{0xFF0000FF, true, false, false}));
    EXPECT_EQ(db.Settings().emphases[1], (Emphasis{0x00FF0080, false, true, true}));
    EXPECT_EQ(db.Settings().entryTagFormat, EntryTagFormat::ConversationTitle_EntryID);

    // Conversations are in id order whatever the file names.
    ASSERT_EQ(db.Conversations().size(), 2u);
    EXPECT_EQ(db.Conversations()[0].id, 3);
    EXPECT_EQ(db.Conversations()[1].id, 16);
    const Conversation* conv = db.FindConversationByTitle("Mary");
    ASSERT_NE(conv, nullptr);
    // Compares addresses: both lookups must lead to the same stored object, not to two equal
    // copies.
    EXPECT_EQ(conv, db.FindConversation(16));
    EXPECT_EQ(conv->actorId, 2);
    EXPECT_EQ(conv->conversantId, 1);
    // Custom fields come out as text, even those that look like numbers or flags, so they are
    // compared with strings.
    EXPECT_EQ(Field(conv->fields, "TimeOffset"), "-7200");
    EXPECT_EQ(Field(conv->fields, "ManualPost"), "false");
    EXPECT_EQ(conv->source.file, kFixtures + "/valid/conversations/mary.json");

    // Entries.
    const DialogueEntry* start = db.FindEntry(16, 0);
    ASSERT_NE(start, nullptr);
    // An entry may have no speaker, but that has to be said with "actor": null. Leaving the key
    // out is an error, as the MissingEntryActor case shows.
    EXPECT_FALSE(start->HasActor());
    EXPECT_EQ(start->title, "START");
    const DialogueEntry* line = db.FindEntry(16, 1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->actorId, 2);
    EXPECT_EQ(line->conversantId, 1); // defaults to the conversation's conversant
    // The emphasis tags are still in the text: loading does not resolve them.
    EXPECT_EQ(line->text.Get("en", "zh-TW"), "[em1]Hi[/em1]");
    EXPECT_EQ(line->sequence, "Delay(1)");
    EXPECT_EQ(line->responseMenuSequence, "WaitForMessage(Never)");
    EXPECT_EQ(Field(line->fields, "Display"), "true");
    EXPECT_EQ(Field(line->fields, "TriggerPos"), "0.5");
    EXPECT_EQ(Field(line->fields, "Pictures"), "[a.png,b.png]");
    EXPECT_EQ(Field(line->fields, "FetchDepth"), "3");
    // A link holds the conversation id, then the entry id. Links within the conversation carry its
    // id too (16), and the last one leads to entry 0 of conversation 3.
    EXPECT_EQ(line->links, (std::vector<Link>{{16, 2}, {16, 3}, {3, 0}}));
    // The path counts positions in the file, not ids, and begins at "entries" because a file in
    // the conversations folder holds a single conversation. In one whole document the same place
    // would read conversations[0].entries[1].
    EXPECT_EQ(line->source.path, "entries[1]");

    const DialogueEntry* reply = db.FindEntry(16, 2);
    EXPECT_EQ(reply->conversantId, 2); // a player line answers the conversation's actor
    EXPECT_EQ(reply->text.Get("zh-TW", "zh-TW"), "OK");
    EXPECT_EQ(reply->menuText.Get("en", "zh-TW"), "Sure");
    // Condition and script are kept as Lua source; loading neither runs nor rewrites them.
    EXPECT_EQ(reply->condition, "Variable[\"metMary\"] == false");
    EXPECT_EQ(reply->script, "Variable[\"metMary\"] = true");
    EXPECT_EQ(Field(reply->fields, "PlayerAuto"), "true");
    EXPECT_EQ(db.FindEntry(16, 3)->conversantId, 3);
    // A text in one language only is the fallback for the others.
    EXPECT_EQ(db.FindEntry(16, 3)->text.Get("zh-TW", "zh-TW"), "Only English");

    // Lookups that fail give null: an unknown entry of a known conversation, an unknown
    // conversation and an unknown title.
    EXPECT_EQ(db.FindEntry(16, 4), nullptr);
    EXPECT_EQ(db.FindEntry(99, 0), nullptr);
    EXPECT_EQ(db.FindConversationByTitle("Nobody"), nullptr);
    // Follows the entryTagFormat checked above: the title "Mary", an underscore and the entry id
    // 1.
    EXPECT_EQ(db.EntryTag(16, 1), "Mary_1");
}

// Holds the real content to more than Ok(): a warning fails it too, so two conversations sharing
// an id would be caught here although the loader accepts them.
TEST(DatabaseLoader, SampleContentLoads) {
    DatabaseLoad load =
        ConversationDatabase::LoadFolder(std::string(GHOSTLINE_SOURCE_DIR) + "/content/dialogue");
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    EXPECT_TRUE(load.warnings.empty());
    ASSERT_NE(load.database.FindActor(1), nullptr);
    EXPECT_TRUE(load.database.FindActor(1)->isPlayer);
}

// Comparing the whole list also proves that the bad link is told once and brings no further
// errors. The index counts from 0, so links[1] of entries[1] is the second link of the second
// entry.
TEST(DatabaseLoader, FolderErrorsNameTheFile) {
    DatabaseLoad load = ConversationDatabase::LoadFolder(kFixtures + "/bad_link");
    ASSERT_EQ(load.ErrorLines(),
              std::vector<std::string>{kFixtures + "/bad_link/conversations/a.json:"
                                                   "entries[1].links[1]: link to entry 9, which "
                                                   "conversation 1 does not have"});
    EXPECT_TRUE(load.database.Empty()); // refused as a whole

    // A folder that is not there is reported like other faults, as an error line, but with the
    // path alone and no place inside a file.
    DatabaseLoad missing = ConversationDatabase::LoadFolder(kFixtures + "/nowhere");
    EXPECT_EQ(missing.ErrorLines(),
              std::vector<std::string>{kFixtures + "/nowhere: no such folder"});
}

namespace {

// A folder of one conversation a file, many enough to be read on several threads.
struct ManyFiles {
    // The test's name keeps the folders of different tests apart. It comes from
    // current_test_info(), which is null while no test runs, so a ManyFiles may only be made
    // inside a test body.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("ghostline-many-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ManyFiles() {
        // Files left by a run that ended before its destructor would be loaded along with the new
        // ones and upset the counts. Removing a folder that does not exist is no error.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "conversations");
        // The conversations written below name actor 1 as both actor and conversant; without this
        // file they would be refused for an unknown actor.
        Write(dir / "actors.json", R"({"actors": [{"id": 1, "name": "P", "isPlayer": true}]})");
    }
    // Runs on an early return from a failed ASSERT as well, so the folder goes away then too.
    ~ManyFiles() { std::filesystem::remove_all(dir); }
    // Opening the stream empties an existing file, so writing a name again replaces it. The
    // temporary stream closes at the end of the statement, so the text is on disk before a load
    // begins.
    static void Write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path) << text;
    }
    // File `name`.json holds conversation `id` titled `name`; `entries` replaces its entries.
    void Conversation(const std::string& name, int id,
                      const std::string& entries = R"([{"id": 0, "actor": null}])") {
        // The document is kept on one line with fixed spacing, because the syntax error expected
        // in c140 counts columns in it. Changing this text moves that column.
        Write(dir / "conversations" / (name + ".json"),
              "{\"id\": " + std::to_string(id) + ", \"title\": \"" + name +
                  "\", \"actor\": 1, \"conversant\": 1, \"entries\": " + entries + "}");
    }
    std::string File(const std::string& name) const {
        return (dir / "conversations" / (name + ".json")).string();
    }
};

// The padding with zeros makes the order of the names the order of the numbers: c009 comes before
// c010, while c9 would sort after c10. This holds up to 999.
std::string Numbered(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "c%03d", i);
    return name;
}

} // namespace

// The files are read on several threads; what comes out is as if read one by one in the
// order of their names: of two conversations with one id the first file's is found, the clash
// is told at the second, and the faults come file by file.
TEST(DatabaseLoader, ManyFilesComeOutInTheOrderOfTheirNames) {
    // Each id from 0 to 74 belongs to two files, i and i + 75, so 150 conversations are kept and
    // 75 warnings are due.
    constexpr int kFiles = 150, kIds = kFiles / 2;
    ManyFiles folder;
    for (int i = 0; i < kFiles; ++i)
        folder.Conversation(Numbered(i), i % kIds); // c000 and c075 share id 0, and so on
    DatabaseLoad load = ConversationDatabase::LoadFolder(folder.dir.string());
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    ASSERT_EQ(load.database.Conversations().size(), size_t(kFiles));
    ASSERT_EQ(load.warnings.size(), size_t(kIds));
    // For id 2 the files are c002 and c077: the lookup must give c002, and warnings[2] must stand
    // at c077 and name c002. Using the id as the index works because the second files come in the
    // order of their ids.
    for (int id = 0; id < kIds; ++id) {
        EXPECT_EQ(load.database.FindConversation(id)->title, Numbered(id));
        EXPECT_EQ(load.warnings[size_t(id)].ToString(),
                  folder.File(Numbered(id + kIds)) + ":id: conversation id " + std::to_string(id) +
                      " is also used by " + folder.File(Numbered(id)));
    }

    // Two separate faults in one file, an id of the wrong type and an entry without an id, show
    // that reading goes on after the first one.
    folder.Conversation(Numbered(3), 3, R"([{"id": "x", "actor": 1}, {"actor": 1}])");
    // Here 140 % 75 = 65, so the text runs {"id": 65, "title": "c140", and so on. The 68
    // characters before the entries and the three of "[1," put the closing brace at column 72,
    // where a value should stand.
    folder.Conversation(Numbered(140), 140 % kIds, "[1,");
    EXPECT_EQ(ConversationDatabase::LoadFolder(folder.dir.string()).ErrorLines(),
              (std::vector<std::string>{
                  folder.File("c003") + ":entries[0].id: expected a whole number, found text",
                  folder.File("c003") + ":entries[1]: missing \"id\"",
                  folder.File("c140") + ":1:72: syntax error: syntax error while parsing value "
                                        "- unexpected '}'; expected '[', '{', or a literal",
              }));
}

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores, as GoogleTest demands.
struct FaultCase {
    const char* name;
    const char* json;
    const char* error; // the one expected error line
};

// A player and one conversation with two entries, to build faults from.
#define ACTORS R"("actors": [{"id": 1, "name": "P", "isPlayer": true}, {"id": 2, "name": "M"}])"

const FaultCase kFaults[] = {
    {"SyntaxErrorHasLineAndColumn", "{\n  \"actors\": [\n    {\"id\": 1,, }\n  ]\n}",
     "db.json:3:14: syntax error: syntax error while parsing object key - unexpected ','; "
     "expected string literal"},
    // The place is the last character read (the end of the unexpected "id"), counted in
    // characters: bytes would give column 34.
    {"SyntaxErrorColumnsCountCharacters", "{\"actors\": [{\"name\": \"瑪莉\" \"id\": 1}]}",
     "db.json:1:30: syntax error: syntax error while parsing object - unexpected string "
     "literal; expected '}'"},
    {"UnknownConversationActor",
     "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 7, "conversant": 1,
       "entries": []}]})",
     "db.json:conversations[0].actor: unknown actor 7"},
    {"UnknownEntryActor",
     "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1,
       "entries": [{"id": 0, "actor": null, "links": []}, {"id": 1, "actor": 5}]}]})",
     "db.json:conversations[0].entries[1].actor: unknown actor 5"},
    {"MissingEntries",
     "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1},
       {"id": 2, "title": "B", "actor": 2, "conversant": 1, "entries": [{"id": 0,
       "actor": null, "links": [0]}]}]})",
     "db.json:conversations[0]: missing \"entries\""},
    {"LinkToAnEntryThatDoesNotExist",
     "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1,
       "entries": [{"id": 0, "actor": null, "links": [1]}, {"id": 1, "actor": 2,
       "links": [{"conversation": 1, "entry": 0}, 5]}]}]})",
     "db.json:conversations[0].entries[1].links[1]: link to entry 5, which conversation 1 "
     "does not have"},
    {"LinkToAnotherConversationThatDoesNotExist",
     "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1,
       "entries": [{"id": 0, "actor": null, "links": [{"conversation": 4, "entry": 0}]}]}]})",
     "db.json:conversations[0].entries[0].links[0]: link to conversation 4, which does not "
     "exist"},
    {"WrongTypeOfId",
     "{" ACTORS R"(, "conversations": [{"id": "1", "title": "A", "actor": 2, "conversant": 1,
       "entries": []}]})",
     "db.json:conversations[0].id: expected a whole number, found text"},
    {"WrongTypeOfText",
     "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1,
       "entries": [{"id": 0, "actor": 2, "text": 5}]}]})",
     "db.json:conversations[0].entries[0].text: expected text or an object of language code "
     "to text, found a number"},
    {"WrongTypeOfVariable", R"({"variables": [{"name": "x", "value": null}]})",
     "db.json:variables[0].value: expected true/false, a number or text, found null"},
    {"MissingEntryActor",
     "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1,
       "entries": [{"id": 0}]}]})",
     "db.json:conversations[0].entries[0]: missing \"actor\""},
    {"UnknownKeyIsATypo",
     "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1,
       "entries": [{"id": 0, "actor": 2, "condtion": "true"}]}]})",
     "db.json:conversations[0].entries[0].condtion: unknown key \"condtion\""},
    {"DuplicateEntryId",
     "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1,
       "entries": [{"id": 0, "actor": 2}, {"id": 0, "actor": 2}]}]})",
     "db.json:conversations[0].entries[1].id: entry id 0 is already used by "
     "conversations[0].entries[0]"},
    {"DuplicateActorId", R"({"actors": [{"id": 1, "name": "P"}, {"id": 1, "name": "Q"}]})",
     "db.json:actors[1].id: actor id 1 is already used by actors[0] in db.json"},
    {"FaultySequence",
     "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1,
       "entries": [{"id": 0, "actor": 2, "sequence": "Delay(1"}]}]})",
     "db.json:conversations[0].entries[0].sequence: sequence line 1, column 8: expected ')' to "
     "close the parameters of 'Delay'"},
    {"BadEmphasisColour", R"({"settings": {"emphasis": [{"color": "red"}]}})",
     "db.json:settings.emphasis[0].color: expected a colour as #RRGGBB or #RRGGBBAA, found "
     "\"red\""},
};

// Has no set-up of its own; it ties the FaultCase parameter to the TEST_P and the instantiation,
// which both refer to it by name.
class DatabaseFault : public testing::TestWithParam<FaultCase> {};

} // namespace

// Runs once for each row of kFaults. Comparing with a list of one line fails on a second error as
// well as on a wrong text, and the database must be empty even where most of the document was
// sound.
TEST_P(DatabaseFault, IsRefusedWithItsPlace) {
    const FaultCase& c = GetParam();
    DatabaseLoad load = ConversationDatabase::LoadText(c.json, "db.json");
    ASSERT_FALSE(load.Ok());
    EXPECT_EQ(load.ErrorLines(), std::vector<std::string>{c.error});
    EXPECT_TRUE(load.database.Empty());
}

// The lambda names each test after its case, as in
// Faults/DatabaseFault.IsRefusedWithItsPlace/MissingEntries; without it the tests would only be
// numbered.
INSTANTIATE_TEST_SUITE_P(Faults, DatabaseFault, testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseLoader, DuplicateConversationIdIsLoadedAsItStands) {
    // Has to stand before the load, since the warning is logged while loading.
    LogCapture log;
    DatabaseLoad load = ConversationDatabase::LoadText("{" ACTORS R"(, "conversations": [
          {"id": 5, "title": "First", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null}]},
          {"id": 3, "title": "Other", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null}]},
          {"id": 5, "title": "Second", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null}]}]})",
                                                       "db.json");
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    const auto& convs = load.database.Conversations();
    ASSERT_EQ(convs.size(), 3u);
    // Both are there, in id order and file order among equals, so the game can see the clash.
    EXPECT_EQ(convs[0].title, "Other");
    EXPECT_EQ(convs[1].title, "First");
    EXPECT_EQ(convs[2].title, "Second");
    // The id leads to the first conversation in the file only; the second is still reached by its
    // title or through the list.
    EXPECT_EQ(load.database.FindConversation(5)->title, "First");
    EXPECT_EQ(load.database.FindConversationByTitle("Second")->id, 5);
    ASSERT_EQ(load.warnings.size(), 1u);
    // The places are positions in the file, not in the sorted list: "First" is conversations[0]
    // here although it stands at convs[1] after sorting.
    EXPECT_EQ(load.warnings[0].ToString(),
              "db.json:conversations[2].id: conversation id 5 is also used by conversations[0] "
              "in db.json");
    EXPECT_TRUE(log.Contains("conversation id 5 is also used", LogLevel::Warning));
}

// The brackets are balanced, so this is no syntax error. The 200 arrays inside the object far
// exceed the limit of 64, and only that is told, without a place, although nested arrays are no
// valid actors either.
TEST(DatabaseLoader, DeepNestingIsRefused) {
    std::string deep = "{\"actors\": " + std::string(200, '[') + std::string(200, ']') + "}";
    DatabaseLoad load = ConversationDatabase::LoadText(deep, "db.json");
    EXPECT_EQ(load.ErrorLines(), std::vector<std::string>{"db.json: nested deeper than 64 levels"});
}

// A fault in one element does not stop the reading of the next one or of the next section, and the
// errors come in the order of the document.
TEST(DatabaseLoader, EveryFaultOfADocumentIsReported) {
    DatabaseLoad load = ConversationDatabase::LoadText(
        R"({"actors": [{"id": 1}, {"id": "x", "name": "Q"}], "variables": [{"value": 1}]})",
        "db.json");
    EXPECT_EQ(load.ErrorLines(), (std::vector<std::string>{
                                     "db.json:actors[0]: missing \"name\"",
                                     "db.json:actors[1].id: expected a whole number, found text",
                                     "db.json:variables[0]: missing \"name\"",
                                 }));
}

// Entry ids are not positions: they may have wide gaps and stand in any order. Entry 100000 links
// to 7, which comes later in the text, so links can only be judged once the conversation's entries
// are known.
TEST(DatabaseLoader, SparseEntryIdsAreFound) {
    DatabaseLoad load = ConversationDatabase::LoadText(
        "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1,
          "entries": [{"id": 100000, "actor": 2, "links": [7]}, {"id": 7, "actor": 2},
                      {"id": 0, "actor": null, "links": [100000]}]}]})",
        "db.json");
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    EXPECT_EQ(load.database.FindEntry(1, 100000)->links[0].entryId, 7);
    EXPECT_EQ(load.database.FindEntry(1, 7)->id, 7);
    EXPECT_EQ(load.database.FindEntry(1, 0)->id, 0);
    // 8 lies between ids that exist and -1 below them all; both must give null and not a
    // neighbouring entry.
    EXPECT_EQ(load.database.FindEntry(1, 8), nullptr);
    EXPECT_EQ(load.database.FindEntry(1, -1), nullptr);
}

TEST(DatabaseLoader, ResetStateRestoresSequencesAndNames) {
    DatabaseLoad load = ConversationDatabase::LoadFolder(kFixtures + "/valid");
    ASSERT_TRUE(load.Ok());
    // Moved into a variable that is not const, so that the entries and actors found in it can be
    // changed.
    ConversationDatabase db = std::move(load.database);
    db.FindEntry(16, 1)->sequence = "Delay(0)";
    // SetAll replaces the name in every language, so ResetState has to bring back the loaded texts
    // and not just one of them.
    db.FindActor(1)->displayName.SetAll("Alex");
    EXPECT_EQ(db.FindActor(1)->displayName.Get("en", "zh-TW"), "Alex");
    db.ResetState();
    EXPECT_EQ(db.FindEntry(16, 1)->sequence, "Delay(1)");
    EXPECT_EQ(db.FindActor(1)->displayName.Get("en", "zh-TW"), "You");
}

// Covers both directions: a sequence given to an entry that was loaded without one must go away,
// and one that was cleared must come back.
TEST(DatabaseLoader, ResetStateClearsSequencesGivenToEntriesThatHadNone) {
    DatabaseLoad load = ConversationDatabase::LoadFolder(kFixtures + "/valid");
    ASSERT_TRUE(load.Ok());
    ConversationDatabase db = std::move(load.database);
    DialogueEntry* plain = nullptr;
    // The loops do not stop early; `!plain` keeps the first match. They see const entries, so the
    // one to change is fetched again through FindEntry.
    for (const Conversation& c : db.Conversations())
        for (const DialogueEntry& e : c.entries)
            if (!plain && e.sequence.empty())
                plain = db.FindEntry(c.id, e.id);
    // The fixture must hold at least one entry without a sequence, or this test would have nothing
    // to check.
    ASSERT_NE(plain, nullptr);
    plain->sequence = "Delay(5)";
    db.FindEntry(16, 1)->sequence.clear();
    db.ResetState();
    // `plain` was taken before the reset, so ResetState must restore entries in place and leave
    // pointers to them valid.
    EXPECT_EQ(plain->sequence, "");
    EXPECT_EQ(db.FindEntry(16, 1)->sequence, "Delay(1)");
    // A moved database still restores its own entries.
    ConversationDatabase moved = std::move(db);
    // Looked up afresh in `moved`, so nothing here depends on pointers taken from `db` before the
    // move.
    moved.FindEntry(16, 1)->sequence = "x";
    moved.ResetState();
    EXPECT_EQ(moved.FindEntry(16, 1)->sequence, "Delay(1)");
}

TEST(DatabaseLuaCheck, ReportsTextsThatDoNotCompileWithTheirPlace) {
    DatabaseLoad load = ConversationDatabase::LoadText(
        "{" ACTORS R"(, "conversations": [{"id": 1, "title": "A", "actor": 2, "conversant": 1,
          "entries": [{"id": 0, "actor": null, "condition": "Variable[\"x\"] == true",
                       "script": "Variable[\"x\"] = false"},
                      {"id": 1, "actor": 2, "condition": "Variable[\"x\" ==", "script": "x = = 1"}]}]})",
        "db.json");
    // Loading does not compile Lua, so the broken texts get through; a faulty sequence, by
    // contrast, is already refused at this point.
    ASSERT_TRUE(load.Ok());
    LuaEnvironment lua;
    LogCapture log; // the environment logs each compile error too
    // The two texts of entry 0 must give no error. Its condition is an expression, which Lua does
    // not accept as a statement, so conditions and scripts cannot be compiled in the same way.
    // Errors come entry by entry, the condition before the script.
    std::vector<DatabaseError> errors = CheckDatabaseLua(load.database, lua);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].file, "db.json");
    EXPECT_EQ(errors[0].place, "conversations[0].entries[1].condition");
    // Only the prefix is compared, as the rest is Lua's own wording; the message is printed if the
    // check fails.
    EXPECT_TRUE(errors[0].message.starts_with("Lua: ")) << errors[0].message;
    EXPECT_EQ(errors[1].place, "conversations[0].entries[1].script");
}
