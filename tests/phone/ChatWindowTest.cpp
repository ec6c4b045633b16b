/*
 * Drives the chat window through the same panels the dialogue uses and checks what ends up on
 * screen: bubble placement and height, paging, scrolling, seen triggers and links. Lines are built
 * by hand and shown through the player's or the other speaker's panel, or loaded from a stored
 * history. Layout, scrolling and trigger checks advance with frames, so the tests call Frames
 * before they read positions or counts. The sequencer, the Lua variables and the link opener are
 * shared beyond a single window.
 */
#include "PhoneFixture.h"

#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "phone/DialogUICtrler.h"
#include "phone/MessagerLayoutGroup.h"
#include "phone/UIUtility.h"
#include "platform/dialogue/sequencer/SequencerCommand.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

using namespace ghostline;
using ghostline::testing::PhoneTest;
using plat::ui::Node;
using plat::ui::Rect;

namespace {

// A subtitle as the panels receive it. The entry is linked by address and not copied here; the
// tests that pass one keep it alive in a local variable.
plat::Subtitle Line(const std::string& text, bool player,
                    const plat::DialogueEntry* entry = nullptr) {
    plat::Subtitle s;
    s.speaker.actorId = player ? 1 : 2;
    s.speaker.isPlayer = player;
    s.speaker.name = player ? "Player" : "Amy";
    s.formattedText.text = text;
    s.dialogueEntry = entry;
    return s;
}

// Counts "MsgSeen" messages reaching a sequence that waits for one.
struct SeenCommand : plat::SequencerCommand {
    // Static because the factory makes a new command for each sequence; the test sets it back to
    // zero before counting.
    static inline int seen = 0;
    void Start(const plat::SequencerParams&) override {
        ++seen;
        End();
    }
};

// Plays one Seen command held back until a MsgSeen message arrives. Each play counts at most one
// message, so a test has to call this again to notice another. "Seen" must be registered first.
void ListenForSeen() {
    DialogueSystem::Instance().Sequencer().Play("Seen()@Message(MsgSeen)", "seen test", {});
}

} // namespace

class ChatWindowTest : public PhoneTest {
protected:
    ChatWindowTest() {
        view->messager.element->Show(true); // the chat page on screen
        Frames(1);
    }
    DialogUICtrler& Window() { return *h.Ui().messager; }
    void Show(const plat::Subtitle& s) {
        (s.speaker.isPlayer ? h.Ui().messagerPCPanel : h.Ui().messagerNPCPanel)->ShowSubtitle(s);
    }
    Rect RectOf(const MessageBoxCtrler& b) { return b.selfRectTrans->WorldRect(); }
    Rect ContentRect() { return Window().messagesRootNode->WorldRect(); }
};

TEST_F(ChatWindowTest, PlayerBubblesSitRightOthersLeftWithTheSameInset) {
    Window().DespawnAll();
    Show(Line("你好，我是艾美。", false));
    Show(Line("你好！", true));
    Show(Line("今天放學後，可以陪我去圖書館一趟嗎？那裡好像有什麼東西在等我們。", false));
    Frames(2);
    auto bubbles = Window().Bubbles();
    ASSERT_EQ(bubbles.size(), 3u);
    Rect content = ContentRect();
    Rect others = RectOf(*bubbles[0]), mine = RectOf(*bubbles[1]), longer = RectOf(*bubbles[2]);
    float leftInset = others.x - content.x;
    float rightInset = content.XMax() - mine.XMax();
    EXPECT_GT(leftInset, 0);
    EXPECT_NEAR(leftInset, rightInset, 0.5f);
    EXPECT_NEAR(longer.x - content.x, leftInset, 0.5f);
    // The short reply has to lie wholly in the right half, so a bubble stretched across the list
    // would fail even with equal insets.
    EXPECT_GT(mine.x, content.Center().x); // a short reply hugs the right edge
    EXPECT_TRUE(bubbles[1]->selfRectTrans->CompareTag(LayoutConfig::RightAlignedTag));
    // Top to bottom in the order shown, without overlapping.
    EXPECT_GT(others.y, mine.YMax() - 0.5f);
    // y grows upwards and is the lower edge, so a bubble's y must not be below the top of the next
    // one. Half a unit is allowed for rounding.
    EXPECT_GT(mine.y, longer.YMax() - 0.5f);
    // A long line wraps inside the list instead of running past its edge.
    EXPECT_LE(longer.XMax(), content.XMax());
}

