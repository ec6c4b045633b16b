/*
 * Shows a picture in a bubble and opens it full size on request. ImageContainer hands its image's
 * sprite to the scene's FullImageViewer, if there is one; the viewer shows its panel, takes the
 * back key and then puts the sprite in. Closing runs the other way: the close button hides the
 * panel, and the end of that hiding clears the picture.
 */
#include "phone/ImageContainer.h"

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/UIAnimation.h"
#include "story/FunctionsManager.h"

namespace ghostline {

using namespace plat::ui;
using plat::Colour;

void ImageContainer::SetImage(const Sprite& sprite) {
    if (!img)
        return;
    img->SetSprite(sprite);
    img->preserveAspect = true;
}

void ImageContainer::SetImage(const std::shared_ptr<Texture>& texture) {
    SetImage(Sprite{texture});
}

void ImageContainer::SetVisibility(bool visible) {
    if (img)
        img->GetNode().SetActive(visible);
}

void ImageContainer::ViewImageInFullSize() {
    if (!img)
        return;
    if (FullImageViewer* viewer = FullImageViewer::GetInstanceDirectly())
        viewer->ViewImage(img->sprite);
}

void FullImageViewer::BuildView(Node& parent) {
    Node& panel = parent.CreateChild("Full Image Viewer");
    panel.StretchToParent();
    panel.AddWidget<CanvasGroup>();
    Image& backdrop = panel.AddWidget<Image>(Colour(0, 0, 0, 0.92f));
    selfElem = &panel.AddWidget<UIElement>("Windows", "FullImageViewer");
    // The picture is cleared only once the hiding has finished, so it stays in place while the
    // panel goes away.
    selfElem->onHideFinished.AddListener([this] { AfterViewerClose(); });
    auto& close = panel.AddWidget<Button>();
    closeBtn = &close;
    close.targetGraphic = &backdrop;
    close.onClick.AddListener([this] { selfElem->Hide(); });
    Node& picture = panel.CreateChild("Picture");
    picture.StretchToParent(20, 20, 80, 80);
    uiImg = &picture.AddWidget<Image>();
    // The picture must not take taps, or those on it would not reach the close button on the
    // panel.
    uiImg->raycastTarget = false;
    uiImg->SetEnabled(false);
    selfElem->Hide(true);
}

void FullImageViewer::ViewImage(const Sprite& sprite) {
    if (selfElem)
        selfElem->Show();
    if (FunctionsManager* story = FunctionsManager::GetInstanceDirectly(); story && closeBtn) {
        story->ClearBackBtn(); // the viewer lies over the page that held the key
        story->RegisterBackBtn(closeBtn);
    }
    if (uiImg) {
        uiImg->SetSprite(sprite);
        uiImg->SetEnabled(true);
        uiImg->preserveAspect = true;
    }
}

void FullImageViewer::AfterViewerClose() {
    if (uiImg) {
        uiImg->SetEnabled(false);
        // The empty sprite replaces the last picture, so a closed viewer does not hold on to its
        // texture.
        uiImg->SetSprite({});
    }
}

} // namespace ghostline
