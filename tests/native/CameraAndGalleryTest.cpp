// The camera page with a video file as the camera, the camera page without a camera, and the
// gallery, reached through NativeServices as the story reaches them.
#include "NativeFixture.h"

#include "phone/LocalizedText.h"
#include "phone/native/CameraPageCtrler.h"
#include "phone/native/GalleryPageCtrler.h"
#include "phone/native/NativeTerms.h"
#include "platform/camera/CameraFeed.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <fstream>
#include <optional>

namespace ghostline::nativetest {
namespace {

namespace fs = std::filesystem;

// Fixture for the camera page. It keeps saved pictures and the gallery's folder under the test's
// own directory, so a test sees only the files it wrote itself. Neither folder is created here; a
// test that needs pictures in the gallery writes them first.
class CameraPageTest : public NativeTest {
protected:
    CameraPageTest() {
        camera().saveFolder = (dir / "taken").string();
        host->gallery->folders = {(dir / "pictures").string()};
    }
    CameraPageCtrler& camera() { return *host->camera; }
    // The name is captured by value because the lambda is stored in the page and runs after this
    // call has returned.
    void UseCamera(const std::string& what) {
        camera().openCamera = [what] { return plat::OpenCamera(what); };
    }
    // Gives the term behind the label, not the shown text, so a check on it does not depend on the
    // language.
    std::string StatusTerm() {
        return camera().statusLabel->GetNode().GetWidget<LocalizedText>()->Term();
    }
    // Three states: no value while the request is still waiting, an empty string once it is
    // cancelled, and a path once there is a picture.
    std::optional<std::string> answer;
};

TEST_F(CameraPageTest, VideoAsCameraShowsFramesAndTheShutterSavesAPictureOfTheLimitSize) {
    UseCamera(Fixture("camera1600.mp4")); // 1600x1200, red then blue
    Services().TakePicture([&](const std::string& path) { answer = path; });
    ASSERT_TRUE(camera().IsOpen());
    EXPECT_EQ(StatusTerm(), NativeTerms::CameraStartingMsg);

    // Frames arrive while the engine steps, so the test waits for them. It stops here on failure
    // because the lines below use the preview's texture.
    ASSERT_TRUE(StepUntil([&] { return camera().feed->FrameCount() >= 3; }));
    EXPECT_TRUE(camera().HasCamera());
    EXPECT_TRUE(camera().preview->GetNode().ActiveInHierarchy());
    EXPECT_FALSE(camera().statusLabel->GetNode().ActiveInHierarchy());
    ASSERT_TRUE(camera().preview->texture);
    EXPECT_EQ(camera().preview->texture->Width(), 1600);
    // The preview keeps the camera's 4:3 shape.
    plat::ui::Vec2 shown = camera().preview->GetNode().Size();
    EXPECT_NEAR(shown.x / shown.y, 4.0 / 3.0, 0.01);

    // Kept before the tap, since the feed is closed once the shutter has answered.
    plat::Image seen = camera().feed->LatestFrame();
    Tap(camera().shutterButton->GetNode());
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(answer->empty());
    EXPECT_EQ(fs::path(*answer).parent_path(), dir / "taken");
    EXPECT_EQ(fs::path(*answer).extension(), ".jpg");
    std::optional<plat::Image> saved = plat::LoadImageFile(*answer);
    ASSERT_TRUE(saved);
    // The longer side is brought down to 1024: 1600 * 0.64 = 1024, and 1200 * 0.64 = 768 keeps the
    // shape.
    EXPECT_EQ(saved->width, 1024);
    EXPECT_EQ(saved->height, 768);
    // The picture is the frame that was showing when the shutter went.
    const uint8_t* want = seen.Pixel(800, 600);
    // The same spot in both pictures: 800 * 0.64 = 512 and 600 * 0.64 = 384. The tolerance of 12
    // leaves room for scaling and for JPEG, which does not keep exact values.
    const uint8_t* got = saved->Pixel(512, 384);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], 12) << "channel " << c;
    EXPECT_FALSE(camera().IsOpen());
    EXPECT_FALSE(camera().feed->IsOpen()) << "the camera stops with the page";
}