TEST_F(ChatWindowTest, BubbleHeightFollowsItsText) {
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"一行", "一行"},
        {"一行\n\n", "一行"},                                 // trailing line feeds go
        {"第一行\n第二行\n第三行", "第一行\n第二行\n第三行"}, // inner ones stay
    };
    std::vector<float> heights;
    for (const Case& c : cases) {
        Window().DespawnAll();
        Show(Line(c.text, false));
        Frames(2);
        const MessageBoxCtrler& b = *Window().Bubbles().front();
        EXPECT_EQ(b.text, c.shown);
        EXPECT_EQ(b.msgLabel->GetText(), c.shown);
        heights.push_back(RectOf(b).height);
    }
    EXPECT_FLOAT_EQ(heights[0], heights[1]);
    // Guards against lines that are drawn but not measured: if one line makes a bubble 40 high,
    // three lines must make it more than 72.
    EXPECT_GT(heights[2], heights[0] * 1.8f);

    // Set twice before the layout runs: the second text decides.
    Window().DespawnAll();
    Show(Line("一行", false));
    MessageBoxCtrler& b = const_cast<MessageBoxCtrler&>(*Window().Bubbles().front());
    // No frame has run since Show, so the one-line text was never laid out. The height must come
    // out as that of the three-line case above.
    b.SetMessage("第一行\n第二行\n第三行");
    b.SyncView();
    Frames(2);
    EXPECT_FLOAT_EQ(RectOf(b).height, heights[2]);
}

TEST_F(ChatWindowTest, OlderPageLandsAboveInTimeOrderUnderTheLoadOlderControl) {
    DialogDataManager& store = h.Store();
    std::vector<int32_t> history;
    // 45 ids give the store more than it shows at first, so an older page is left for
    // LoadOlderMessagerMsg to fetch.
    for (int i = 1; i <= 45; ++i)
        history.push_back(i);
    store.GetDialogHistory(30) = history;
    store.LoadMessagerDialog(30);
    Frames(2);
    store.LoadOlderMessagerMsg();
    Frames(2);
    Node& list = *Window().messagesRootNode;
    ASSERT_TRUE(Window().loadOlderHistoryBtn->ActiveSelf());
    // The active children top to bottom: the control, the bubbles oldest first, the marker.
    std::vector<Node*> shown;
    for (const auto& c : list.Children())
        if (c->ActiveSelf())
            shown.push_back(c.get());
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), Window().loadOlderHistoryBtn);
    EXPECT_EQ(shown.back(), Window().reachBottomHint);
    auto bubbles = Window().Bubbles();
    // Two more than the bubbles: the control and the marker. Any other active child of the list
    // would break the count.
    ASSERT_EQ(shown.size(), bubbles.size() + 2);
    // The number is parsed after the leading "d", so the test does not depend on the page size: if
    // the first bubble reads "d7", the next must read "d8".
    int first = std::stoi(bubbles.front()->text.substr(1));
    for (size_t i = 0; i < bubbles.size(); ++i) {
        EXPECT_EQ(bubbles[i]->selfRectTrans, shown[i + 1]);
        EXPECT_EQ(bubbles[i]->text, "d" + std::to_string(first + int(i)));
        if (i > 0) {
            // Older bubbles sit higher: the top of each one may not rise past the bottom of the
            // one before it.
            EXPECT_LT(RectOf(*bubbles[i]).YMax(), RectOf(*bubbles[i - 1]).y + 0.5f);
        }
    }
    EXPECT_GT(Window().loadOlderHistoryBtn->WorldRect().y, RectOf(*bubbles.front()).YMax() - 0.5f);
}

TEST_F(ChatWindowTest, ABurstOfLinesScrollsOnceToTheBottom) {
    Window().DespawnAll();
    for (int i = 0; i < 30; ++i)
        Show(Line("第 " + std::to_string(i) + " 則", i % 3 == 0));
    // Position 1 is the top of the list and 0 the bottom, so the scroll has the full way to go.
    Window().msgListScrollRect->SetVerticalNormalizedPosition(1);
    int before = Window().scrollsDone;
    Window().DoScroll();
    Frames(1);
    Window().DoScroll();
    Window().DoScroll();
    Frames(2);
    // Three frames have passed since the first request and two since the last.
    EXPECT_EQ(Window().scrollsDone, before); // still waiting its five frames
    Frames(4);
    // Three requests, one scroll: those made while one is waiting join it.
    EXPECT_EQ(Window().scrollsDone, before + 1);
    EXPECT_NEAR(Window().msgListScrollRect->VerticalNormalizedPosition(), 0, 1e-3);
    // The newest bubble is in view at the bottom.
    Rect view = Window().msgListScrollRect->ViewBounds();
    EXPECT_TRUE(view.Overlaps(RectOf(*Window().Bubbles().back())));
    // Once a scroll is done, a new request must start a wait of its own.
    Window().DoScroll();
    Frames(6);
    EXPECT_EQ(Window().scrollsDone, before + 2);
}

