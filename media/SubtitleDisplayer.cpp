/*
 * Runs the subtitles as one coroutine that asks the parser, with the seconds since its own start,
 * which block is due, and turns each change of block into a cross-fade. The two lines swap roles
 * at every change: the old one fades in a separate routine while Begin waits for the new one. A
 * null block ends the loop, fades both lines out and switches them off.
 */
#include "media/SubtitleDisplayer.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

#include <utility>

namespace ghostline {

namespace {

void SetAlpha(plat::ui::Text* line, float alpha) {
    plat::Colour c = line->GetColor();
    c.a = alpha;
    line->SetColor(c);
}

void SetLineActive(plat::ui::Text* line, bool on) {
    if (line)
        line->GetNode().SetActive(on);
}

} // namespace

plat::Routine SubtitleDisplayer::Fade(plat::ui::Text* line, float to, plat::ui::Ease ease) {
    if (!line)
        co_return;
    // Starting at the present alpha keeps a half-faded line from jumping before it moves on.
    const float from = line->GetColor().a;
    co_await plat::ui::Tweens::Run(plat::ui::Tweens::FloatTo(
        from, to, FadeTime, ease, [line](float a) { SetAlpha(line, a); }));
}

plat::Routine SubtitleDisplayer::FadeIn(plat::ui::Text* line) {
    return Fade(line, 1, plat::ui::Ease::InSine);
}

plat::Routine SubtitleDisplayer::FadeOut(plat::ui::Text* line) {
    return Fade(line, 0, plat::ui::Ease::OutSine);
}

plat::Routine SubtitleDisplayer::Begin() {
    if (!Text || !Text2)
        co_return;
    current = Text;
    plat::ui::Text* other = Text2;
    current->SetText("");
    other->SetText("");
    SetLineActive(current, true);
    SetLineActive(other, true);
    // Both lines are empty: nothing shows, but the display clock starts after these.
    co_await FadeOut(current);
    co_await FadeOut(other);

    std::optional<SRTParser> parser = SRTParser::FromAsset(Subtitle);
    if (!parser)
        co_return;
    // Block times count from here, roughly 0.6 s after Begin with the default FadeTime.
    const double start = GetEngine().Time().time;
    shown.reset();
    while (true) {
        SubtitleBlockPtr block = parser->GetForTime(GetEngine().Time().time - start);
        if (!block) {
            StartRoutine(FadeOut(current));
            co_await FadeOut(other);
            SetLineActive(current, false);
            SetLineActive(other, false);
            shown.reset();
            co_return;
        }
        // Compares pointers, not texts, so two blocks with equal text still cross-fade. `shown`
        // starts empty, which makes the first block a change even when it is Blank.
        if (block == shown) {
            co_await plat::WaitFrames(1);
            continue;
        }
        shown = block;
        std::swap(current, other);
        current->SetText(block->Text());
        StartRoutine(FadeOut(other));
        // The old line gets a head start of a third of a fade: with 0.3 s, the new one starts
        // after 0.1 s, and the parser is next asked after about 0.4 s.
        co_await plat::WaitForSeconds(FadeTime / 3);
        co_await FadeIn(current);
        co_await plat::WaitFrames(1);
    }
}

} // namespace ghostline
