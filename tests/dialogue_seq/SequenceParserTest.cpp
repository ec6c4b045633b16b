/*
 * Feeds short sequence texts to SequenceParser::Parse and compares the result with tables of
 * expected commands and errors. Rows of valid texts must parse without an error and give their
 * commands in text order, which ExpectCommands compares field by field. Rows of malformed texts
 * must give one error at a given place while the commands around it are still read. A last test
 * puts two bad commands into one text to show that parsing resumes after a failure. Lines and
 * columns count from 1.
 */
#include "platform/dialogue/sequencer/SequenceParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

using Params = std::vector<std::string>;

// A compact expected command: name, params, start and where the name begins.
struct Cmd {
    Cmd(std::string name, Params params = {}, StartKind start = StartKind::Immediate,
        double time = 0, std::string message = {}, int line = 1, int column = 1)
        : name(std::move(name)), params(std::move(params)), start(start), time(time),
          message(std::move(message)), line(line), column(column) {}
    std::string name;
    Params params;
    StartKind start;
    double time;
    std::string message;
    int line;
    int column;
};

// One row of the table below. Its text must parse without errors, and an empty expected list means
// that the text holds no command at all.
struct ValidCase {
    const char* label;
    std::string text;
    std::vector<Cmd> expected;
};

// Compares in order, so a swapped pair of commands fails even when both are present.
void ExpectCommands(const std::vector<SequenceCommand>& got, const std::vector<Cmd>& expected) {
    // The loop indexes both lists by the same k, so a difference in size must leave the function
    // here. ASSERT returns from this helper only; the caller goes on with its next case.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE("command " + std::to_string(k));
        EXPECT_EQ(got[k].name, expected[k].name);
        EXPECT_EQ(got[k].params, expected[k].params);
        EXPECT_EQ(got[k].start, expected[k].start);
        // Compared as doubles with a small tolerance, because the start time comes from decimal
        // text. For commands without '@' and a number it must be 0.
        EXPECT_DOUBLE_EQ(got[k].startTime, expected[k].time);
        EXPECT_EQ(got[k].startMessage, expected[k].message);
        EXPECT_EQ(got[k].pos.line, expected[k].line);
        EXPECT_EQ(got[k].pos.column, expected[k].column);
    }
}

// Short names that keep the rows of the table readable.
const StartKind At = StartKind::AtTime;
const StartKind On = StartKind::OnMessage;
const StartKind Now = StartKind::Immediate;

} // namespace

