// The three loaders of the game's JSON files (characters, conversation database, languages)
// read through one reader, so a fault is placed and worded the same way in each of them.
#include "narrative/CharacterDataCollection.h"
#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/localization/Localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using ghostline::CharacterDataCollection;

std::vector<std::string> CharacterErrors(const std::string& text) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("ghostline-loaderfaults-" + std::to_string(::getpid()) + ".json"))
                                 .string();
    std::ofstream(path) << text;
    std::vector<plat::LoadError> errors;
    auto collection = CharacterDataCollection::LoadFile(path, "f.json", errors);
    std::filesystem::remove(path);
    EXPECT_EQ(collection, nullptr);
    return plat::ErrorLines(errors);
}

std::vector<std::string> DatabaseErrors(const std::string& text) {
    return plat::ConversationDatabase::LoadText(text, "f.json").ErrorLines();
}

std::vector<std::string> LanguageErrors(const std::string& text) {
    plat::Localization loc;
    return loc.Load(text, "f.json", {}).ErrorLines();
}

struct Fault {
    const char* name;
    // The document for the characters, the database and the languages, and the one error
    // each gives. A text given once is the same for all three.
    std::string characters, database, languages;
    std::string charactersError, databaseError, languagesError;
};

const std::string kDeep = "{\"x\": " + std::string(65, '[') + std::string(65, ']') + "}";

const Fault kFaults[] = {
    // A syntax error is placed at line:column, the column counted in characters.
    {"Syntax", "{\n  \"瑪莉\": [1,, 2]\n}", "", "",
     "f.json:2:12: syntax error: syntax error while parsing value - unexpected ','; expected "
     "'[', '{', or a literal",
     "", ""},
    {"TooDeep", kDeep, "", "", "f.json: nested deeper than 64 levels", "", ""},
    // A value of the wrong kind in the second item of a list.
    {"WrongKindInAList",
     R"({"characters": [{"actor": 2, "conversation": 2, "defaultOrder": 0, "unreadKey": "a"},
                        {"actor": "3", "conversation": 3, "defaultOrder": 1, "unreadKey": "b"}]})",
     R"({"actors": [{"id": 1, "name": "P"}, {"id": "2", "name": "M"}]})",
     R"({"languages": [{"name": "A", "code": "en"}, {"name": "B", "code": 5}]})",
     "f.json:characters[1].actor: expected a whole number, found text",
     "f.json:actors[1].id: expected a whole number, found text",
     "f.json:languages[1].code: expected a non-empty text"},
    // A required member that is missing is a fault of the object that lacks it.
    {"MissingMember", R"({"characters": [{"actor": 2, "defaultOrder": 0, "unreadKey": "a"}]})",
     R"({"actors": [{"id": 1}]})", R"({"languages": [{"name": "A"}]})",
     "f.json:characters[0]: missing \"conversation\"", "f.json:actors[0]: missing \"name\"",
     "f.json:languages[0]: missing \"code\""},
    // A member nested two levels down.
    {"NestedPlace",
     R"({"characters": [{"actor": 2, "conversation": 2, "defaultOrder": 0, "unreadKey": "a",
                         "intervals": [{"days": "Sun"}, {"days": "Sun", "hours": 7}]}]})",
     R"({"settings": {"emphasis": [{"bold": true}, {"bold": "yes"}]}})",
     R"({"languages": [{"name": "A", "code": "en", "enabled": "no"}]})",
     "f.json:characters[0].intervals[1].hours: expected text, found a number",
     "f.json:settings.emphasis[1].bold: expected true or false, found text",
     "f.json:languages[0].enabled: expected true or false"},
};

class LoaderFault : public testing::TestWithParam<Fault> {};

} // namespace

TEST_P(LoaderFault, IsPlacedTheSameWayByEveryLoader) {
    const Fault& f = GetParam();
    auto orShared = [&](const std::string& own, const std::string& shared) {
        return own.empty() ? shared : own;
    };
    EXPECT_EQ(CharacterErrors(f.characters), std::vector<std::string>{f.charactersError});
    EXPECT_EQ(DatabaseErrors(orShared(f.database, f.characters)),
              std::vector<std::string>{orShared(f.databaseError, f.charactersError)});
    EXPECT_EQ(LanguageErrors(orShared(f.languages, f.characters)),
              std::vector<std::string>{orShared(f.languagesError, f.charactersError)});
}

INSTANTIATE_TEST_SUITE_P(Faults, LoaderFault, testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });
