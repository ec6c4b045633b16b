// Shows a subtitle file on two text lines that cross-fade: each new block fades in on one line
// while the old one fades out on the other. Begin is the display routine; the subtitle file
// manager starts and stops it.
#pragma once

#include "media/SRTParser.h"
#include "media/TextAsset.h"
#include "platform/engine/Component.h"
#include "platform/ui/Tween.h"

#include <optional>

namespace plat::ui {
class Text;
}

namespace ghostline {

class SubtitleDisplayer : public plat::Component {
public:
    // The file to show next (set by the manager).
    const TextAsset* Subtitle = nullptr;
    plat::ui::Text* Text = nullptr;
    plat::ui::Text* Text2 = nullptr;
    // Seconds of one fade.
    float FadeTime = 0.3f;

    // The display routine: two fades of the empty lines, then a block per change of the
    // display clock until the file is done.
    plat::Routine Begin();

    // Fades of a line's alpha to 1 (in) or 0 (out), from its present value.
    plat::Routine FadeIn(plat::ui::Text* line);
    plat::Routine FadeOut(plat::ui::Text* line);

    // The block on show (none before the first and after the last).
    const SubtitleBlock* Shown() const { return shown.get(); }
    // The line that shows the current block.
    plat::ui::Text* CurrentLine() const { return current; }

private:
    plat::Routine Fade(plat::ui::Text* line, float to, plat::ui::Ease ease);

    SubtitleBlockPtr shown;
    plat::ui::Text* current = nullptr;
};

} // namespace ghostline
