/*
 * Shows a grid of picture buttons and answers one waiting request with the path that was picked,
 * or with "". Build lays the page out once; Open stores the callback, gathers the paths and lets
 * Fill rebuild the cells. Pick and Cancel both end in Close, which hides the page and calls the
 * callback. An item's index links its path, its node and its click handler, so Fill replaces nodes
 * and handlers whenever the list changes.
 */
#include "phone/native/GalleryPageCtrler.h"

#include "phone/native/NativeTerms.h"
#include "phone/native/PictureFiles.h"
#include "phone/theme/Theme.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <algorithm>
#include <cmath>

namespace ghostline {

using namespace plat::ui;

namespace {
constexpr int kColumns = 3;
constexpr float kGap = 8;
} // namespace

void GalleryPageCtrler::Build(Node& parent) {
    parts = native::Page(parent, "Gallery", NativeTerms::GalleryTitle, theme::kPageBackground);
    parts.cancel->onClick.AddListener([this] { Cancel(); });

    Node& view = parts.body->CreateChild("Viewport");
    view.StretchToParent();
    view.AddWidget<Image>(plat::Colour::Clear());
    view.AddWidget<RectMask>();
    scroll = &view.AddWidget<ScrollRect>();
    scroll->horizontal = false;
    Node& content = view.CreateChild("Grid");
    // The grid hangs from the viewport's top edge at full width and grows downwards, so Fill only
    // has to set its height.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    scroll->content = &content;
    grid = &content;

    emptyLabel = &native::Label(*parts.body, "Empty", NativeTerms::GalleryEmpty, theme::kBodyFont,
                                theme::kSubtleInk);
    emptyLabel->GetNode().SetActive(false);
}

bool GalleryPageCtrler::IsOpen() const {
    return parts.page && parts.page->ActiveSelf();
}

Node* GalleryPageCtrler::ItemNode(size_t index) const {
    return index < itemNodes.size() ? itemNodes[index] : nullptr;
}

void GalleryPageCtrler::Open(const std::string& mimeType, PathAnswer answer) {
    // The waiting request is answered before the new callback is stored, as the assignment would
    // otherwise drop it unanswered.
    if (pending) {
        PathAnswer earlier = std::move(pending);
        earlier("");
    }
    pending = std::move(answer);
    items.clear();
    // This is a prefix test: "image/png" passes, "video/mp4" does not, and an empty type counts as
    // pictures.
    if (mimeType.rfind("image/", 0) == 0 || mimeType.empty()) {
        // The limit is shared by the folders in their order: with 60 allowed, 45 pictures in the
        // first leave room for 15 from the second.
        for (const std::string& folder : folders)
            for (std::string& path : PictureFiles::InFolder(folder))
                if (items.size() < maxItems)
                    items.push_back(std::move(path));
    } else {
        plat::Log::Warning("GalleryPageCtrler: the gallery holds pictures only, not " + mimeType);
    }
    Fill();
    if (parts.page) {
        parts.page->SetActive(true);
        parts.page->SetAsLastSibling();
        parts.backKey.Take(parts.cancel);
    }
}

void GalleryPageCtrler::Fill() {
    if (!grid)
        return;
    while (grid->ChildCount() > 0)
        grid->Child(grid->ChildCount() - 1)->Detach();
    itemNodes.clear();
    const float cell = thumbnailSize + kGap;
    for (size_t i = 0; i < items.size(); ++i) {
        Node& n = grid->CreateChild("Item" + std::to_string(i));
        int col = int(i % kColumns), row = int(i / kColumns);
        n.SetAnchors({0.5f, 1}, {0.5f, 1});
        n.SetPivot({0.5f, 1});
        n.SetSizeDelta({thumbnailSize, thumbnailSize});
        // With 224 wide thumbnails a cell is 232, so the columns sit at x -232, 0 and 232; item 4
        // (column 1, row 1) lands at (0, -240).
        n.SetAnchoredPosition({(col - (kColumns - 1) / 2.0f) * cell, -kGap - row * cell});
        Image& frame = n.AddWidget<Image>(theme::kDivider);
        UIButton& b = n.AddWidget<UIButton>();
        b.targetGraphic = &frame;
        b.onClick.AddListener([this, i] { Pick(i); });
        // The thumbnail keeps the picture's shape inside its square.
        if (std::shared_ptr<Texture> thumb = Thumbnail(items[i])) {
            Node& pic = n.CreateChild("Picture");
            pic.StretchToParent();
            Image& img = pic.AddWidget<Image>();
            img.SetSprite(Sprite{std::move(thumb)});
            img.preserveAspect = true;
            // The picture lies over the frame, so it must not catch the tap meant for the button.
            img.raycastTarget = false;
        }
        itemNodes.push_back(&n);
    }
    // Rounds up to whole rows: 7 items need 3 rows, a height of 8 + 3 * 232 = 704.
    int rows = int((items.size() + kColumns - 1) / kColumns);
    grid->SetSizeDelta({0, kGap + rows * cell});
    if (scroll)
        scroll->SetVerticalNormalizedPosition(1);
    if (emptyLabel)
        emptyLabel->GetNode().SetActive(items.empty());
}

std::shared_ptr<Texture> GalleryPageCtrler::Thumbnail(const std::string& path) {
    std::error_code ec;
    // With an error code a failed query returns a fixed minimum time instead of throwing.
    auto written = std::filesystem::last_write_time(path, ec);
    auto it = thumbnails.find(path);
    if (it != thumbnails.end() && it->second.written == written)
        return it->second.texture;
    std::shared_ptr<Texture> texture;
    if (std::optional<plat::Image> thumb = PictureFiles::Load(path, int(thumbnailSize)))
        texture = Texture::Make(std::move(*thumb));
    // A failed load is stored too, as a null texture, so an unreadable file is not tried again
    // until its time changes.
    thumbnails[path] = {written, texture};
    return texture;
}

void GalleryPageCtrler::Pick(size_t index) {
    if (index >= items.size())
        return;
    Close(items[index]);
}

void GalleryPageCtrler::Cancel() {
    Close("");
}

void GalleryPageCtrler::Close(const std::string& path) {
    if (parts.page)
        parts.page->SetActive(false);
    parts.backKey.Release();
    // The callback leaves `pending` before it runs, so a Close made from inside it finds nothing
    // left to answer.
    PathAnswer answer = std::move(pending);
    pending = nullptr;
    if (answer)
        answer(path);
}

} // namespace ghostline
