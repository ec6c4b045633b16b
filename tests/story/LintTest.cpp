// The content lint on the demo content and on copies broken on purpose.
#include "StoryTestSupport.h"
#include "tools/story/lint/StoryLint.h"

#include <gtest/gtest.h>

namespace ghostline::story {
namespace {

using testing::CopyDemoContent;
using testing::ReplaceInFile;
using testing::ScratchDir;

TEST(Lint, TheDemoContentIsClean) {
    LintResult r = Lint({testing::kDemoContent, false});
    EXPECT_TRUE(r.loadErrors.empty());
    for (const LintFinding& f : r.findings)
        ADD_FAILURE() << f.ToString();
    EXPECT_EQ(r.ExitCode(), 0);
}

TEST(Lint, AnOperationNobodyHandlesIsReportedWhereItIsWritten) {
    ScratchDir scratch;
    const std::string content = CopyDemoContent(scratch.Path());
    const std::string lin = content + "/dialogue/conversations/lin.json";
    ASSERT_TRUE(ReplaceInFile(lin, "SendToManager(SetMeetAtLibraryTimeIn, 20)",
                              "Delay(1); SendToManager(SetMeetAtLibaryTimeIn, 20)"));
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
    LintResult r = Lint({scratch.Path() + "/nothing-here", false});
    EXPECT_FALSE(r.loadErrors.empty());
    EXPECT_EQ(r.ExitCode(), 1);
}

} // namespace
} // namespace ghostline::story
