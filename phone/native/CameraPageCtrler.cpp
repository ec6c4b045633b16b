/*
 * Runs the page that shows a camera preview and answers one request at a time with the path of a
 * saved picture. Build makes the widgets and subscribes to the feed on the same object, and Open
 * stores the answer in pending and starts the feed. Frames then reach OnFrame, while a failure
 * reaches ShowNoCamera, which swaps the shutter for the gallery. A request ends through Close, or
 * leaves through OpenGallery with its answer still unanswered. Both stop the feed, hide the page
 * and release the back key.
 */
#include "phone/native/CameraPageCtrler.h"

#include "phone/LocalizedText.h"
#include "phone/native/GalleryPageCtrler.h"
#include "phone/native/NativeTerms.h"
#include "phone/native/PictureFiles.h"
#include "phone/theme/Theme.h"
#include "platform/camera/CameraFeed.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/time/Clock.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/Texture.h"
#include "platform/ui/UIAnimation.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace ghostline {

using namespace plat::ui;

void CameraPageCtrler::Build(Node& parent) {
    parts = native::Page(parent, "Camera", NativeTerms::CameraTitle, plat::Colour::Black());
    parts.cancel->onClick.AddListener([this] { Cancel(); });

    Node& area = parts.body->CreateChild("Preview Area");
    // The 220 kept free here is the height of the Controls bar below, so the two numbers must
    // change together.
    area.StretchToParent(0, 0, 0, 220);
    previewArea = &area;
    Node& pic = area.CreateChild("Preview");
    pic.StretchToParent();
    preview = &pic.AddWidget<RawImage>();
    preview->raycastTarget = false;
    pic.SetActive(false);

    statusLabel = &native::Label(area, "Status", NativeTerms::CameraStartingMsg, theme::kBodyFont,
                                 theme::kHeaderText);
    statusLabel->GetNode().StretchToParent(60, 60, 0, 0);

    // The shutter: a white disc in a ring, centred under the preview.
    Node& bar = parts.body->CreateChild("Controls");
    bar.SetAnchors({0, 0}, {1, 0});
    bar.SetPivot({0.5f, 0});
    bar.SetSizeDelta({0, 220});
    bar.SetAnchoredPosition({0, 0});
    Node& shutter = bar.CreateChild("Shutter");
    shutter.Place({0.5f, 0.5f}, {0, 0}, {150, 150});
    Image& ring = shutter.AddWidget<Image>();
    ring.SetSprite(Sprite{theme::DiscTexture(plat::Colour::White(), 128)});
    shutterButton = &shutter.AddWidget<UIButton>();
    shutterButton->targetGraphic = &ring;
    shutterButton->onClick.AddListener([this] { Shutter(); });
    // The discs are stacked to look like a ring: white 150, black 118, white 104, which leaves a
    // white rim 16 wide and a black gap of 7. The upper two ignore raycasts so that touches land
    // on the button's own disc.
    Node& inner = shutter.CreateChild("Inner");
    inner.Place({0.5f, 0.5f}, {0, 0}, {118, 118});
    Image& innerDisc = inner.AddWidget<Image>();
    innerDisc.SetSprite(Sprite{theme::DiscTexture(plat::Colour::Black(), 128)});
    innerDisc.raycastTarget = false;
    Node& core = inner.CreateChild("Core");
    core.Place({0.5f, 0.5f}, {0, 0}, {104, 104});
    Image& coreDisc = core.AddWidget<Image>();
    coreDisc.SetSprite(Sprite{theme::DiscTexture(plat::Colour::White(), 128)});
    coreDisc.raycastTarget = false;

    // It sits in the same spot as the shutter, so the two must not be active together.
    galleryButton = &native::TextButton(bar, "Gallery", NativeTerms::OpenGalleryBtnLabel,
                                        theme::kAccent, plat::Colour::White());
    galleryButton->GetNode().Place({0.5f, 0.5f}, {0, 0}, {420, 96});
    galleryButton->onClick.AddListener([this] { OpenGallery(); });
    galleryButton->GetNode().SetActive(false);

    feed = Owner().GetComponent<plat::CameraFeed>();
    if (!feed)
        feed = &Owner().AddComponent<plat::CameraFeed>();
    // Both handlers check IsOpen first, so an event that comes while the page is hidden changes
    // nothing.
    feed->frameArrived.Subscribe([this](const plat::Image& frame, uint64_t) { OnFrame(frame); });
    feed->failed.Subscribe([this](const std::string&) { ShowNoCamera(); });
}

bool CameraPageCtrler::IsOpen() const {
    return parts.page && parts.page->ActiveSelf();
}

