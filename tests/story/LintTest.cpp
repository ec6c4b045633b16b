// The content lint on the demo content and on copies broken on purpose.
#include "StoryTestSupport.h"
#include "tools/story/lint/StoryLint.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ghostline::story {
namespace {

using testing::CopyDemoContent;
using testing::ReplaceInFile;
using testing::ScratchDir;

// The other tests count on this: they change a copy of the demo content and expect findings from
// their change alone.
TEST(Lint, TheDemoContentIsClean) {
    LintResult r = Lint({testing::kDemoContent, false});
    EXPECT_TRUE(r.loadErrors.empty());
    // Each finding becomes a failure of its own, so one run lists them all.
    for (const LintFinding& f : r.findings)
        ADD_FAILURE() << f.ToString();
    EXPECT_EQ(r.ExitCode(), 0);
}

// Each case breaks the demo content in one way; the lint must report exactly that fault, in
// the right file and place, as an error or as a warning.
struct BrokenContent {
    const char* name;
    // The text must occur in the file, or the case stops before linting. Lua strings sit inside
    // JSON strings, so their quotes carry a backslash in the file, written \\\" here.
    const char* file; // from the content folder; its first `from` becomes `to`
    const char* from;
    const char* to;
    // Only a part of the line has to match, so the text before the place can be left out.
    const char* expected;  // the one line reported
    bool fromLoad = false; // reported by the game's own load
    // A warning is reported like an error but leaves the exit code at 0.
    bool warning = false;
};

// Places in the messages follow two ways of counting. JSON paths count from 0: in [3, 42] the
// added link is links[1]. Lines and columns count from 1: in "Delay(1); PlayVideo(...)" the second
// command starts at column 11. Columns are characters, not bytes: the 19 of ZAVForum/NewPostMsg, a
// comma, the 10 of the Chinese text and another comma put the English text at column 32.
const BrokenContent kBroken[] = {
    {"link to a missing entry", "dialogue/conversations/lin.json", "\"links\": [3]",
     "\"links\": [3, 42]", "lin.json:entries[2].links[1]: link to entry 42", true},
    {"Lua syntax", "dialogue/conversations/lin.json", "\\\"metYuqing\\\"] == true",
     "\\\"metYuqing\\\"] == = true", "conversation 5 entry 1: Lua:", true},
    {"unknown sequencer command", "dialogue/conversations/lin.json",
     "\"sequence\": \"Delay(1)\",\n      \"fields\"",
     "\"sequence\": \"Dealy(1)\",\n      \"fields\"",
     "conversation 5 entry 1: unknown sequencer command 'Dealy' (line 1, column 1)", true},
    {"character without its conversation", "characters.json", "\"conversation\": 2,",
     "\"conversation\": 92,", "characters.json: characters[0].conversation: no conversation 92",
     true},
    {"unknown Lua function", "dialogue/conversations/lin.json", "compareToTime(", "compareToTim(",
     "dialogue/conversations/lin.json: conversation 5 entry 10: warning: condition line 1, "
     "column 1: no Lua function \"compareToTim\"",
     false, true},
    {"unknown variable", "dialogue/conversations/lin.json", "\\\"metYuqing\\\"]",
     "\\\"metYuqin\\\"]",
     "dialogue/conversations/lin.json: conversation 5 entry 1: condition line 1, column 1: the "
     "variable \"metYuqin\" is not in dialogue/variables.json"},
    {"missing picture", "dialogue/conversations/lin.json", "{ \"FetchDepth\": \"2\" }",
     "{ \"FetchDepth\": \"2\", \"Pictures\": \"[Badge.png,Badg.png]\" }",
     "dialogue/conversations/lin.json: conversation 5 entry 1: Pictures: no picture "
     "\"Badg.png\" in pictures/Images (as Badg.png or .jpg)"},
    {"missing video", "dialogue/conversations/lin.json",
     "\"sequence\": \"Delay(2)\",\n      \"links\": [3]",
     "\"sequence\": \"Delay(1); PlayVideo(Memory09.mp4)\",\n      \"links\": [3]",
     "dialogue/conversations/lin.json: conversation 5 entry 2: sequence line 1, column 11: "
     "PlayVideo: no video \"Memory09.mp4\" in media/"},
    {"unreachable entry", "dialogue/conversations/lin.json", "\"links\": [3]", "\"links\": [4]",
     "dialogue/conversations/lin.json: conversation 5 entry 3: warning: no link leads here from "
     "entry 0",
     false, true},
    {"a term without its English text", "localization/ZAVForum.csv",
     "{0} 發表了新文章,{0} wrote a new post,", "{0} 發表了新文章,,",
     "localization/ZAVForum.csv: 4:1: the term \"ZAVForum/NewPostMsg\" has no text in en"},
    {"a translation that drops a placeholder", "localization/ZAVForum.csv", "{0} wrote a new post,",
     "Someone wrote a new post,",
     "localization/ZAVForum.csv: 4:32: the term \"ZAVForum/NewPostMsg\" fills in none in en but "
     "{0} in zh-TW"},
};

TEST(Lint, EachKindOfFaultIsReportedWithItsPlace) {
    for (const BrokenContent& c : kBroken) {
        SCOPED_TRACE(c.name);
        // A new copy for every case, so the changes never add up.
        ScratchDir scratch;
        const std::string content = CopyDemoContent(scratch.Path());
        // Without this check a case whose text is no longer in the demo content would lint an
        // unchanged copy.
        ASSERT_TRUE(ReplaceInFile(content + "/" + c.file, c.from, c.to));
        LintResult r = Lint({content, false});
        // Load errors and findings are joined before counting, so a second message from either
        // source fails the case.
        std::vector<std::string> lines = r.loadErrors;
        for (const LintFinding& f : r.findings)
            lines.push_back(f.ToString());
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(c.expected), std::string::npos) << lines[0];
        // Tells which source the one line came from: the game's own load or the lint's checks
        // after it.
        EXPECT_EQ(r.loadErrors.size(), c.fromLoad ? 1u : 0u);
        EXPECT_EQ(r.ExitCode(), c.warning ? 0 : 1);
    }
}

