/*
 * Checks and stores the player's registration. DoRegistration tests name, e-mail and portrait in
 * that order and stops at the first failure, while the portrait arrives separately through
 * SelectImageAndCropIt and OnCropped. The two paths meet in ESCacheMgr: OnCropped saves the image
 * under the key whose existence DoRegistration tests. While a picture is being chosen the page is
 * hidden and the buttons are locked, until BackToPage undoes both.
 */
#include "phone/firstrun/RegisterPageCtrler.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/CharacterDataCollection.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"
#include "phone/UIUtility.h"
#include "phone/theme/Theme.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/UIAnimation.h"
#include "services/ImageUtility.h"
#include "story/FunctionsManager.h"

#include <algorithm>

namespace ghostline {

namespace {

constexpr const char* kDisplayNameField = "Display Name";

// The picture at `path`, its longer side at most `maxSide`; empty when it cannot be read.
std::optional<plat::Image> LoadPicture(const std::string& path, int maxSide) {
    std::optional<plat::Image> img = plat::LoadImageFile(path);
    if (!img || img->width <= 0 || img->height <= 0)
        return std::nullopt;
    const int longer = std::max(img->width, img->height);
    if (longer <= maxSide)
        return img;
    // A 4000 x 3000 picture with maxSide 1024 gives f = 0.256 and 1024 x 768. The lower bound of 1
    // matters for very thin pictures, whose short side would otherwise round to 0.
    const double f = double(maxSide) / longer;
    return ImageUtility::ResizeBilinear(*img, std::max(1, int(img->width * f + 0.5)),
                                        std::max(1, int(img->height * f + 0.5)));
}

} // namespace

// The aspect ratio has to agree with the square result size, since OnCropped stretches a crop of
// another size to PortraitSize on both sides.
RegisterPageCtrler::RegisterPageCtrler() {
    settings.oval = true;
    settings.aspectRatio = 1;
    settings.transparentBackground = true;
    settings.resultWidth = PortraitSize;
    settings.resultHeight = PortraitSize;
}

bool RegisterPageCtrler::isNameValid(const std::string& name) const {
    if (name.empty())
        return false;
    // Without the character list or a dialogue system there is nothing to compare with, so a name
    // that is not empty passes. The test also comes before the Instance() call below.
    if (!characterDataCollection || !DialogueSystem::GetInstanceDirectly())
        return true;
    const plat::ConversationDatabase& db = DialogueSystem::Instance().Database();
    for (const CharacterData* c : characterDataCollection->charDataList) {
        // Each character is compared twice, because the name looked up by actor ID can differ from
        // the actor's own "Display Name" field. Both comparisons are case-sensitive.
        if (DialogSysUtility::GetActorNameByActorID(db, c->actor.ID()) == name)
            return false;
        if (const plat::Actor* actor = db.FindActor(c->actor.ID()))
            if (auto field = plat::FindField(actor->fields, kDisplayNameField);
                field && *field == name)
                return false;
    }
    return true;
}

bool RegisterPageCtrler::IsEmailValid(const std::string& email) const {
    // The whole text has to match, so an empty address or one with spaces around it fails; "a@b"
    // passes, "a@-b.com" does not.
    return std::regex_match(email, emailTester);
}

void RegisterPageCtrler::ShowMessage(const char* key) {
    UIUtility::ShowLocalizedMsg(MessageTitleKey, key, nullptr);
}

void RegisterPageCtrler::DoRegistration() {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    const std::string name = nameField ? nameField->GetText() : std::string();
    if (!isNameValid(name)) {
        ShowMessage(NameInvalidMsg);
        return;
    }
    // Each value is stored as soon as it passes, so the name stays saved when the e-mail or
    // portrait check then fails.
    cache.Save(AppDataManager::PlayerNameKey, name);
    const std::string email = emailField ? emailField->GetText() : std::string();
    if (!IsEmailValid(email)) {
        ShowMessage(EmailInvalidMsg);
        return;
    }
    cache.Save(AppDataManager::PlayerEmailKey, email);
    if (!cache.ImageExists(AppDataManager::PlayerPortraitKey)) {
        ShowMessage(NoPortraitMsg);
        return;
    }
    if (registerPageElement)
        registerPageElement->Hide();
    FunctionsManager::Instance().StartShowPage(false, false);
}

void RegisterPageCtrler::SelectImageAndCropIt() {
    // Every way out of the callbacks below has to reach BackToPage, or the buttons stay locked and
    // the page hidden. An empty path, an unreadable picture and the crop view's answer all do.
    plat::ui::UIAnimation::LockButtons();
    if (registerPageElement)
        registerPageElement->Hide();
    NativeServices::Shared().PickImage("image/*", [this](const std::string& path) {
        std::optional<plat::Image> picture;
        if (!path.empty())
            picture = LoadPicture(path, maxImageSize);
        if (!picture) {
            if (!path.empty())
                plat::Log::Warning("registration: the picture " + path + " cannot be read");
            BackToPage();
            return;
        }
        NativeServices::Shared().CropImage(
            std::move(*picture), settings,
            [this](std::optional<plat::Image> cropped) { OnCropped(std::move(cropped)); });
    });
}

void RegisterPageCtrler::OnCropped(std::optional<plat::Image> cropped) {
    // No crop, or an empty one, leaves the current portrait and the stored image as they were.
    if (cropped && cropped->width > 0) {
        // The crop view answers in the size asked for; one that did not is brought to it.
        if (cropped->width != PortraitSize || cropped->height != PortraitSize)
            cropped = ImageUtility::ResizeBilinear(*cropped, PortraitSize, PortraitSize);
        // The image is passed on without being moved from, because SaveImage below still needs it.
        if (portraitImg)
            portraitImg->SetSprite(plat::ui::Sprite{plat::ui::Texture::Make(*cropped)});
        if (portraitImgRoot)
            portraitImgRoot->SetActive(true);
        if (placeholderImg) {
            // Only the alpha changes, so the placeholder keeps its tint and Reset can bring it
            // back with alpha 1.
            plat::Colour c = placeholderImg->GetColor();
            c.a = 0;
            placeholderImg->SetColor(c);
        }
        ESCacheMgr::Instance().SaveImage(*cropped, AppDataManager::PlayerPortraitKey);
    }
    BackToPage();
}

void RegisterPageCtrler::BackToPage() {
    if (registerPageElement)
        registerPageElement->Show();
    plat::ui::UIAnimation::UnlockButtons();
}

// Empties the widgets only; the values in ESCacheMgr are not touched here. The text is set without
// notifying the fields' listeners.
void RegisterPageCtrler::Reset() {
    if (nameField)
        nameField->SetTextWithoutNotify("");
    if (emailField)
        emailField->SetTextWithoutNotify("");
    if (portraitImg)
        portraitImg->SetSprite({});
    if (portraitImgRoot)
        portraitImgRoot->SetActive(false);
    if (placeholderImg) {
        plat::Colour c = placeholderImg->GetColor();
        c.a = 1;
        placeholderImg->SetColor(c);
    }
}

} // namespace ghostline