TEST_F(CameraPageTest, TheShutterWaitsForAPictureAndCancelAnswersNothing) {
    UseCamera(Fixture("camera1600.mp4"));
    // Counted as well as stored, so that a second answer to the same request would show.
    int answers = 0;
    Services().TakePicture([&](const std::string& path) {
        ++answers;
        answer = path;
    });
    camera().Shutter(); // before the first picture
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(camera().IsOpen());
    Tap(camera().parts.cancel->GetNode());
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, "");
    // The fixture only names this folder, so finding it would mean that a picture had been saved.
    EXPECT_FALSE(fs::exists(dir / "taken"));
}

// Two ways to have no camera, a null source and a file that holds no video, must lead to the same
// message and the same way out through the gallery.
TEST_F(CameraPageTest, WithoutACameraThePageSaysSoAndOffersTheGallery) {
    WritePicture("pictures/cat.png", plat::Image::Filled(30, 20, 200, 100, 50));
    std::ofstream(dir / "broken.mp4") << "not a video";
    struct Case {
        const char* what;
        std::function<std::unique_ptr<plat::CameraSource>()> open;
    };
    std::string broken = (dir / "broken.mp4").string();
    for (const Case& c :
         {Case{"no device", [] { return std::unique_ptr<plat::CameraSource>(); }},
          Case{"a camera that fails", [broken] { return plat::OpenCamera(broken); }}}) {
        SCOPED_TRACE(c.what);
        // Cleared so that the path from the first round cannot pass for an answer in the second.
        answer.reset();
        camera().openCamera = c.open;
        Services().TakePicture([&](const std::string& path) { answer = path; });
        ASSERT_TRUE(StepUntil([&] { return StatusTerm() == NativeTerms::NoCameraMsg; }));
        EXPECT_TRUE(camera().statusLabel->GetNode().ActiveInHierarchy());
        EXPECT_NE(camera().statusLabel->GetText().find("相機"), std::string::npos)
            << "the message is shown in the player's language";
        EXPECT_FALSE(camera().shutterButton->GetNode().ActiveInHierarchy());
        ASSERT_TRUE(camera().galleryButton->GetNode().ActiveInHierarchy());

        Tap(camera().galleryButton->GetNode());
        EXPECT_FALSE(camera().IsOpen());
        ASSERT_TRUE(host->gallery->IsOpen());
        // No value, as opposed to an empty string: leaving for the gallery does not count as a
        // cancel.
        EXPECT_FALSE(answer.has_value()) << "the request waits for the gallery";
        // Only cat.png is listed; broken.mp4 lies one level up, outside the gallery's folder.
        ASSERT_EQ(host->gallery->Items().size(), 1u);
        Tap(*host->gallery->ItemNode(0));
        // The callback given to TakePicture receives the gallery's pick, so the caller needs no
        // second request.
        EXPECT_EQ(answer, (dir / "pictures/cat.png").string());
        EXPECT_FALSE(host->gallery->IsOpen());
    }
}

class GalleryTest : public NativeTest {};

