/*
 * Drives the phone's message windows, the page marks and the reply menu through their own calls
 * and checks what they show and when their callbacks run. A window test opens a window, lets some
 * frames pass, presses a button and lets more frames pass, because showing and hiding take time
 * and most callbacks wait for the end of the hide. One controller serves all the windows, so a new
 * request meets whatever is still open. The reply menu gets hand-made subtitles, whose entry and
 * conversation ids decide whether it is built again. The page marks are computed without a scene.
 */
#include "PhoneFixture.h"

#include "phone/CustomMenuPanel.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/PaginationCtrler.h"
#include "phone/SaveFailureMessages.h"
#include "phone/UIUtility.h"
#include "platform/localization/Localization.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/UIAnimation.h"

#include <cerrno>

using namespace ghostline;
using ghostline::testing::PhoneTest;

class MessageWindowTest : public PhoneTest {
protected:
    DialogWindowCtrler& W() { return *view->windows; }
};

TEST_F(MessageWindowTest, CallbackRunsOnlyAfterTheWindowHasGone) {
    int done = 0;
    // The title is passed but does not appear: the window shows only the translation of the
    // message key.
    UIUtility::ShowLocalizedMsg("ignored title", "SaveSucceed", [&] { ++done; });
    EXPECT_EQ(W().curWindow, W().normalWindow);
    EXPECT_EQ(W().ShownText(),
              plat::Localization::Shared().Translate("WarningAndErrors/SaveSucceed"));
    Frames(5);
    W().ConfirmBtnPressed();
    // The press only starts the hide. The callback is still due one frame later and has run after
    // six.
    EXPECT_EQ(done, 0); // still hiding
    Frames(1);
    EXPECT_EQ(done, 0);
    Frames(5);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(W().IsShowing());
    EXPECT_FALSE(W().normalWindow->ActiveSelf());
}

TEST_F(MessageWindowTest, ANewRequestReplacesTheWindowAndItsCallback) {
    int mapDone = 0, msgDone = 0;
    W().ShowMapExplainWin([&] { ++mapDone; });
    EXPECT_TRUE(W().mapExplainWin->ActiveSelf());
    UIUtility::ShowMessage(DialogWindowCtrler::DialogType::normal, "新訊息", [&] { ++msgDone; });
    // The swap is immediate, with no frame in between, and the map window is not left active
    // behind the new one.
    EXPECT_FALSE(W().mapExplainWin->ActiveSelf());
    EXPECT_EQ(W().ShownText(), "新訊息");
    Frames(5);
    W().ConfirmBtnPressed();
    Frames(6);
    // The replaced window's callback is dropped for good. It runs neither at the replacement nor
    // when the new window closes.
    EXPECT_EQ(mapDone, 0);
    EXPECT_EQ(msgDone, 1);
}

TEST_F(MessageWindowTest, YesNoAnswersAndTheHuntedCountdown) {
    struct Case {
        const char* button;
        int id;
    } cases[] = {{"Yes", 0}, {"No", 1}};
    for (const Case& c : cases) {
        // Yes answers with 0, so the starting value must be something else to show that an answer
        // came at all.
        int got = -1;
        UIUtility::ShowYesNoDialog("EnterSchoolQuestion", [&](int id) { got = id; });
        Frames(5);
        plat::ui::Node* b = W().binaryWindow->FindDeep(c.button);
        canvas->ClickAt(b->WorldRect().Center());
        EXPECT_EQ(got, c.id) << c.button; // at the press, before the hide ends
        // Lets the hide finish, so that the next question opens on a closed window.
        Frames(6);
    }

    // The countdown belongs to this message only: it appears with the window and must be gone once
    // the window has closed. The empty callback is allowed.
    W().ShowHauntedModeMsg(true, {});
    EXPECT_TRUE(W().timerUI->ActiveSelf());
    Frames(5);
    W().ConfirmBtnPressed();
    Frames(6);
    EXPECT_FALSE(W().timerUI->ActiveSelf());
}

