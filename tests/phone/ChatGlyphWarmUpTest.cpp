/*
 * Checks that the canvas hands the characters of unopened chats to the renderer ahead of time. A
 * pass of the story fills the histories, the test gathers their characters itself, then draws
 * frames until the canvas has no warm-up glyphs pending. A recording renderer notes what it was
 * given, and each gathered character must be among them.
 */
#include "PhoneFixture.h"

#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/text/Utf8.h"

#include <set>

namespace ghostline::testing {

namespace {

// Records the characters it is asked to make ready, as the GL renderer rasterises them.
class PreparingRenderer : public plat::HeadlessRenderer {
public:
    PreparingRenderer() : HeadlessRenderer(plat::Vec2{405, 720}) {}
    bool PreparesText() const override { return true; }
    void PrepareText(const plat::TextLayout& layout) override {
        for (const plat::LaidGlyph& g : layout.glyphs)
            prepared.insert(g.codepoint);
    }
    std::set<char32_t> prepared;
};

} // namespace

TEST_F(PhoneTest, TheCharactersOfEveryChatsLinesAreMadeReadyBeforeTheChatIsOpened) {
    h.Pass();
    plat::ConversationDatabase& db = DialogueSystem::Instance().Database();
    // What the chats hold; none of them is open.
    std::set<char32_t> inHistories;
    for (const plat::Conversation& c : db.Conversations()) {
        if (DialogSysUtility::IsPostDialog(c.id))
            continue;
        // History ids without an entry in the conversation are passed over, as are spaces and
        // control characters. The text is taken in the current language, with the database's
        // default language as fallback.
        for (int32_t id : h.Store().GetDialogHistory(c.id))
            if (const plat::DialogueEntry* e = c.FindEntry(id))
                for (const plat::DecodedChar& ch :
                     plat::DecodeUtf8(e->text.Get(DialogueSystem::Instance().Runner().Language(),
                                                  db.Settings().defaultLanguage)))
                    if (ch.codepoint > U' ')
                        inHistories.insert(ch.codepoint);
    }
    ASSERT_FALSE(inHistories.empty()) << "the story delivered nothing to warm up";
    EXPECT_GT(canvas->PendingWarmUpGlyphs(), 0u);
    PreparingRenderer r;
    // The limit of 200 frames ends the loop if the canvas stops making progress; the check below
    // then fails instead of the test hanging.
    for (int frame = 0; frame < 200 && canvas->PendingWarmUpGlyphs() > 0; ++frame) {
        r.BeginFrame(plat::Colour{});
        canvas->Draw(r);
        r.EndFrame();
    }
    EXPECT_EQ(canvas->PendingWarmUpGlyphs(), 0u);
    for (char32_t c : inHistories)
        EXPECT_TRUE(r.prepared.count(c)) << "U+" << std::hex << uint32_t(c) << " not made ready";
    // A pass that brings nothing new hands in nothing.
    h.Pass();
    EXPECT_EQ(canvas->PendingWarmUpGlyphs(), 0u);
}

} // namespace ghostline::testing