TEST(SequenceParser, ValidTexts) {
    const std::vector<ValidCase> cases = {
        {"empty", "", {}},
        {"blank and lone separators", "  \n ; ;\t", {}},
        {"one command", "Delay(0)", {{"Delay", {"0"}}}},
        {"trailing separator", "Delay(0);", {{"Delay", {"0"}}}},
        {"no parameters", "None()", {{"None", {}}}},
        {"blank parameter list is empty", "None(  )", {{"None", {}}}},
        {"empty parameters kept", "F(,)", {{"F", {"", ""}}}},
        {"empty last parameter", "F(a, )", {{"F", {"a", ""}}}},
        {"empty middle parameter", "F(a,,b)", {{"F", {"a", "", "b"}}}},
        {"parameters trimmed", "F(  a b ,\tc\n)", {{"F", {"a b", "c"}}}},
        {"start time", "Delay(2)@1.5", {{"Delay", {"2"}, At, 1.5, "", 1, 1}}},
        {"start time zero", "None()@0", {{"None", {}, At, 0}}},
        {"start time without leading digit", "None()@.25", {{"None", {}, At, 0.25}}},
        {"start time with trailing dot", "None()@3.", {{"None", {}, At, 3}}},
        {"spaces around the start", "Delay(2) @ 1.5 ;", {{"Delay", {"2"}, At, 1.5}}},
        {"start on a message",
         "PlayVideo(MC4517.mp4, true, true, true, 0)@Message(MsgSeen);",
         {{"PlayVideo", {"MC4517.mp4", "true", "true", "true", "0"}, On, 0, "MsgSeen"}}},
        {"message name trimmed",
         "None()@Message(  SchoolOptSet )",
         {{"None", {}, On, 0, "SchoolOptSet"}}},
        {"quoted message name", "None()@Message(\"a, b\")", {{"None", {}, On, 0, "a, b"}}},
        {"quoted parameter keeps commas and spaces",
         "SendToManager(\" x, y \", 2)",
         {{"SendToManager", {" x, y ", "2"}}}},
        {"quoted parameter keeps ; ( )", "F(\"a;b(c)\")", {{"F", {"a;b(c)"}}}},
        {"escapes in quotes", R"(F("say \"hi\" \\ \n"))", {{"F", {R"(say "hi" \ \n)"}}}},
        {"empty quoted parameter", "F(\"\")", {{"F", {""}}}},
        {"several commands with positions",
         "Delay(1);\n  SendMessage(Done)@2;\r\nWaitForMessage(Done)",
         {{"Delay", {"1"}, Now, 0, "", 1, 1},
          {"SendMessage", {"Done"}, At, 2, "", 2, 3},
          {"WaitForMessage", {"Done"}, Now, 0, "", 3, 1}}},
        {"columns count characters, not bytes",
         "F(\xE5\xAD\xB8\xE6\xA0\xA1); G()",
         {{"F", {"\xE5\xAD\xB8\xE6\xA0\xA1"}}, {"G", {}, Now, 0, "", 1, 8}}},
        {"byte-order mark ignored", "\xEF\xBB\xBFNone()", {{"None", {}}}},
        {"space before the parenthesis", "Delay (1)", {{"Delay", {"1"}}}},
        {"names with digits and underscores", "_cmd2_x()", {{"_cmd2_x", {}}}},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.label);
        SequenceParseResult r = SequenceParser::Parse(c.text);
        // The first error is printed on failure to show why a text was refused; the empty check
        // keeps errors[0] from being read when there is none.
        EXPECT_TRUE(r.Ok()) << (r.errors.empty() ? "" : r.errors[0].ToString());
        ExpectCommands(r.commands, c.expected);
    }
}

namespace {
// One malformed text with the single error it must give. The position is where reading failed, not
// where the command begins.
struct InvalidCase {
    const char* label;
    std::string text;
    int line;
    int column;
    std::string fragment;               // part of the error text
    std::vector<std::string> survivors; // names of the commands still read
};
} // namespace

