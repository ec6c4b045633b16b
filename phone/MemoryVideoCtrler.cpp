/*
 * Drives one cover copied from the template. Once a copy is in the tree, BindView finds its parts,
 * the setters fill them, and SetLock decides whether a tap reaches OnCoverClicked.
 */
#include "phone/MemoryVideoCtrler.h"

#include "phone/VideoPlayerUICtrler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "story/FunctionsManager.h"

namespace ghostline {

std::unique_ptr<plat::ui::Widget> MemoryVideoCtrler::Clone() const {
    // Only the URL is copied. The part pointers stay null because they would point into the
    // template's nodes, so BindView must run on every copy.
    auto copy = std::make_unique<MemoryVideoCtrler>();
    copy->videoUrl = videoUrl;
    return copy;
}

void MemoryVideoCtrler::BindView() {
    plat::ui::Node& node = GetNode();
    btn = node.GetWidget<plat::ui::Button>();
    if (plat::ui::Node* cover = node.Find("Cover"))
        videoCover = cover->GetWidget<plat::ui::Image>();
    lockUI = node.Find("Lock");
    if (plat::ui::Node* text = node.Find("Label"))
        label = text->GetWidget<plat::ui::Text>();
}

void MemoryVideoCtrler::SetVideoCover(std::shared_ptr<plat::ui::Texture> picture) {
    if (!videoCover)
        return;
    videoCover->preserveAspect = true;
    videoCover->SetSprite(plat::ui::Sprite{std::move(picture)});
}

void MemoryVideoCtrler::SetLabel(const std::string& text) {
    if (label)
        label->SetText(text);
}

void MemoryVideoCtrler::SetLock(bool on) {
    locked = on;
    if (lockUI)
        lockUI->SetActive(on);
    if (!btn)
        return;
    // Cleared on every call, because RefreshUI may unlock an already unlocked cover and a second
    // handler would start the video twice.
    btn->onClick.RemoveAllListeners();
    if (!on)
        btn->onClick.AddListener([this] { OnCoverClicked(); });
}

void MemoryVideoCtrler::OnCoverClicked() {
    // The URL is read at the tap, so SetUrl also works after SetLock.
    FunctionsManager::Instance().PlayFullPageVideo(videoUrl, 0, nullptr, false,
                                                   int(VideoOrientation::Landscape));
}

void MemoryVideoCtrler::Reset() {
    videoUrl.clear();
    SetLock(true);
}

} // namespace ghostline
