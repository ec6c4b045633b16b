/*
 * Runs CheckContentScripts over a small conversation database given as inline JSON and compares
 * the reported lines, in entry order, by their start and by a piece of the reason.
 */
#include "app/scene/ContentScriptCheck.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using ghostline::CheckContentScripts;

// Entry 1 has an unfinished comparison, and entry 2 a bare expression, which Lua does not accept
// as a statement. Entry 3 is valid but for Blink, so the valid condition, script and sequence
// beside it must add no line.
TEST(ContentScriptCheckTest, LuaThatDoesNotCompileAndUnknownCommandsNameTheirEntry) {
    plat::DatabaseLoad load = plat::ConversationDatabase::LoadText(R"json({
      "actors": [{"id": 1, "name": "Player", "isPlayer": true}, {"id": 2, "name": "Amy"}],
      "conversations": [{"id": 7, "title": "Amy", "actor": 2, "conversant": 1, "entries": [
        {"id": 0, "actor": null, "links": [1]},
        {"id": 1, "actor": 2, "condition": "Variable['met'] ==", "links": [2]},
        {"id": 2, "actor": 2, "script": "Variable['met']", "sequence": "Delay(1); Dealy(2)",
         "links": [3]},
        {"id": 3, "actor": 2, "condition": "Variable['met'] == true",
         "script": "Variable['met'] = false", "sequence": "Delay(1)@Message(MsgSeen); Continue()",
         "responseMenuSequence": "SendToManager(ShowMap); UpdateResponses(2); Blink()"}
      ]}]})json",
                                                                   "amy.json");
    ASSERT_TRUE(load.Ok()) << load.ErrorLines()[0];
    plat::LogCapture log;
    std::vector<std::string> lines = CheckContentScripts(load.database);
    // Stops the test on a different count, since the loop indexes the expected table by line.
    ASSERT_EQ(lines.size(), 4u);
    // Column 11 counts from 1: "Delay(1);" fills nine columns and the space the tenth. The Lua
    // cases have an empty fragment, which matches any text, so Lua's own wording stays open.
    struct Expected {
        const char* start;
        const char* fragment;
    } expected[] = {
        {"amy.json:conversations[0].entries[1].condition: conversation 7 entry 1: Lua: ", ""},
        {"amy.json:conversations[0].entries[2].script: conversation 7 entry 2: Lua: ", ""},
        {"amy.json:conversations[0].entries[2].sequence: conversation 7 entry 2: ",
         "unknown sequencer command 'Dealy' (line 1, column 11)"},
        {"amy.json:conversations[0].entries[3].responseMenuSequence: conversation 7 entry 3: ",
         "unknown sequencer command 'Blink'"},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_TRUE(lines[i].starts_with(expected[i].start));
        EXPECT_NE(lines[i].find(expected[i].fragment), std::string::npos);
    }
}