TEST_F(GalleryTest, ListsThePicturesOfItsFoldersAndPicksOne) {
    // The player's folder first, newest first; then the game's samples.
    std::string older = WritePicture("mine/older.png", plat::Image::Filled(40, 40, 255, 0, 0));
    std::string newer = WritePicture("mine/newer.jpg", plat::Image::Filled(80, 40, 0, 255, 0));
    // Set an hour apart explicitly, because two files written in quick succession may carry the
    // same time and leave their order open.
    fs::last_write_time(older, fs::last_write_time(newer) - std::chrono::hours(1));
    std::ofstream(dir / "mine/notes.txt") << "no picture";
    std::string sample = WritePicture("samples/sample.png", plat::Image::Filled(40, 60, 0, 0, 255));
    // The middle folder is never created; it must be passed over without losing the one after it.
    host->gallery->folders = {(dir / "mine").string(), (dir / "missing").string(),
                              (dir / "samples").string()};

    std::optional<std::string> answer;
    Services().PickImage("image/*", [&](const std::string& path) { answer = path; });
    ASSERT_TRUE(host->gallery->IsOpen());
    // Dates count only within a folder: the sample was written last and still comes last. The text
    // file is left out.
    EXPECT_EQ(host->gallery->Items(), (std::vector<std::string>{newer, older, sample}));
    EXPECT_FALSE(host->gallery->emptyLabel->GetNode().ActiveInHierarchy());
    // Three thumbnails, each with its picture, in one row.
    for (size_t i = 0; i < 3; ++i) {
        plat::ui::Node* item = host->gallery->ItemNode(i);
        ASSERT_NE(item, nullptr);
        auto* pic = item->Find("Picture")->GetWidget<plat::ui::Image>();
        ASSERT_TRUE(pic->sprite);
        EXPECT_EQ(item->WorldRect().y, host->gallery->ItemNode(0)->WorldRect().y);
    }
    // 80 is the width of newer.jpg; the other two pictures are 40 wide, so a mixed-up thumbnail
    // would be noticed.
    EXPECT_EQ(host->gallery->ItemNode(0)
                  ->Find("Picture")
                  ->GetWidget<plat::ui::Image>()
                  ->sprite.texture->Width(),
              80);

    Tap(*host->gallery->ItemNode(1));
    EXPECT_EQ(answer, older);
    EXPECT_FALSE(host->gallery->IsOpen());
}

// Answers are collected in order, so the list shows both which request was answered and that none
// was answered twice.
TEST_F(GalleryTest, CancelOtherTypesAndASecondRequestAnswerNothing) {
    WritePicture("mine/a.png", plat::Image::Filled(10, 10, 1, 2, 3));
    host->gallery->folders = {(dir / "mine").string()};
    std::vector<std::string> answers;
    auto record = [&](const std::string& path) { answers.push_back(path); };

    Services().PickImage("image/*", record);
    Tap(host->gallery->parts.cancel->GetNode());
    EXPECT_EQ(answers, std::vector<std::string>{""});

    // The folder holds a picture, but none of the requested type. The empty page stays open and
    // its request keeps waiting, which sets up the next step.
    Services().PickImage("video/*", record);
    EXPECT_TRUE(host->gallery->Items().empty());
    EXPECT_TRUE(host->gallery->emptyLabel->GetNode().ActiveInHierarchy());
    // A request while one waits: the first is answered as cancelled, the second gets the pick.
    Services().PickImage("image/*", record);
    // The second empty string belongs to the video request, answered as soon as the new one came
    // in.
    EXPECT_EQ(answers, (std::vector<std::string>{"", ""}));
    ASSERT_EQ(host->gallery->Items().size(), 1u);
    Tap(*host->gallery->ItemNode(0));
    EXPECT_EQ(answers, (std::vector<std::string>{"", "", (dir / "mine/a.png").string()}));
}

TEST_F(GalleryTest, TheEntriesGoWithTheScene) {
    // Checked first, so that the empty entry below is known to result from the owner's
    // destruction.
    EXPECT_TRUE(Services().pickImage);
    engine.Destroy(host->Owner());
    engine.FlushDestroyed();
    EXPECT_FALSE(Services().pickImage);
    EXPECT_FALSE(Services().takePicture);
    EXPECT_FALSE(Services().cropImage);
    EXPECT_FALSE(Services().pickDate);
    EXPECT_FALSE(Services().showDialog);
}

} // namespace
} // namespace ghostline::nativetest
