/*
 * Checks how language lists in JSON and term tables in CSV are loaded, how terms are looked up and
 * formatted, and how broken input is refused. The fixture loads one good pair of texts before its
 * tests, which then switch the current language and read terms back. The parameterized suite loads
 * a good table, loads a faulty one over it, and expects one exact error line with the old term
 * still readable. The last test reads the sample folder in the source tree instead of text held
 * here.
 */
#include "platform/localization/Localization.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// The order matters: the first entry becomes current after loading and is the fallback for missing
// translations. The third is disabled, so three languages are loaded but two are enabled. It also
// has no column in kTerms, which is still a valid load.
const char* kLanguages = R"({"languages": [
    {"name": "繁體中文", "code": "zh-TW"},
    {"name": "English", "code": "en"},
    {"name": "日本語", "code": "ja", "enabled": false}]})";

// Description is accepted as a column although it is no language code, unlike fr in the fault
// table. The quoted cells hold a comma, a line break and doubled quotes. OnlyChinese leaves its en
// cell empty, which counts as a missing translation and not as an empty one.
const char* kTerms = "Term,zh-TW,en,Description\n"
                     "WarningAndErrors/GeneralErrorTitle,錯誤,Error,window title\n"
                     "WarningAndErrors/OnlyChinese,只有中文,,\n"
                     "ZAVForum/NewComment2Msg,{0} 和 {1} 回覆了,\"{0} and {1} replied, again\",\n"
                     "ZAVForum/Multi,\"第一行\n第二行\",\"say \"\"hi\"\"\",\n";

struct LocalizationTest : testing::Test {
    Localization loc;
    void SetUp() override {
        LocalizationLoad load = loc.Load(kLanguages, "languages.json", {{"terms.csv", kTerms}});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a
        // half-loaded table.
        ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    }
};

} // namespace

TEST_F(LocalizationTest, FirstLanguageIsCurrentAfterLoading) {
    EXPECT_TRUE(loc.IsLoaded());
    EXPECT_FALSE(Localization().IsLoaded());
    EXPECT_EQ(loc.CurrentLanguage(), "繁體中文");
    EXPECT_EQ(loc.CurrentLanguageCode(), "zh-TW");
    EXPECT_EQ(loc.Translate("WarningAndErrors/GeneralErrorTitle"), "錯誤");
    ASSERT_EQ(loc.Languages().size(), 3u);
    EXPECT_EQ(loc.EnabledLanguages().size(), 2u);
}