TEST(SequenceParser, MalformedTextsNamePositionAndSkipOnlyTheBadCommand) {
    // In "Delay(1)@2s" the number 2 is read first, so the error is at the 's' in column 11. An
    // unclosed list at the end of the text is reported one past its last character: "None();
    // Delay(2" has 15, so column 16. An unclosed quote is reported at its opening mark, because it
    // takes in every later ';'. Skipping runs to the next ';', so "Delay(1) None()" has no
    // survivors. The 400 nines exceed the largest double, about 1.8e308.
    const std::vector<InvalidCase> cases = {
        {"missing parameters",
         "Delay; None()",
         1,
         6,
         "expected '(' after the command name 'Delay'",
         {"None"}},
        {"not a name", "None(); 3x()", 1, 9, "expected a command name, found '3'", {"None"}},
        {"unclosed parameters before ';'",
         "Delay(2; None()",
         1,
         8,
         "expected ')' to close the parameters of 'Delay'",
         {"None"}},
        {"unclosed parameters at the end",
         "None(); Delay(2",
         1,
         16,
         "expected ')' to close the parameters of 'Delay'",
         {"None"}},
        {"parenthesis inside a parameter",
         "F(a(b)); None()",
         1,
         4,
         "unexpected '(' in a parameter of 'F'",
         {"None"}},
        {"quote inside an unquoted parameter",
         "F(ab\"c\"); None()",
         1,
         5,
         "unexpected '\"' in a parameter of 'F'",
         {"None"}},
        {"text after a quoted parameter",
         "F(\"a\" b); None()",
         1,
         7,
         "expected ',' or ')' after a parameter of 'F'",
         {"None"}},
        {"unclosed quote swallows the rest",
         "None(); F(\"a; G()",
         1,
         11,
         "the quoted parameter is not closed",
         {"None"}},
        {"missing separator",
         "Delay(1) None()",
         1,
         10,
         "expected ';' after the command 'Delay'",
         {}},
        {"negative start time",
         "Delay(1)@-2; None()",
         1,
         10,
         "a start time cannot be negative",
         {"None"}},
        {"start time with a unit",
         "Delay(1)@2s; None()",
         1,
         11,
         "expected ';' after the command",
         {"None"}},
        {"lone dot as start time", "Delay(1)@.; None()", 1, 10, "expected a start time", {"None"}},
        {"nothing after @",
         "Delay(1)@; None()",
         1,
         10,
         "expected a start time in seconds or Message(Name) after '@'",
         {"None"}},
        {"unknown start word", "Delay(1)@Msg(A); None()", 1, 10, "found 'Msg'", {"None"}},
        {"message without parenthesis",
         "Delay(1)@Message A; None()",
         1,
         18,
         "expected '(' after '@Message'",
         {"None"}},
        {"empty message name",
         "Delay(1)@Message( ); None()",
         1,
         19,
         "the message name of '@Message' is empty",
         {"None"}},
        {"two message names",
         "Delay(1)@Message(A, B); None()",
         1,
         19,
         "expected ')' after the message name",
         {"None"}},
        {"error on a later line",
         "None();\n  Delay(1)\n  @x",
         3,
         4,
         "expected a start time in seconds or Message(Name) after '@'",
         {"None"}},
        {"start time out of range", "None()@" + std::string(400, '9'), 1, 8, "is out of range", {}},
    };
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.label);
        SequenceParseResult r = SequenceParser::Parse(c.text);
        // Exactly one error: a bad command must not set off further errors while its remainder is
        // skipped. It is an ASSERT because the next lines read errors[0].
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].pos.line, c.line);
        EXPECT_EQ(r.errors[0].pos.column, c.column);
        // Only a fragment is searched for, so a row can leave out the part of the wording it does
        // not care about.
        EXPECT_NE(r.errors[0].message.find(c.fragment), std::string::npos) << r.errors[0].message;
        std::vector<std::string> names;
        for (const SequenceCommand& cmd : r.commands)
            names.push_back(cmd.name);
        // Checks both directions: a good command that was lost and a bad one that was kept each
        // make the lists differ.
        EXPECT_EQ(names, c.survivors);
    }
}

TEST(SequenceParser, EveryBadCommandIsReportedAndTheGoodOnesKept) {
    // B fails at the ';' in column 8, where its list is still open. D starts in column 18 and
    // fails at the ')' in column 19; its "@1" is skipped with it, up to the next ';'.
    SequenceParseResult r = SequenceParser::Parse("A(); B(; C(\"x\"); D)@1; E()@Message(M)");
    ASSERT_EQ(r.errors.size(), 2u);
    // ToString puts the position in front of the message, a form that the log tests of the
    // sequencer also look for.
    EXPECT_EQ(r.errors[0].ToString(),
              "line 1, column 8: expected ')' to close the parameters of 'B'");
    EXPECT_EQ(r.errors[1].ToString(), "line 1, column 19: expected '(' after the command name 'D', "
                                      "found ')'");
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[0].name, "A");
    EXPECT_EQ(r.commands[1].name, "C");
    EXPECT_EQ(r.commands[1].params, Params{"x"});
    EXPECT_EQ(r.commands[2].name, "E");
    // The command after the second error keeps its own start condition, so nothing of D's "@1"
    // leaks into E.
    EXPECT_EQ(r.commands[2].startMessage, "M");
}