// An earlier request is answered with "" before the new one is stored, so no caller is left
// waiting.
void CameraPageCtrler::Open(PathAnswer answer) {
    if (pending) {
        PathAnswer earlier = std::move(pending);
        earlier("");
    }
    pending = std::move(answer);
    // Reset so that the first frame of this opening replaces the status text again.
    cameraShown = false;
    if (parts.page) {
        parts.page->SetActive(true);
        parts.page->SetAsLastSibling();
        parts.backKey.Take(parts.cancel);
        preview->GetNode().SetActive(false);
        statusLabel->GetNode().SetActive(true);
        statusLabel->GetNode().GetWidget<LocalizedText>()->SetTerm(NativeTerms::CameraStartingMsg);
        shutterButton->GetNode().SetActive(true);
        galleryButton->GetNode().SetActive(false);
    }
    // Starting the feed comes last because OnFrame and ShowNoCamera ignore events until the page
    // is active.
    if (feed)
        feed->Open(openCamera ? openCamera() : nullptr);
}

void CameraPageCtrler::OnFrame(const plat::Image& frame) {
    if (!IsOpen() || frame.Empty())
        return;
    // One texture is kept and refilled for later frames, also across openings.
    if (!texture)
        texture = Texture::Make(frame);
    else
        texture->SetPixels(frame);
    preview->texture = texture;
    if (!cameraShown) {
        cameraShown = true;
        preview->GetNode().SetActive(true);
        statusLabel->GetNode().SetActive(false);
    }
    // The picture keeps its shape, as large as the area allows.
    Vec2 room = previewArea->Size();
    // The smaller ratio wins so that neither side overflows: a 1280x720 frame in a 640x800 room
    // gets scale 0.5 and shows as 640x360.
    float scale = std::min(room.x / frame.width, room.y / frame.height);
    preview->GetNode().Place({0.5f, 0.5f}, {0, 0}, {frame.width * scale, frame.height * scale});
}

// Leaves pending in place, so the player can still cancel or pass the request on to the gallery.
void CameraPageCtrler::ShowNoCamera() {
    if (!IsOpen())
        return;
    cameraShown = false;
    preview->GetNode().SetActive(false);
    statusLabel->GetNode().SetActive(true);
    statusLabel->GetNode().GetWidget<LocalizedText>()->SetTerm(NativeTerms::NoCameraMsg);
    shutterButton->GetNode().SetActive(false);
    galleryButton->GetNode().SetActive(gallery != nullptr);
    if (feed)
        feed->Close();
}

// Names have a resolution of one second, so a second picture within the same second gets "_2", the
// next "_3", until a free name is found.
std::string CameraPageCtrler::NextFileName() const {
    plat::DateTime now = plat::Clock::Current().Now();
    char name[64];
    std::snprintf(name, sizeof name, "IMG_%04d%02d%02d_%02d%02d%02d", now.Year(), now.Month(),
                  now.Day(), now.Hour(), now.Minute(), now.Second());
    std::string folder = saveFolder.empty() ? plat::Paths::DataDir() + "/camera" : saveFolder;
    std::string path = folder + "/" + name + ".jpg";
    for (int n = 2; std::filesystem::exists(path); ++n)
        path = folder + "/" + name + "_" + std::to_string(n) + ".jpg";
    return path;
}

void CameraPageCtrler::Shutter() {
    if (!feed || feed->LatestFrame().Empty())
        return;
    plat::Image picture = PictureFiles::FitLongestSide(feed->LatestFrame(), maxImageSize);
    std::string path = NextFileName();
    // The folder has to exist before the write. If either step fails, the caller gets "", the same
    // answer as for a cancel.
    if (!plat::Paths::EnsureDir(std::filesystem::path(path).parent_path().string()) ||
        !plat::SaveImageFile(picture, path)) {
        plat::Log::Error("CameraPageCtrler: the picture could not be written to " + path);
        Close("");
        return;
    }
    Close(path);
}

void CameraPageCtrler::Cancel() {
    Close("");
}

void CameraPageCtrler::OpenGallery() {
    if (!gallery)
        return;
    // The answer is taken out here and Close is not used, because Close would answer the request
    // itself.
    PathAnswer answer = std::move(pending);
    pending = nullptr;
    if (feed)
        feed->Close();
    if (parts.page)
        parts.page->SetActive(false);
    parts.backKey.Release();
    gallery->Open("image/*", std::move(answer));
}

// The answer is called last, after the page is hidden and pending is cleared, so the callback may
// call Open again at once.
void CameraPageCtrler::Close(const std::string& path) {
    if (feed)
        feed->Close();
    if (parts.page)
        parts.page->SetActive(false);
    parts.backKey.Release();
    PathAnswer answer = std::move(pending);
    // A moved-from std::function has no specified content, and Open tests pending, so it is
    // emptied explicitly.
    pending = nullptr;
    if (answer)
        answer(path);
}

} // namespace ghostline
