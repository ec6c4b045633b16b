// The photo tasks against a loopback backend and image-analysis server, with the gallery and
// the camera answering with the test's own files.
#include "tests/storyplaces/StoryPlacesFixture.h"

#include "foundation/AppDataManager.h"
#include "platform/image/ImageSize.h"
#include "platform/ui/UIAnimation.h"
#include "services/ScreenshotManager.h"
#include "story/PhotoFileUtility.h"
#include "story/StoryOperations.h"

#include <fstream>

using namespace ghostline;
using namespace ghostline::test;

namespace {

constexpr const char* kAnnotate = CloudVisionManager::AnnotatePath;
constexpr const char* kLibraryYes =
    R"({"result":true,"place":{"name":"Central Library","lat":25.0,"lng":121.5}})";

// Builds an analysis answer with one text annotation per piece, so TextAnswer({"8", "63"}) carries
// two descriptions. The pieces go into the JSON unescaped and must hold no quotes or backslashes.
std::string TextAnswer(std::initializer_list<const char*> pieces) {
    std::string out = R"({"responses":[{"textAnnotations":[)";
    bool first = true;
    for (const char* p : pieces) {
        out += std::string(first ? "" : ",") + "{\"description\":\"" + p + "\"}";
        first = false;
    }
    return out + "]}]}";
}

// The confidence is passed as text so that the JSON holds the digits as the test wrote them, which
// matters right at the 0.6 limit.
std::string FaceAnswer(const char* confidence) {
    return std::string(R"({"responses":[{"faceAnnotations":[{"detectionConfidence":)") +
           confidence + "}]}]}";
}

bool Locked() {
    return plat::ui::UIAnimation::ButtonsLocked();
}

class PhotoTasksTest : public StoryPlacesTest {
protected:
    // Sets replies and a position with which the whole bookshelf task succeeds: a library
    // underfoot, a backend that confirms it and an analysis that reads 863. Each test then changes
    // the part it is about.
    void SetUp() override {
        StoryPlacesTest::SetUp();
        pictureToGive = WritePicture("shelf.jpg", plat::Image::Filled(64, 48, 30, 60, 200));
        // One library, where the player stands.
        story->libraryLocList = {{kLat, kLng}};
        SetReply("/check", {200, kLibraryYes});
        SetReply(kAnnotate, {200, TextAnswer({"863"})});
    }
    // Runs the bookshelf task to its end.
    void TakeShelfPhoto() {
        // Counted before the task starts, so that a test can call this repeatedly and wait for the
        // message of the current run rather than an earlier one. A failed ASSERT here leaves this
        // helper only; the calling test goes on.
        const int before = Count(StoryMessages::PhotoPicked);
        story->SendToManager(StoryOperations::TakePhotoAndDetectWord,
                             {FunctionsManager::BookShelfImageName});
        ASSERT_TRUE(WaitFor(StoryMessages::PhotoPicked, before + 1));
        // The extra frames give a second PhotoPicked time to turn up, since the task must report
        // its end exactly once and leave the buttons unlocked.
        Frames(3);
        EXPECT_EQ(Count(StoryMessages::PhotoPicked), before + 1);
        EXPECT_FALSE(Locked());
    }
    // The face task's counterpart of TakeShelfPhoto, with the same promise: one message, then no
    // lock, whether a face was found or not.
    void ChooseFace() {
        const int before = Count(StoryMessages::PhotoPicked);
        story->SendToManager(StoryOperations::ChoosePhotoAndDetectFace);
        ASSERT_TRUE(WaitFor(StoryMessages::PhotoPicked, before + 1));
        Frames(3);
        EXPECT_EQ(Count(StoryMessages::PhotoPicked), before + 1);
        EXPECT_FALSE(Locked());
    }
};

} // namespace

