// The back key on the native pages: it cancels the page in front, and the control that had the
// key before (a chat's back control) gets it back, also across the camera's hand-over to the
// gallery and a page opened from another's answer.
#include "NativeFixture.h"

#include "phone/native/CameraPageCtrler.h"
#include "phone/native/CropViewCtrler.h"
#include "phone/native/DatePickerCtrler.h"
#include "phone/native/GalleryPageCtrler.h"
#include "platform/ui/UIAnimation.h"
#include "story/FunctionsManager.h"

#include <optional>

namespace ghostline::nativetest {
namespace {

TEST_F(NativeTest, TheBackKeyCancelsThePageInFrontAndGivesTheKeyBack) {
    FunctionsManager& story = FunctionsManager::Instance();
    auto& chatBack = host->canvas->Root().CreateChild("chat back").AddWidget<plat::ui::UIButton>();
    int chatBackPresses = 0;
    chatBack.onClick.AddListener([&] { ++chatBackPresses; });
    story.RegisterBackBtn(&chatBack);

    // The gallery, then a crop view opened from its answer: back leaves the crop view only.
    WritePicture("pics/a.png", plat::Image::Filled(20, 20, 9, 9, 9));
    host->gallery->folders = {(dir / "pics").string()};
    std::optional<std::optional<plat::Image>> cropped;
    Services().PickImage("image/*", [&](const std::string& path) {
        ASSERT_FALSE(path.empty());
        Services().CropImage(*plat::LoadImageFile(path), {},
                             [&](std::optional<plat::Image> image) { cropped = std::move(image); });
    });
    Tap(*host->gallery->ItemNode(0));
    ASSERT_TRUE(host->crop->IsOpen());
    story.OnBackKey();
    ASSERT_TRUE(cropped.has_value());
    EXPECT_FALSE(cropped->has_value()) << "back is cancel";
    EXPECT_FALSE(host->AnyOpen());
    EXPECT_EQ(story.RegisteredUIBackBtn(), &chatBack);

    // The camera without a camera hands over to the gallery; back cancels the gallery.
    host->camera->openCamera = [] { return std::unique_ptr<plat::CameraSource>(); };
    std::optional<std::string> taken;
    Services().TakePicture([&](const std::string& path) { taken = path; });
    engine.Step(1.0 / 60);
    host->camera->OpenGallery();
    ASSERT_TRUE(host->gallery->IsOpen());
    story.OnBackKey();
    EXPECT_EQ(taken, "");
    EXPECT_FALSE(host->AnyOpen());
    EXPECT_EQ(story.RegisteredUIBackBtn(), &chatBack);

    // Pages over pages: closed by its own control, the upper one gives the key to the lower.
    Services().PickDate(true, plat::DateTime::FromFields(2026, 1, 2), nullptr);
    Services().PickImage("image/*", nullptr);
    Tap(host->gallery->parts.cancel->GetNode());
    EXPECT_EQ(story.RegisteredUIBackBtn(), host->datePicker->parts.cancel);
    story.OnBackKey();
    EXPECT_FALSE(host->AnyOpen());
    EXPECT_EQ(story.RegisteredUIBackBtn(), &chatBack);
    EXPECT_EQ(chatBackPresses, 0);
}

} // namespace
} // namespace ghostline::nativetest