TEST_F(LocalizationTest, LanguageSwitchByNameAndByCode) {
    std::vector<std::string> changes;
    // Records the code at each event, so the repeated and the refused switch below must leave no
    // entry in the list.
    int id = loc.AddLanguageChangedListener([&](const Language& l) { changes.push_back(l.code); });

    EXPECT_TRUE(loc.SetCurrentLanguage("English"));
    EXPECT_EQ(loc.CurrentLanguageCode(), "en");
    // The index counts from zero in the order of the JSON list, so English, the second entry, is
    // 1.
    EXPECT_EQ(loc.CurrentLanguageIndex(), 1);
    EXPECT_EQ(loc.Translate("WarningAndErrors/GeneralErrorTitle"), "Error");

    EXPECT_TRUE(loc.SetCurrentLanguage("zh-TW"));
    EXPECT_EQ(loc.CurrentLanguage(), "繁體中文");
    EXPECT_TRUE(loc.SetCurrentLanguage("繁體中文")); // already current: no event

    LogCapture log;
    EXPECT_FALSE(loc.SetCurrentLanguage("Klingon"));
    EXPECT_TRUE(log.Contains("no language named or coded \"Klingon\"", LogLevel::Warning));
    EXPECT_EQ(loc.CurrentLanguage(), "繁體中文");

    EXPECT_EQ(changes, (std::vector<std::string>{"en", "zh-TW"}));
    // After the removal a further switch must leave the list at its two entries.
    loc.RemoveLanguageChangedListener(id);
    loc.SetCurrentLanguage("en");
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(LocalizationTest, MissingTranslationFallsBackToTheFirstLanguage) {
    loc.SetCurrentLanguage("en");
    EXPECT_EQ(loc.Translate("WarningAndErrors/OnlyChinese"), "只有中文");
    // TryGetTranslation reads just the language it is given, so the empty cell gives nullopt,
    // while Translate above goes on to zh-TW.
    EXPECT_EQ(loc.TryGetTranslation("WarningAndErrors/OnlyChinese", "en"), std::nullopt);
    EXPECT_EQ(loc.TryGetTranslation("WarningAndErrors/OnlyChinese", "zh-TW"), "只有中文");
}

TEST_F(LocalizationTest, UnknownTermAnswersItselfAndIsLoggedOnce) {
    LogCapture log;
    EXPECT_EQ(loc.Translate("WarningAndErrors/Nope"), "WarningAndErrors/Nope");
    EXPECT_EQ(loc.Translate("WarningAndErrors/Nope"), "WarningAndErrors/Nope");
    EXPECT_FALSE(loc.HasTerm("WarningAndErrors/Nope"));
    // The count covers all three calls above: the second lookup of the same term and the HasTerm
    // query add no warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("unknown term \"WarningAndErrors/Nope\"", LogLevel::Warning));
}

TEST_F(LocalizationTest, PlaceholdersAndQuotedCells) {
    loc.SetCurrentLanguage("en");
    // Arguments of different string types can be mixed. The comma in the result comes from inside
    // the quoted cell, where it does not separate columns.
    EXPECT_EQ(loc.Translate("ZAVForum/NewComment2Msg", "Mary", std::string("Oppart")),
              "Mary and Oppart replied, again");
    EXPECT_EQ(loc.Translate("ZAVForum/Multi"), "say \"hi\"");
    loc.SetCurrentLanguage("zh-TW");
    EXPECT_EQ(loc.Translate("ZAVForum/Multi"), "第一行\n第二行");
}

TEST(LocalizationFormat, Placeholders) {
    struct Case {
        const char* pattern;
        std::vector<std::string> args;
        const char* expected;
    };
    // Placeholders are filled by index, so one argument can be used twice: {1}{0}{1} with x and y
    // gives yxy. An index past the last argument stays as written, and so do braces that hold no
    // plain number, such as { 0} with its space.
    const Case cases[] = {
        {"{0}, {1} and {2} others", {"A", "B", "3"}, "A, B and 3 others"},
        {"{1}{0}{1}", {"x", "y"}, "yxy"},
        {"{2} stays without a third value", {"a", "b"}, "{2} stays without a third value"},
        {"{x} {} { 0} {", {"a"}, "{x} {} { 0} {"},
        {"no placeholders", {}, "no placeholders"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Localization::Format(c.pattern, c.args), c.expected) << c.pattern;
    EXPECT_EQ(Localization::Format("{0}/{1}", {std::to_string(3), "2.5"}), "3/2.5");
}

namespace {

// Far more open brackets than the 64 levels named in the expected error. The string needs a named
// object defined before kDeep and kFaults, because those keep a pointer to its characters and not
// a copy.
const std::string kDeepText = std::string(100000, '[');
const char* const kDeep = kDeepText.c_str();

// One refused load: both input texts and the complete error line. The name becomes part of the
// gtest test name, so it must be unique and hold no spaces or punctuation.
struct LoadFault {
    const char* name;
    const char* languages;
    const char* terms;
    const char* error;
};

// Positions are line:column, counted from 1: in "Term,en,fr" the cell fr starts at column 9. The
// syntax error points at the end of the unexpected token, as "code" fills columns 22 to 27 of its
// line. Faults in well-formed JSON are named by their path instead, such as languages[1].code.
const LoadFault kFaults[] = {
    {"LanguagesSyntax", "{\"languages\": [\n  {\"name\": \"English\" \"code\": \"en\"}]}", "Term\n",
     "languages.json:2:27: syntax error: syntax error while parsing object - unexpected string "
     "literal; expected '}'"},
    {"LanguageWithoutCode", R"({"languages": [{"name": "English"}]})", "Term\n",
     "languages.json:languages[0]: missing \"code\""},
    {"DuplicateCode",
     R"({"languages": [{"name": "A", "code": "en"}, {"name": "B", "code": "en"}]})", "Term\n",
     "languages.json:languages[1].code: language code \"en\" is given twice"},
    {"UnknownColumn", R"({"languages": [{"name": "English", "code": "en"}]})", "Term,en,fr\n",
     "terms.csv:1:9: unknown language code \"fr\" (not in languages.json)"},
    {"HeaderWithoutTerm", R"({"languages": [{"name": "English", "code": "en"}]})", "Key,en\n",
     "terms.csv:1:1: the first column must be headed \"Term\""},
    {"TooManyCells", R"({"languages": [{"name": "English", "code": "en"}]})",
     "Term,en\nA/B,x\nA/C,y,z\n", "terms.csv:3:7: more cells than the header has columns (2)"},
    {"DuplicateTerm", R"({"languages": [{"name": "English", "code": "en"}]})",
     "Term,en\nA/B,x\nA/B,y\n",
     "terms.csv:3:1: term \"A/B\" is already defined in terms.csv line 2"},
    {"UnclosedQuote", R"({"languages": [{"name": "English", "code": "en"}]})",
     "Term,en\nA/B,\"open\n", "terms.csv:2:5: quoted cell is not closed"},
    {"StrayQuote", R"({"languages": [{"name": "English", "code": "en"}]})", "Term,en\nA/B,x\"y\n",
     "terms.csv:2:6: a quote inside an unquoted cell (quote the cell)"},
    {"NestedTooDeep", kDeep, "Term\n", "languages.json: nested deeper than 64 levels"},
};

class LocalizationFault : public testing::TestWithParam<LoadFault> {};

} // namespace

TEST_P(LocalizationFault, IsRefusedAndKeepsTheTables) {
    Localization loc;
    // This load uses other file names than the faulty one, so a name in the expected error can
    // come only from the second load.
    ASSERT_TRUE(loc.Load(R"({"languages": [{"name": "English", "code": "en"}]})", "l.json",
                         {{"t.csv", "Term,en\nOld/Term,kept\n"}})
                    .Ok());
    const LoadFault& f = GetParam();
    LocalizationLoad load = loc.Load(f.languages, "languages.json", {{"terms.csv", f.terms}});
    // The whole list is compared, so a second error line caused by the same fault would fail the
    // test too.
    EXPECT_EQ(load.ErrorLines(), std::vector<std::string>{f.error});
    // If the refused load had dropped the tables, Translate would answer with the term itself
    // instead of its text.
    EXPECT_EQ(loc.Translate("Old/Term"), "kept");
}

// Takes the test name from the case, so a failure is listed under a name such as DuplicateCode and
// not under an index.
INSTANTIATE_TEST_SUITE_P(Faults, LocalizationFault, testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocalizationContent, SampleFolderLoads) {
    Localization loc;
    LocalizationLoad load =
        loc.LoadFolder(std::string(GHOSTLINE_SOURCE_DIR) + "/content/localization");
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    EXPECT_EQ(loc.CurrentLanguage(), "繁體中文");
    EXPECT_TRUE(loc.HasTerm("WarningAndErrors/GeneralErrorTitle"));
    loc.SetCurrentLanguage("en");
    EXPECT_EQ(loc.Translate("ZAVForum/NewCommentMoreMsg", "A", "B", 3),
              "A, B and 3 others replied to a post you follow");
}