// Pins the edge of the allowed distance: 140 m passes and 150 m is already too far. Away from a
// library the camera is not opened at all, yet the task still ends with its message.
TEST_F(PhotoTasksTest, TheBookshelfPhotoMustBeTakenWithin150mOfALibrary) {
    struct Case {
        double metres;
        bool atLibrary;
    } cases[] = {{0, true}, {140, true}, {150, false}, {400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        variables.clear();
        windows.clear();
        pictureRequests = 0;
        // A successful run empties the list, so it is filled again for the next distance.
        story->libraryLocList = {{kLat, kLng}};
        MoveTo(NorthBy(kLat, c.metres), kLng);
        TakeShelfPhoto();
        EXPECT_EQ(pictureRequests, c.atLibrary ? 1 : 0);
        EXPECT_EQ(variables.count("isCloseToLibrary"), c.atLibrary ? 1u : 0u);
        EXPECT_EQ(Shown(StoryMessages::TakePhotoWrongPlaceMsg), !c.atLibrary);
    }
}

TEST_F(PhotoTasksTest, TheVisitedLibraryIsRecordedAndItsPinsDropped) {
    // Saved beforehand so that the later check proves a removal and not just that the key was
    // never there.
    Cache().Save(FunctionsManager::LibraryLocationsKey, story->libraryLocList);
    int updates = 0;
    story->onLibraryListUpdated.Subscribe([&] { ++updates; });
    TakeShelfPhoto();
    EXPECT_EQ(variables["isCloseToLibrary"], plat::DynValue(true));
    EXPECT_EQ(variables["LibraryName"], plat::DynValue(std::string("Central Library")));
    // Latitude and longitude are kept as one text with a comma, in their shortest form, so 25.0 is
    // stored as "25". The map's pin for the visited library is read back from this text.
    EXPECT_EQ(Cache().Load<std::string>(FunctionsManager::LibraryLocKey, ""), "25,121.5");
    EXPECT_FALSE(Cache().KeyExists(FunctionsManager::LibraryLocationsKey));
    EXPECT_TRUE(story->libraryLocList.empty());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(story->LibraryPins().size(), 1u); // the map now shows the visited one
    EXPECT_NE(Targets()[0].find("/check?type=Library&lat=25&lng=121.5"), std::string::npos);
}

// Covers the step between the distance check and the camera. Being near a listed place is not
// enough: without a usable confirmation no picture is requested and no visited library is saved.
// An answer that can be read but does not confirm gives the map message, while a failed,
// unreadable or hanging request counts as a network error.
TEST_F(PhotoTasksTest, TheLibraryMustBeConfirmedBeforeThePhotoIsTaken) {
    struct Case {
        const char* name;
        Reply check;
        const char* shown; // nullptr: the network error message
    } cases[] = {
        {"not a library", {200, R"({"result":false})"}, StoryMessages::MapInfoFetchErrorMsg},
        {"yes without the place", {200, R"({"result":true})"}, StoryMessages::MapInfoFetchErrorMsg},
        {"server error", {500, ""}, nullptr},
        {"unreadable", {200, "[1,2]"}, nullptr},
        {"hangs", {200, kLibraryYes, true}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.clear();
        shownErrors.clear();
        pictureRequests = 0;
        SetReply("/check", c.check);
        TakeShelfPhoto();
        EXPECT_EQ(pictureRequests, 0);
        EXPECT_FALSE(Cache().KeyExists(FunctionsManager::LibraryLocKey));
        if (c.shown) {
            // Comparing the whole list also catches a second message shown for the same failure.
            EXPECT_EQ(windows, std::vector<std::string>{c.shown});
        } else {
            EXPECT_EQ(shownErrors, std::vector<ServiceErrorKind>{ServiceErrorKind::Network});
        }
    }
}

// The descriptions are joined with nothing between them before the search: "8" and "63" become
// "863", which matches, but "8 " and "63" become "8 63", which does not. The number in a body that
// is not JSON does not count either, as the text is taken from the annotations.
TEST_F(PhotoTasksTest, TheShelfNumberIsFoundAcrossJoinedTextPieces) {
    struct Case {
        const char* name;
        Reply answer;
        bool shelf;
    } cases[] = {
        {"863", {200, TextAnswer({"Shelf 863 History"})}, true},
        {"8 and 63", {200, TextAnswer({"8", "63"})}, true},
        {"only 79", {200, TextAnswer({"aisle 79"})}, false},
        {"8 apart", {200, TextAnswer({"8 ", "63"})}, false},
        {"no text", {200, R"({"responses":[{}]})"}, false},
        {"vision fails", {500, ""}, false},
        {"not JSON", {200, "shelf 863"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        variables.clear();
        // The run before this one recorded the library and emptied the list; without a refill the
        // next case would find no library near.
        story->libraryLocList = {{kLat, kLng}};
        SetReply(kAnnotate, c.answer);
        TakeShelfPhoto();
        EXPECT_EQ(variables.count("isShelfPhotoTaken"), c.shelf ? 1u : 0u);
        // The visit to the library is recorded even when the shelf number is not found or the
        // analysis fails.
        EXPECT_EQ(variables["isCloseToLibrary"], plat::DynValue(true));
    }
}

TEST_F(PhotoTasksTest, ABookshelfPhotoReplacesAnEarlierFile) {
    // The old picture is small and red, the new one 64 by 48 and blue, so both the size and the
    // colour tell which file was kept.
    ASSERT_TRUE(Cache().SaveImage(plat::Image::Filled(8, 8, 250, 0, 0),
                                  FunctionsManager::BookShelfImageName));
    TakeShelfPhoto();
    auto stored = Cache().LoadImage(FunctionsManager::BookShelfImageName);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->width, 64);
    // The tolerance of 12 allows for JPEG's loss; the old picture would give 0 here and 250 in the
    // red channel.
    EXPECT_NEAR(stored->Pixel(32, 24)[2], 200, 12); // the new, blue photo
    EXPECT_NEAR(stored->Pixel(32, 24)[0], 30, 12);
}

// The limit itself does not pass: 0.6 is refused and 0.61 accepted. A refused face adds one to the
// failure count and stores no portrait, and an accepted one leaves the count alone.
TEST_F(PhotoTasksTest, AFaceNeedsAConfidenceAbovePointSix) {
    pictureToGive = WritePicture("face.png", plat::Image::Filled(40, 30, 120, 90, 60));
    struct Case {
        const char* confidence;
        bool face;
    } cases[] = {{"0.6", false}, {"0.55", false}, {"0.61", true}, {"0.99", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confidence);
        variables.clear();
        // Cleared for each case because failures add up and the third one is accepted whatever the
        // confidence, which would hide the limit.
        Cache().DeleteKey(FunctionsManager::FaceDetectFailureKey);
        Cache().DeleteImage(AppDataManager::PlayerModifiedPhotoKey);
        SetReply(kAnnotate, {200, FaceAnswer(c.confidence)});
        ChooseFace();
        EXPECT_EQ(variables.count("isFace"), c.face ? 1u : 0u);
        EXPECT_EQ(Cache().ImageExists(AppDataManager::PlayerModifiedPhotoKey), c.face);
        EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::FaceDetectFailureKey, 0), c.face ? 0 : 1);
    }
    // The portrait is the template with the photo in its window.
    auto portrait = Cache().LoadImage(AppDataManager::PlayerModifiedPhotoKey);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->width, FunctionsManager::PatchRectWidth);
    // The row is given as a distance from the opposite edge, hence height - 1 - 350. This point
    // must show the photo's colour of about 120, 90, 60.
    const uint8_t* inWindow = portrait->Pixel(230, portrait->height - 1 - 350);
    EXPECT_NEAR(inWindow[0], 120, 12);
    EXPECT_NEAR(inWindow[1], 90, 12);
    const uint8_t* paper = portrait->Pixel(5, portrait->height - 1 - 5);
    // Near the corner the bright template must show. The photo's colour would add up to only 270,
    // well under 600.
    EXPECT_GT(int(paper[0]) + paper[1] + paper[2], 600);
}