// The subtitle still exists in zh-TW, and that is what makes the missing en file a finding.
TEST(Lint, ASubtitleMissingInOneLanguage) {
    ScratchDir scratch;
    const std::string content = CopyDemoContent(scratch.Path());
    // remove returns false when there was no such file, so this also proves that the demo content
    // had the subtitle.
    ASSERT_TRUE(std::filesystem::remove(content + "/Subtitles/Memory02_en.srt"));
    LintResult r = Lint({content, false});
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].ToString(), "Subtitles/Memory02_en.srt: no subtitle \"Memory02\" in "
                                        "the language en (it is given in zh-TW)");
    EXPECT_EQ(r.ExitCode(), 1);
}

TEST(Lint, AnOperationNobodyHandlesIsReportedWhereItIsWritten) {
    ScratchDir scratch;
    const std::string content = CopyDemoContent(scratch.Path());
    const std::string lin = content + "/dialogue/conversations/lin.json";
    // The misspelt name is put behind a Delay so that the reported column, 11, must be that of the
    // command and not the start of the sequence.
    ASSERT_TRUE(ReplaceInFile(lin, "SendToManager(SetMeetAtLibraryTimeIn, 20)",
                              "Delay(1); SendToManager(SetMeetAtLibaryTimeIn, 20)"));
    // Two operations that must pass: [var=op] gets its name only when the story runs, so the lint
    // cannot judge it, and ResetTargetLoc is one that is handled.
    ASSERT_TRUE(ReplaceInFile(lin, "IsAtPlace(30, Library, atLibrary, libraryName)",
                              "IsAtPlace(30, Library, atLibrary, libraryName); "
                              "SendToManager([var=op]); SendToManager(ResetTargetLoc)"));
    LintResult r = Lint({content, false});
    ASSERT_TRUE(r.loadErrors.empty());
    ASSERT_EQ(r.findings.size(), 1u); // the name built at run time and the known one pass
    EXPECT_EQ(r.findings[0].ToString(),
              "dialogue/conversations/lin.json: conversation 5 entry 3: sequence line 1, column "
              "11: SendToManager: no one handles the operation \"SetMeetAtLibaryTimeIn\"");
    EXPECT_EQ(r.ExitCode(), 1);
}

TEST(Lint, AMeetingReminderWithoutItsTextIsReported) {
    ScratchDir scratch;
    const std::string content = CopyDemoContent(scratch.Path());
    // The reminder's text is looked up by a term built from the argument: NoSuchMeeting becomes
    // ZAVForum/NoSuchMeeting_msg, which the localization files do not have.
    ASSERT_TRUE(ReplaceInFile(content + "/dialogue/conversations/lin.json",
                              "SendToManager(SetMeetAtLibraryTimeIn, 20)",
                              "SendToManager(SetMeetAtLibraryTimeIn, 20); "
                              "SendToManager(ScheduleMeetAtLoc, NoSuchMeeting)"));
    LintResult r = Lint({content, false});
    std::vector<std::string> lines;
    for (const LintFinding& f : r.findings)
        lines.push_back(f.ToString());
    // Unlike the tests above, this one looks for its message among all the findings and does not
    // demand that it be the only one.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                               return l.find("ScheduleMeetAtLoc: no term "
                                             "\"ZAVForum/NoSuchMeeting_msg\" in localization/") !=
                                      std::string::npos;
                           }),
              lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_EQ(r.ExitCode(), 1);
}

// Refused arguments give no options and a message, compared here in full. The same string is
// passed each time, so the second check also shows that the first message was replaced.
TEST(Lint, ArgumentsAndContentThatCannotBeLoaded) {
    std::string error;
    EXPECT_FALSE(ParseLintArgs({"--content"}, error));
    EXPECT_EQ(error, "--content needs a value");
    EXPECT_FALSE(ParseLintArgs({"--fix"}, error));
    EXPECT_EQ(error, "unknown option '--fix'");
    auto o = ParseLintArgs({"--content", "c"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->contentDir, "c");

    ScratchDir scratch;
    // A content folder that does not exist comes back as load errors with exit code 1, so the
    // caller still gets a result to print.
    LintResult r = Lint({scratch.Path() + "/nothing-here", false});
    EXPECT_FALSE(r.loadErrors.empty());
    EXPECT_EQ(r.ExitCode(), 1);
}

} // namespace
} // namespace ghostline::story
