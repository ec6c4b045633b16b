/*
 * Sets a UI node's width, height or both to a fraction of a reference node's size delta. This
 * happens once, at the first tick or at an earlier direct call to Apply, so later changes of the
 * reference are not followed by ticking.
 */
#include "school/ScaleProportionaly.h"

#include "platform/core/Log.h"
#include "platform/ui/Node.h"

namespace ghostline {

// The applied flag is not copied, so a clone sizes itself at its own first tick.
std::unique_ptr<plat::ui::Widget> ScaleProportionaly::Clone() const {
    auto copy = std::make_unique<ScaleProportionaly>();
    copy->rectTrans = rectTrans;
    copy->refCanvasTrans = refCanvasTrans;
    copy->scaleWidth = scaleWidth;
    copy->widthFactor = widthFactor;
    copy->scaleHeight = scaleHeight;
    copy->heightFactor = heightFactor;
    return copy;
}

void ScaleProportionaly::RemapRefs(const plat::ui::CloneMap& map) {
    // References to nodes outside the cloned set are not in the map and keep pointing at the same
    // node.
    if (auto it = map.find(rectTrans); it != map.end())
        rectTrans = it->second;
    if (auto it = map.find(refCanvasTrans); it != map.end())
        refCanvasTrans = it->second;
}

void ScaleProportionaly::Tick(float) {
    if (!applied)
        Apply();
}

void ScaleProportionaly::Apply() {
    // Set before the reference check, so a missing reference is not warned about on every tick.
    applied = true;
    plat::ui::Node& target = rectTrans ? *rectTrans : GetNode();
    if (!refCanvasTrans) {
        if (scaleWidth || scaleHeight)
            plat::Log::Warning("ScaleProportionaly: no reference element for " + target.Name());
        return;
    }
    // Sizes beyond the anchors: on a stretched element this is what the factor replaces.
    plat::ui::Vec2 size = target.SizeDelta();
    plat::ui::Vec2 ref = refCanvasTrans->SizeDelta();
    // A reference 400 wide with a factor of 0.1 gives a width of 40.
    if (scaleWidth)
        size.x = ref.x * widthFactor;
    if (scaleHeight)
        size.y = ref.y * heightFactor;
    target.SetSizeDelta(size);
}

} // namespace ghostline