TEST_F(MessageWindowTest, AFailedSaveIsToldInTheMessageWindowOnce) {
    // The save state is static, so a failure reported earlier could otherwise count as already
    // told.
    SaveHealth::Reset();
    SaveFailureMessages::Install();
    plat::Localization game; // the game's own terms, in both languages
    ASSERT_TRUE(game.LoadFolder(std::string(GHOSTLINE_SOURCE_DIR) + "/content/localization").Ok());
    struct Case {
        int errorNumber;
        const char* key;
    } cases[] = {
        {ENOSPC, "SaveFailedDiskFull"}, {EACCES, "SaveFailedNoAccess"}, {EIO, "SaveFailedOther"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string term = std::string("WarningAndErrors/") + c.key;
        for (const char* language : {"en", "zh-TW"}) {
            game.SetCurrentLanguage(language);
            // A term that comes back as its own key has no text in that language.
            EXPECT_NE(game.Translate(term), term) << language;
        }
        SaveHealth::ReportSync(false, c.errorNumber);
        // The report opens the window directly, before any frame has run. The expected text
        // depends on the error number, so ENOSPC gives the message for a full disk.
        EXPECT_EQ(W().ShownText(), plat::Localization::Shared().Translate(term));
        Frames(5);
        W().ConfirmBtnPressed();
        Frames(6);
        SaveHealth::ReportSync(false, c.errorNumber); // the next try is not told again
        EXPECT_FALSE(W().IsShowing());
        // A successful sync ends the run of failures. Without it the next case would pass for a
        // repeat and open no window.
        SaveHealth::ReportSync(true, 0);
    }
    // The handler is static as well and would otherwise remain after this test's windows are gone.
    SaveHealth::SetFailureHandler({});
    SaveHealth::Reset();
}

TEST_F(MessageWindowTest, ErrorMessagesByKindAndNothingForAnUnknownKind) {
    UIUtility::ShowErrorMessage(UIUtility::ErrorType::NetworkError, "timeout", nullptr);
    // The detail "timeout" is not part of the text shown, unlike the cause given with a GPS error.
    EXPECT_EQ(W().ShownText(),
              plat::Localization::Shared().Translate("WarningAndErrors/NetworkErrorMsg"));
    Frames(5);
    W().ConfirmBtnPressed();
    Frames(6); // an empty callback runs: nothing to see, and no crash
    EXPECT_FALSE(W().IsShowing());
    bool called = false;
    // The value 7 stands for a kind without a message. No window opens, so there is nothing to
    // confirm and the callback never runs, even after some frames.
    UIUtility::ShowErrorMessage(static_cast<UIUtility::ErrorType>(7), "", [&] { called = true; });
    EXPECT_FALSE(W().IsShowing());
    Frames(6);
    EXPECT_FALSE(called);
}

TEST_F(MessageWindowTest, TheGpsWindowShowsItsErrorTextOnceWhileOpen) {
    const std::string gps = plat::Localization::Shared().Translate("WarningAndErrors/GPSErrorMsg");
    int first = 0, second = 0;
    UIUtility::ShowErrorMessage(UIUtility::ErrorType::GPSError, "位置查詢服務未被啟動",
                                [&] { ++first; });
    EXPECT_EQ(W().ShownText(), gps + "\n位置查詢服務未被啟動");
    // The same cause again while the window is open: the open window stays, with its callback.
    UIUtility::ShowErrorMessage(UIUtility::ErrorType::GPSError, "位置查詢服務未被啟動",
                                [&] { ++second; });
    Frames(5);
    W().ConfirmBtnPressed();
    Frames(6);
    // The repeated request is dropped along with its callback, and the first caller still gets its
    // answer.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // Another cause replaces it as any message does.
    UIUtility::ShowErrorMessage(UIUtility::ErrorType::GPSError, "位置服務初始化超時", nullptr);
    // No confirmation comes between these two calls: the different cause takes over the open
    // window at once.
    UIUtility::ShowErrorMessage(UIUtility::ErrorType::GPSError, "位置服務啟動失敗", nullptr);
    EXPECT_EQ(W().ShownText(), gps + "\n位置服務啟動失敗");
}

TEST(PaginationTest, IndicatorPositionAndPictureFollowThePageCount) {
    // The marks are centred, so each page short of maxNumPages moves the first mark right by half
    // the spacing, here 10. Two pages at index 1 give 20 * 1 + (5 - 2) * 10 = 50.
    struct Case {
        int pages, index;
        bool shown;
        // The pictures start at two pages, so the index is the page count less two: 0 for two
        // pages and 3 for five. A single page has none, shown as -1.
        int sprite;
        float x;
    } cases[] = {
        {3, 2, true, 1, 60},  // 20 * 2 + 0 + (5 - 3) * 10
        {5, 0, true, 3, 0},   // a full row starts at the first mark
        {2, 1, true, 0, 50},  // 20 + 30
        {1, 0, false, -1, 0}, // one page: no indicator
    };
    for (const Case& c : cases) {
        PaginationCtrler p;
        p.maxNumPages = 5;
        p.spacing = 20;
        p.initOffset = 0;
        // The limits are set before the count, and the count before the index, because the
        // indicator's position depends on all of them.
        p.SetNumPages(c.pages);
        p.SetPageIndex(c.index);
        EXPECT_EQ(p.bgEnabled, c.shown) << c.pages;
        EXPECT_EQ(p.indicatorOn, c.shown) << c.pages;
        EXPECT_EQ(p.bgSpriteIndex, c.sprite) << c.pages;
        EXPECT_FLOAT_EQ(p.indicatorX, c.x) << c.pages;
    }
    // Past the pictures: the count is taken, the picture stays.
    PaginationCtrler p;
    p.maxNumPages = 5;
    p.SetNumPages(3);
    // Six pages would need picture 4, beyond the one for the full row of five, so picture 1 from
    // the three pages remains.
    p.SetNumPages(6);
    EXPECT_EQ(p.curNumPages, 6);
    EXPECT_EQ(p.bgSpriteIndex, 1);
}

class ReplyMenuTest : public PhoneTest {
protected:
    CustomMenuPanel& Menu() { return *h.Ui().messagerMenu; }
    std::vector<plat::Response> Replies(std::initializer_list<const char*> texts) {
        std::vector<plat::Response> out;
        for (const char* t : texts) {
            plat::Response r;
            r.formattedText.text = t;
            out.push_back(r);
        }
        return out;
    }
};

TEST_F(ReplyMenuTest, TheSameMenuIsBuiltOnceWithOnePagePerReply) {
    plat::DialogueEntry line;
    line.id = 7;
    line.conversationId = 10;
    plat::Subtitle s;
    s.dialogueEntry = &line;
    auto replies = Replies({"好啊", "改天吧", "你是誰？"});
    Menu().ShowResponses(s, replies, 0);
    // The same entry of the same conversation is recognised, so the second call leaves the pages
    // alone and the build count at 1.
    Menu().ShowResponses(s, replies, 0);
    EXPECT_EQ(Menu().buildCount, 1);
    ASSERT_EQ(Menu().hScrollSnap->PageCount(), 3);
    EXPECT_EQ(Menu().paginationCtrler->curNumPages, 3);
    EXPECT_TRUE(Menu().paginationCtrler->indicatorOn);
    // A page is named after its reply's text, and the pages keep the order of the replies.
    EXPECT_EQ(Menu().hScrollSnap->Page(1)->Name(), "Response: 改天吧");

    // The same entry id in another conversation is another menu.
    plat::DialogueEntry other = line;
    other.conversationId = 11;
    s.dialogueEntry = &other;
    Menu().ShowResponses(s, Replies({"只有一個"}), 0);
    EXPECT_EQ(Menu().buildCount, 2);
    EXPECT_EQ(Menu().hScrollSnap->PageCount(), 1);
    EXPECT_FALSE(Menu().paginationCtrler->indicatorOn); // one reply: no indicator

    // Rebuilt after hiding; the buttons are reused, not made anew.
    Menu().HideResponses();
    // Hiding empties the scroll view, so the next call has to fill it again even for replies shown
    // before.
    EXPECT_EQ(Menu().hScrollSnap->PageCount(), 0);
    s.dialogueEntry = &line;
    Menu().ShowResponses(s, replies, 0);
    // One build for the first entry, one for the other conversation and one for the first entry's
    // return.
    EXPECT_EQ(Menu().buildCount, 3);
    EXPECT_EQ(Menu().hScrollSnap->PageCount(), 3);
}

TEST_F(ReplyMenuTest, LeavingWithTheMenuOpenHidesItFirst) {
    plat::DialogueEntry line;
    line.id = 3;
    line.conversationId = 10;
    plat::Subtitle s;
    s.dialogueEntry = &line;
    // The conversation page is shown by hand, since no chat is opened from the friend list here.
    view->messager.element->Show(true);
    Menu().ShowResponses(s, Replies({"一", "二"}), 0);
    Frames(5);
    ASSERT_TRUE(Menu().panelElem->IsVisible());
    // Leaving is a sequence: the call starts the menu's hide and returns with the page still
    // visible. The page follows within the next ten frames.
    Menu().ExitConversationView();
    EXPECT_TRUE(view->messager.element->IsVisible()); // the menu hides first
    Frames(10);
    EXPECT_FALSE(Menu().panelElem->IsVisible());
    EXPECT_FALSE(view->messager.element->IsVisible());
}