// The count keeps rising past the accepted attempt: attempts 1 and 2 fail, 3 passes without a
// face, and 4 fails again. The acceptance thus depends on the count being exactly three, not at
// least three.
TEST_F(PhotoTasksTest, TheThirdFailedFaceIsAcceptedAndNoLaterOne) {
    pictureToGive = WritePicture("wall.png", plat::Image::Filled(40, 30, 200, 200, 200));
    SetReply(kAnnotate, {200, R"({"responses":[{}]})"});
    for (int attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        variables.clear();
        // Removed each time, or the portrait stored by attempt 3 would still be there when attempt
        // 4 is checked.
        Cache().DeleteImage(AppDataManager::PlayerModifiedPhotoKey);
        ChooseFace();
        EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::FaceDetectFailureKey, 0), attempt);
        EXPECT_EQ(variables.count("isFace"), attempt == 3 ? 1u : 0u);
        EXPECT_EQ(Cache().ImageExists(AppDataManager::PlayerModifiedPhotoKey), attempt == 3);
    }
    // A failed request is no failed attempt.
    SetReply(kAnnotate, {500, ""});
    // The server error is reported to the player and the count stays at 4, since no analysis said
    // that the face was missing.
    ChooseFace();
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::FaceDetectFailureKey, 0), 4);
    EXPECT_EQ(shownErrors, std::vector<ServiceErrorKind>{ServiceErrorKind::Network});
}

