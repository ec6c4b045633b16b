// The developer scene's two small tests: pasting a picture onto another as a found face is
// pasted onto the portrait template, and a subtitle file shown by its displayer.
#pragma once

#include "platform/engine/Component.h"
#include "platform/image/Image.h"

#include <optional>

namespace plat::ui {
class RawImage;
}

namespace ghostline {

class ApplyPatchTest : public plat::Component {
public:
    // The rectangle a face goes into on the portrait template.
    static constexpr int PatchX = 0, PatchY = 196, PatchWidth = 460, PatchHeight = 316;

    plat::Image baseTex;
    plat::Image patch;
    plat::ui::RawImage* rawImg = nullptr;
    std::optional<plat::Image> targetTex;

    // Pastes `patch` onto `baseTex` in the rectangle and shows the result.
    void ApplyPatch();
};

// Once before its first frame, starts the display routine of the scene's first subtitle
// displayer with the file it holds.
class Example : public plat::Component {
protected:
    void Start() override;
};

} // namespace ghostline
