// The note of the default position: opens once the story runs and no other window is open,
// with the position in it, and not again in a later run once the player has closed it; a note
// replaced unread by another window opens again the next run.
#include "PhoneFixture.h"

#include "phone/DefaultPositionNote.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/UIUtility.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"

namespace ghostline::testing {
namespace {

constexpr const char* kPosition = "25.0266,121.5434";
const std::string kTerm = std::string(UIUtility::MessageCategory) + DefaultPositionNote::MessageKey;

class DefaultPositionNoteTest : public PhoneTest {
protected:
    DefaultPositionNote& AddNote(const std::string& position) {
        auto& note =
            h.Engine().CreateObject("DefaultPositionNote").AddComponent<DefaultPositionNote>();
        note.position = position;
        note.store = &h.Store();
        return note;
    }
    void NewRun() {
        view.reset();
        h.Restart();
        canvas = &h.Engine().CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
        view = BuildMainUIView(*canvas, h.Ui());
        Frames(2);
    }
    DialogWindowCtrler& Windows() { return DialogWindowCtrler::Instance(); }
};

TEST_F(DefaultPositionNoteTest, OpensOnceAndNotAgainAfterThePlayerClosedIt) {
    DefaultPositionNote& note = AddNote(kPosition);
    Frames(2);
    ASSERT_TRUE(note.Shown());
    ASSERT_TRUE(Windows().IsShowing());
    EXPECT_EQ(Windows().ShownText(), plat::Localization::Shared().Translate(kTerm, kPosition));
    Windows().ConfirmBtnPressed();
    Frames(5);
    EXPECT_FALSE(Windows().IsShowing());

    NewRun();
    DefaultPositionNote& again = AddNote(kPosition);
    Frames(3);
    EXPECT_FALSE(again.Shown());
    EXPECT_FALSE(Windows().IsShowing());
}

TEST_F(DefaultPositionNoteTest, NothingToTellWithAGivenPosition) {
    DefaultPositionNote& note = AddNote("");
    Frames(3);
    EXPECT_FALSE(note.Shown());
    EXPECT_FALSE(Windows().IsShowing());
}

TEST_F(DefaultPositionNoteTest, WaitsForAnOpenWindowAndComesBackIfReplacedUnread) {
    UIUtility::ShowMessage(DialogWindowCtrler::DialogType::normal, "another window", nullptr);
    Frames(1);
    DefaultPositionNote& note = AddNote(kPosition);
    Frames(3);
    EXPECT_FALSE(note.Shown()) << "it would have replaced the open window";
    EXPECT_EQ(Windows().ShownText(), "another window");
    Windows().ConfirmBtnPressed();
    Frames(5);
    ASSERT_TRUE(note.Shown());
    EXPECT_EQ(Windows().ShownText(), plat::Localization::Shared().Translate(kTerm, kPosition));

    // Another window takes its place before the player closes it: next run it opens again.
    UIUtility::ShowMessage(DialogWindowCtrler::DialogType::normal, "a later window", nullptr);
    Windows().ConfirmBtnPressed();
    Frames(5);
    NewRun();
    DefaultPositionNote& again = AddNote(kPosition);
    Frames(2);
    EXPECT_TRUE(again.Shown());
    EXPECT_EQ(Windows().ShownText(), plat::Localization::Shared().Translate(kTerm, kPosition));
}

// The game's own text, in every language it ships: the position and both ways to give one.
TEST(DefaultPositionNoteText, EveryLanguageSaysWhereAndHowToChange) {
    plat::Localization loc;
    ASSERT_TRUE(loc.LoadFolder(plat::Paths::ContentDir() + "/localization").Ok());
    ASSERT_GE(loc.Languages().size(), 2u);
    for (const plat::Language& language : loc.Languages()) {
        const std::string& code = language.code;
        ASSERT_TRUE(loc.SetCurrentLanguage(code));
        const std::string text = loc.Translate(kTerm, kPosition);
        EXPECT_NE(text.find(kPosition), std::string::npos) << code;
        EXPECT_NE(text.find("--location "), std::string::npos) << code;
        EXPECT_NE(text.find("--location-track"), std::string::npos) << code;
    }
}

} // namespace
} // namespace ghostline::testing