// Pictures that are none, or too large to load, end the task with a clear message; nothing is
// stored or counted and nothing is sent for analysis.
TEST_F(PhotoTasksTest, UnusablePicturesEndTheTaskAndStoreNothing) {
    // Writes in binary and returns the full path, which is what pictureToGive takes.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream((dir / name).string(), std::ios::binary) << bytes;
        return (dir / name).string();
    };
    // A PNG whose header claims 100000 x 100000 pixels, and a JPEG frame claiming 60000 x 60000.
    // (29 bytes of signature, chunk length and type and header, then a CRC of zeros)
    std::string hugePng =
        std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0",
                    29) +
        std::string(4, '\0');
    // The length is given because the bytes include zeros, at which a string built from the bare
    // literal would end.
    std::string hugeJpeg("\xff\xd8\xff\xc0\0\x11\x08\xea\x60\xea\x60\x03", 12);
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"text named .jpg", write("note.jpg", "these are not pixels")},
        {"empty file", write("empty.png", "")},
        {"huge PNG", write("huge.png", hugePng)},
        {"huge JPEG", write("huge.jpg", hugeJpeg)},
        {"cut-off PNG", write("cut.png", hugePng.substr(0, 12))},
        {"missing file", (dir / "gone.jpg").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pictureToGive = c.path;
        windows.clear();
        ChooseFace();
        EXPECT_EQ(windows, std::vector<std::string>{StoryMessages::PhotoSelectedFailedMsg});
        // Counted afresh, as ChooseFace has just added a message. The same file now goes through
        // the second task, which must also end and unlock.
        const int before = Count(StoryMessages::PhotoPicked);
        story->SendToManager(StoryOperations::SavePhotoToStore, {"later.png"});
        ASSERT_TRUE(WaitFor(StoryMessages::PhotoPicked, before + 1));
        EXPECT_FALSE(Locked());
    }
    // Checked once after the loop, so these cover both tasks with all of the files.
    EXPECT_EQ(Requests(kAnnotate), 0);
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::FaceDetectFailureKey, 0), 0);
    EXPECT_FALSE(Cache().ImageExists("later.png"));
    EXPECT_FALSE(Cache().ImageExists(AppDataManager::PlayerModifiedPhotoKey));
    EXPECT_TRUE(variables.empty());
}

// An empty path plays the part of a player who picks nothing.
TEST_F(PhotoTasksTest, CancelledPicturesEndTheTaskQuietly) {
    pictureToGive = "";
    ChooseFace();
    story->SavePhotoToStore("later.png");
    // Both tasks have already ended here without a wait for the second, one message each.
    EXPECT_EQ(Count(StoryMessages::PhotoPicked), 2);
    EXPECT_TRUE(windows.empty());
    // The bookshelf photo tells the player there is none.
    TakeShelfPhoto();
    EXPECT_EQ(windows, std::vector<std::string>{StoryMessages::PhotoSelectedFailedMsg});
    // The backend confirmed the library, but the visit is not recorded without a photo.
    EXPECT_FALSE(Cache().KeyExists(FunctionsManager::LibraryLocKey));
    EXPECT_EQ(Requests(kAnnotate), 0);
}

