// The story functions' windows reach the phone's message windows once the screen is built:
// a plain text (a fetch's remaining quota) and a message by its key.
#include "PhoneFixture.h"

#include "phone/DialogWindowCtrler.h"
#include "platform/localization/Localization.h"
#include "story/FunctionsManager.h"

namespace ghostline::testing {
namespace {

class StoryWindowsTest : public PhoneTest {};

TEST_F(StoryWindowsTest, TheStorysTextsAndMessagesOpenTheMessageWindow) {
    FunctionsManager& story = FunctionsManager::Instance();
    ASSERT_TRUE(story.hooks.showText) << "the screen leaves the story's text window empty";
    story.hooks.showText("今天還能更新 2 次");
    Frames(2);
    DialogWindowCtrler& windows = DialogWindowCtrler::Instance();
    ASSERT_TRUE(windows.IsShowing());
    EXPECT_EQ(windows.ShownText(), "今天還能更新 2 次");
    windows.ConfirmBtnPressed();
    Frames(5);
    EXPECT_FALSE(windows.IsShowing());

    ASSERT_TRUE(story.hooks.showMessage);
    int closed = 0;
    story.hooks.showMessage("GeneralErrorTitle", "GeneralMsgTitle", [&] { ++closed; });
    Frames(2);
    ASSERT_TRUE(windows.IsShowing());
    EXPECT_EQ(windows.ShownText(),
              plat::Localization::Shared().Translate("WarningAndErrors/GeneralErrorTitle"));
    windows.ConfirmBtnPressed();
    Frames(5);
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace ghostline::testing
