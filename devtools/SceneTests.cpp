/*
 * Two components for trying picture pasting and subtitle display by hand, each logging why when it
 * cannot run.
 */
#include "devtools/SceneTests.h"

#include "media/SubtitleDisplayer.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"
#include "services/ImageUtility.h"

namespace ghostline {

void ApplyPatchTest::ApplyPatch() {
    if (baseTex.Empty() || patch.Empty()) {
        plat::Log::Error("ApplyPatchTest: no base picture or no patch");
        return;
    }
    // The base is the template whose window shows the pasted picture, as with the portrait.
    plat::Image pasted = patch;
    // The rectangle covers x from 0 to 460 and y from 196 to 512 of the base.
    targetTex = ImageUtility::ApplyPatch(pasted, baseTex,
                                         PatchRect{PatchX, PatchY, PatchWidth, PatchHeight});
    if (rawImg)
        rawImg->texture = plat::ui::Texture::Make(*targetTex);
}

void Example::Start() {
    // Each path returns, so only the first displayer counts: if it holds no file, later ones are
    // not tried.
    for (SubtitleDisplayer* displayer : GetEngine().FindObjectsOfType<SubtitleDisplayer>()) {
        if (!displayer->Subtitle) {
            plat::Log::Warning("Example: the subtitle displayer holds no file");
            return;
        }
        displayer->StartRoutine(displayer->Begin());
        return;
    }
    plat::Log::Warning("Example: no subtitle displayer in the scene");
}

} // namespace ghostline