TEST_F(PhotoTasksTest, PhotosAreScaledToTheLongestSideAndLockTheButtonsWhileTheTaskRuns) {
    pictureToGive = WritePicture("wide.png", plat::Image::Filled(2000, 1000, 10, 200, 10));
    SetReply(kAnnotate, {200, FaceAnswer("0.9"), /*hang=*/false});
    // Called directly and not through ChooseFace, so that the lock can be checked between the
    // request and its answer.
    story->ChoosePhotoAndDetectFace();
    EXPECT_TRUE(Locked()); // waiting for the analysis
    ASSERT_TRUE(WaitFor(StoryMessages::PhotoPicked));
    EXPECT_FALSE(Locked());

    story->SavePhotoToStore("wide.jpg");
    auto stored = Cache().LoadImage("wide.jpg");
    ASSERT_TRUE(stored);
    // 2000 by 1000 is halved and a little more, to 1024 by 512, keeping its proportions.
    EXPECT_EQ(stored->width, 1024);
    EXPECT_EQ(stored->height, 512);
    // The crop view is asked for a plain rectangle over the whole picture.
    EXPECT_FALSE(story->cropViewSettings.oval);
    EXPECT_EQ(story->cropViewSettings.initialMargin, 0);
    EXPECT_FALSE(story->cropViewSettings.showGuidelines);

    struct Case {
        int w, h, max;
        std::pair<int, int> fitted;
    } cases[] = {{2000, 1000, 1024, {1024, 512}},
                 {1000, 3000, 1024, {341, 1024}},
                 {800, 600, 1024, {800, 600}},
                 {5000, 1, 1024, {1024, 1}}};
    // Traced: for 1000 by 3000 the height becomes 1024 and the width 1000 * 1024 / 3000 = 341. A
    // picture already within the limit is not enlarged, and 5000 by 1 keeps a height of 1 where
    // the division would give 0.
    for (const Case& c : cases)
        EXPECT_EQ(PhotoFileUtility::FittedSize(c.w, c.h, c.max), c.fitted);
}

// The reply held back would show a face at 0.9, so the missing variable comes from the hang alone.
// As with a server error, no failed attempt is counted.
TEST_F(PhotoTasksTest, AHungAnalysisStillEndsTheFaceTask) {
    pictureToGive = WritePicture("face.png", plat::Image::Filled(40, 30, 120, 90, 60));
    SetReply(kAnnotate, {200, FaceAnswer("0.9"), /*hang=*/true});
    ChooseFace();
    EXPECT_EQ(shownErrors, std::vector<ServiceErrorKind>{ServiceErrorKind::Network});
    EXPECT_EQ(variables.count("isFace"), 0u);
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::FaceDetectFailureKey, 0), 0);
}

TEST_F(PhotoTasksTest, ScreenshotsAreStoredAndADroppedOneStillEnds) {
    ScreenshotManager::SetCaptureSource([] { return plat::Image::Filled(72, 128, 9, 9, 9); });
    story->SendToManager(StoryOperations::SaveScreenshotToStore, {"screen.png"});
    // Sent while the first capture is still under way. The refused one reports its end at once,
    // which is the single message counted next; the first one's message comes second.
    story->SendToManager(StoryOperations::SaveScreenshotToStore, {"second.png"}); // refused
    EXPECT_EQ(Count(StoryMessages::PhotoPicked), 1);
    EXPECT_FALSE(Locked()); // a screenshot never locks
    ASSERT_TRUE(WaitFor(StoryMessages::PhotoPicked, 2));
    EXPECT_TRUE(Cache().ImageExists("screen.png"));
    EXPECT_FALSE(Cache().ImageExists("second.png"));
    // A name the image store refuses is refused before anything is captured.
    story->SaveScreenshotToStore("../outside.png");
    EXPECT_EQ(Count(StoryMessages::PhotoPicked), 3);
    // The capture source is not tied to this test's fixture and is taken back for the tests that
    // follow.
    ScreenshotManager::SetCaptureSource(nullptr);
}

// Width and height differ, so reading them in the wrong order would show. The files are written by
// the image library itself, once per format.
TEST(ImageSize, HeadersAreReadWithoutDecoding) {
    const std::string dir = ::testing::TempDir();
    ASSERT_TRUE(plat::SaveImageFile(plat::Image::Filled(37, 21, 1, 2, 3), dir + "/a.png"));
    ASSERT_TRUE(plat::SaveImageFile(plat::Image::Filled(37, 21, 1, 2, 3), dir + "/a.jpg"));
    for (const char* name : {"/a.png", "/a.jpg"}) {
        auto size = plat::ReadImageSize(dir + name);
        ASSERT_TRUE(size) << name;
        EXPECT_EQ(size->width, 37);
        EXPECT_EQ(size->height, 21);
    }
    // Begins like a JPEG but ends before any frame gives a size, so there is no result, just as
    // for a missing file.
    std::ofstream(dir + "/b.jpg", std::ios::binary) << "\xff\xd8\xff\xd9";
    EXPECT_FALSE(plat::ReadImageSize(dir + "/b.jpg"));
    EXPECT_FALSE(plat::ReadImageSize(dir + "/none.png"));
}