TEST_F(ChatWindowTest, SeenTriggerFiresOnceAboveItsPositionAndOnlyWhileChecking) {
    DialogueSystem::Instance().Sequencer().RegisterCommand(
        "Seen", [] { return std::make_unique<SeenCommand>(); });
    SeenCommand::seen = 0;
    plat::DialogueEntry marked;
    marked.id = 900;
    marked.conversationId = 10;
    marked.actorId = 2;
    marked.fields = {{"TriggerPos", "0.5"}};
    // Same conversation and actor as the marked entry, so the trigger position alone makes the
    // difference.
    plat::DialogueEntry unmarked = marked;
    unmarked.fields = {{"TriggerPos", "0"}};

    Window().DespawnAll();
    Show(Line("沒有標記", false, &unmarked));
    // One unmarked line and twelve fillers come before the marked line, which puts it at index 13,
    // the bubble checked near the end.
    for (int i = 0; i < 12; ++i)
        Show(Line("填充 " + std::to_string(i), false));
    Show(Line("看到我了嗎？", false, &marked)); // below the view while at the top
    // Enough lines after the marked one to lift it above the middle once the list is scrolled to
    // the bottom.
    for (int i = 0; i < 14; ++i)
        Show(Line("之後 " + std::to_string(i), true));
    auto& scroll = *Window().msgListScrollRect;
    scroll.SetVerticalNormalizedPosition(1);
    // The sequence has to be waiting before the check starts, or a message sent early would go
    // uncounted.
    ListenForSeen();
    Window().StartCheckingMsgBoxTriggerPos();
    Frames(25);
    EXPECT_EQ(SeenCommand::seen, 0); // the marked one is below the middle; unmarked never

    Window().needToCheckTriggerPos = false; // the check off: nothing, even in full view
    scroll.SetVerticalNormalizedPosition(0);
    Frames(25);
    EXPECT_EQ(SeenCommand::seen, 0);

    // The marked bubble has not fired yet, so it is still armed when checking resumes with the
    // list at the bottom.
    Window().StartCheckingMsgBoxTriggerPos();
    Frames(15);
    EXPECT_EQ(SeenCommand::seen, 1);
    // The first sequence ended with its message. Without a new listener a second firing would pass
    // unnoticed and the count would prove nothing.
    ListenForSeen();
    Frames(25);
    EXPECT_EQ(SeenCommand::seen, 1); // once per bubble
    EXPECT_FALSE(Window().Bubbles()[13]->checkPosTrigger);

    // Opening another conversation turns the check off again.
    Window().DespawnAll();
    EXPECT_FALSE(Window().needToCheckTriggerPos);
}

TEST_F(ChatWindowTest, AnItemFillingTheViewSitsAtHalfHeight) {
    auto& scroll = *Window().msgListScrollRect;
    Rect view = UIUtility::GetViewBounds(scroll);
    // The view node serves as the item too, so both rectangles coincide and the position must be
    // exactly the middle.
    Rect item = UIUtility::GetBounds4Item(scroll, scroll.ViewNode());
    EXPECT_FLOAT_EQ(UIUtility::GetVerticalPosInViewPort(view, item), 0.5f);
}

TEST_F(ChatWindowTest, LinksOpenTheFirstAndEncodedLinesAreGarbled) {
    std::vector<std::string> opened;
    // The opener is static and the replacement captures a local vector by reference, so the saved
    // one must be put back before the test returns.
    auto saved = MessageBoxCtrler::urlOpener;
    MessageBoxCtrler::urlOpener = [&](const std::string& u) {
        opened.push_back(u);
        return true;
    };
    Window().DespawnAll();
    Show(Line("看 https://zav.example.com/a?b=1 或 http://second.org", false));
    Show(Line("沒有連結", false));
    auto bubbles = Window().Bubbles();
    EXPECT_EQ(bubbles[0]->msgURL, "https://zav.example.com/a?b=1");
    EXPECT_TRUE(bubbles[0]->actionBtn->Interactable());
    EXPECT_FALSE(bubbles[1]->actionBtn->Interactable());
    bubbles[0]->actionBtn->Press();
    // Pressing the button of a line without a link must not reach the opener, so the list below
    // holds one address.
    bubbles[1]->actionBtn->Press();
    EXPECT_EQ(opened, std::vector<std::string>{"https://zav.example.com/a?b=1"});

    // Encoded while the flag variable is true: garbled and not clickable.
    DialogueSystem::Instance().Lua().SetVariable("eyeOpen", true);
    plat::DialogueEntry entry;
    entry.id = 901;
    entry.conversationId = 10;
    entry.actorId = 2;
    entry.fields = {{"EncodeFlag", "eyeOpen"}};
    Show(Line("AB http://x.org", false, &entry));
    const MessageBoxCtrler& garbled = *Window().Bubbles().back();
    // Compared with GarbleText itself; the test below pins down what that function returns.
    EXPECT_EQ(garbled.text, GarbleText("AB http://x.org"));
    EXPECT_TRUE(garbled.msgURL.empty());
    MessageBoxCtrler::urlOpener = saved;
}

// Bytes pair up with the low one first: "AB" is 0x41 0x42 and becomes U+4241. The three bytes E4
// BD A0 give U+BDE4, and the A0 left over turns into U+FFFD, the replacement character.
TEST(GarbleTextTest, BytesReadAsLittleEndianUnits) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"AB", "\u4241"},
        {"ABC", "\u4241\uFFFD"},          // the odd last byte
        {"\xE4\xBD\xA0", "\uBDE4\uFFFD"}, // 你 in UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(GarbleText(c.in), c.out) << c.in;
}
