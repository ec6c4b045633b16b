/*
 * Checks the phone's small components and its picture lookup one at a time, nearly all without the
 * phone screen. The fader and the loading text live in an engine of their own and move only when a
 * test steps it, so each time span is exact. The bubble and composite image tests work on bare
 * nodes or on a box with no view at all. Several tests touch state shared by the whole process,
 * namely the language, the static hooks and the content folder. The hooks and the folder are put
 * back or cleared afterwards, because the replacements refer to things that end with the test.
 */
#include "PhoneFixture.h"
#include "foundation/ResourcesManager.h"
#include "phone/ComplexImage.h"
#include "phone/ImageFader.h"
#include "phone/MessageBoxCtrler.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/image/Image.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"

#include "StoreHarness.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace ghostline;
using plat::ui::Node;

namespace {

// A fader between two images, with a count of its end events. The nodes belong to root and the
// fader to the engine, so the pointers hold as long as the fixture does. The listener captures
// this, so a fixture must stay where it was made.
struct FaderFixture {
    plat::Engine engine;
    std::unique_ptr<Node> root = Node::Create("root");
    plat::ui::Image* src = &root->CreateChild("src").AddWidget<plat::ui::Image>();
    plat::ui::Image* dst = &root->CreateChild("dst").AddWidget<plat::ui::Image>();
    ImageFader* fader = nullptr;
    int ends = 0;

    FaderFixture() {
        dst->SetEnabled(false);
        fader = &engine.CreateObject("fader").AddComponent<ImageFader>();
        fader->srcImg = src;
        fader->dstImg = dst;
        fader->fadeEndEvent.AddListener([this] { ++ends; });
        // One frame passes after the images are assigned, so a test never starts a fade on a
        // component that has yet to see its first step.
        engine.Step(0.02);
    }
    void Run(double seconds) {
        // The small slack absorbs rounding in the sum. Run(0.1) should take five steps of 0.02,
        // but a sum that ended just below 0.1 would otherwise add a sixth.
        for (double t = 0; t < seconds - 1e-9; t += 0.02)
            engine.Step(0.02);
    }
};

} // namespace

TEST(ImageFaderTest, FadesInOnceAndStaysUntilRecovered) {
    FaderFixture f;
    f.fader->StartFading();
    f.fader->StartFading(); // while fading: ignored
    f.Run(0.1);
    // A tenth of a second in, the fade is under way: both images are partly visible and their
    // alphas add up to one.
    EXPECT_TRUE(f.dst->IsEnabled());
    EXPECT_GT(f.dst->GetColor().a, 0.1f);
    EXPECT_LT(f.dst->GetColor().a, 0.9f);
    EXPECT_NEAR(f.src->GetColor().a + f.dst->GetColor().a, 1, 1e-4);
    f.Run(0.3);
    EXPECT_FLOAT_EQ(f.dst->GetColor().a, 1);
    EXPECT_FALSE(f.src->IsEnabled());
    // One end event for two starts shows that the second call neither restarted the fade nor
    // queued another.
    EXPECT_EQ(f.ends, 1);
    f.fader->StartFading(); // faded and not undone: nothing
    f.Run(0.5);
    EXPECT_EQ(f.ends, 1);

    // Undoing the fade swaps the images back at once, without a step, and makes the next
    // StartFading count again.
    f.fader->RecoverOldState();
    EXPECT_TRUE(f.src->IsEnabled());
    EXPECT_FALSE(f.dst->IsEnabled());
    EXPECT_FLOAT_EQ(f.src->GetColor().a, 1);
    f.fader->StartFading();
    f.Run(0.5);
    EXPECT_EQ(f.ends, 2);
}

TEST(ImageFaderTest, AutoCloseEndsTheItemViewAfterTheSustain) {
    FaderFixture f;
    int closed = 0;
    ImageFader::disableItemView = [&] { ++closed; };
    f.fader->autoClose = true;
    f.fader->sustainDuration = 1;
    f.fader->StartFading();
    f.Run(0.6);
    // The fade itself is over by now, as it is within 0.4 s in the test above, but the sustain of
    // 1 s is not. isFading stays true throughout, and only the further second brings the close.
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(f.fader->isFading);
    f.Run(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(f.ends, 1);
    EXPECT_FALSE(f.fader->hasFaded); // restored: it may fade again
    EXPECT_FALSE(f.dst->IsEnabled());
    // The hook is static and its lambda refers to a local counter, so it must not outlive this
    // test.
    ImageFader::disableItemView = nullptr;
}

TEST(LoadingAnimationTest, CyclesOneToFiveStopsAndContinuesWhereItStopped) {
    ghostline::testing::LoadTestTerms();
    plat::Localization::Shared().SetCurrentLanguage("zh-TW");
    plat::Engine engine;
    auto& anim = engine.CreateObject("loading").AddComponent<LoadingAnimation>();
    engine.Step(0.1);
    anim.StartLoadingAnim();
    std::vector<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        engine.Step(0.1);
        // Only changes are recorded, so the list does not depend on how many steps a text stays
        // up. Five texts and the wrap back to one dot make entries 0 to 5.
        if (seen.empty() || seen.back() != anim.shown)
            seen.push_back(anim.shown);
    }
    ASSERT_GE(seen.size(), 7u);
    EXPECT_EQ(seen[0], "讀取中.");
    EXPECT_EQ(seen[4], "讀取中.....");
    EXPECT_EQ(seen[5], "讀取中.");
    anim.StopLoadingAnim();
    // After a stop the index names the text to be shown next, not the one on display. Time that
    // passes while stopped leaves it alone, and the first step after a restart shows exactly that
    // text.
    int next = anim.curAnimFrameIndex;
    engine.Step(1);
    EXPECT_EQ(anim.curAnimFrameIndex, next);
    anim.StartLoadingAnim();
    engine.Step(0.01);
    EXPECT_EQ(anim.shown, anim.loadingTxts[size_t(next)]);

    // The next loading speaks the language chosen meanwhile.
    anim.StopLoadingAnim();
    plat::Localization::Shared().SetCurrentLanguage("en");
    anim.StartLoadingAnim();
    engine.Step(0.01);
    // Only the first seven characters are compared, since the number of dots depends on where the
    // cycle stopped.
    EXPECT_EQ(anim.shown.substr(0, 7), "Loading") << anim.shown;
}

TEST(ComplexImageTest, ColourAndEnablingFanOut) {
    auto root = Node::Create("root");
    auto& a = root->CreateChild("a").AddWidget<plat::ui::Image>(plat::Colour(1, 0, 0));
    auto& b = root->CreateChild("b").AddWidget<plat::ui::Image>();
    auto& c = root->AddWidget<ComplexImage>();
    c.subImgs = {&a, &b};
    // Reading gives the colour of the first sub-image, while writing and enabling reach the others
    // too.
    EXPECT_EQ(c.GetColor(), plat::Colour(1, 0, 0));
    c.SetColor(plat::Colour(0, 0, 1));
    EXPECT_EQ(b.GetColor(), plat::Colour(0, 0, 1));
    c.SetEnabled(false);
    EXPECT_FALSE(a.IsEnabled());
    EXPECT_FALSE(b.IsEnabled());
}

TEST(MessageBubbleLinkTest, ALongAddressIsFoundAndOpened) {
    // 50,000 characters overflowed the stack of a recursive regular expression.
    const std::string link = "https://zav.example.com/" + std::string(50'000, 'a');
    MessageBoxCtrler box;
    // The address has to end at the space, without the words around it. No view is bound, so
    // finding a link needs no nodes.
    box.DetectURLAndBindListener("look: " + link + " !");
    EXPECT_EQ(box.msgURL, link);
}

TEST(AttachedPicturesTest, NamesInOrderInFrontOfTheTemplateMissingOnesCount) {
    auto saved = MessageBoxCtrler::resourceImageLoader;
    // Stands in for the picture files: each name yields a small picture except "missing", which
    // yields none.
    MessageBoxCtrler::resourceImageLoader = [](const std::string& name) {
        if (name == "missing")
            return std::shared_ptr<plat::Image>();
        return std::make_shared<plat::Image>(plat::Image::Filled(4, 4, 10, 20, 30));
    };
    struct Case {
        std::vector<std::string> names;
        // How many names are taken from the front of the list, with -1 for all of them. It limits
        // the names tried, not the pictures found.
        int count;
        size_t added;
    } cases[] = {
        {{"a", "b", "c"}, 1, 1},
        {{"missing", "b", "c"}, 1, 0}, // the first is missing: it still counts
        {{"a", "b"}, -1, 2},
        {{"a", "missing", "c"}, -1, 2},
    };
    for (const Case& c : cases) {
        auto bubble = Node::Create("bubble");
        Node& body = bubble->CreateChild("Body");
        Node& picture = body.CreateChild("Picture");
        picture.AddWidget<plat::ui::Image>();
        picture.AddWidget<plat::ui::Button>();
        body.CreateChild("Message");
        MessageBoxCtrler box;
        box.BindView(*bubble);
        box.SetAttachedImage(c.names, false, c.count);
        ASSERT_EQ(box.otherImgContainers.size(), c.added);
        // The copies stand in the order of their names; when every name was found, all in
        // front of the template.
        for (size_t i = 1; i < c.added; ++i)
            EXPECT_LT(box.otherImgContainers[i - 1]->SiblingIndex(),
                      box.otherImgContainers[i]->SiblingIndex());
        // With a and b both found, the template moves from index 0 to 2. Where a picture is
        // missing, its index is left unchecked.
        bool allFound = std::find(c.names.begin(), c.names.end(), "missing") == c.names.end();
        if (allFound) {
            EXPECT_EQ(picture.SiblingIndex(), int(c.added));
        }
        // Reset takes the copies out of the tree as well as the list, which brings the template
        // back to the front.
        box.Reset();
        EXPECT_TRUE(box.otherImgContainers.empty());
        EXPECT_EQ(picture.SiblingIndex(), 0);
    }
    MessageBoxCtrler::resourceImageLoader = saved;
}

namespace {

// A content folder with one picture of the app's own, and pictures planted beside and above it.
struct PlantedPictures {
    savetest::TempDir root;
    // Built from root and therefore declared after it, as members are initialised in the order of
    // declaration.
    std::string content = root / "content";
    std::string previous = plat::Paths::ContentDir();

    PlantedPictures() {
        std::filesystem::create_directories(content + "/pictures/Images");
        auto picture = plat::Image::Filled(3, 3, 1, 2, 3);
        plat::SaveImageFile(picture, content + "/pictures/Images/Jay.png");
        plat::SaveImageFile(picture, content + "/pictures/beside.png");
        plat::SaveImageFile(picture, root / "outside.png");
        std::filesystem::create_symlink(root / "outside.png",
                                        content + "/pictures/Images/Linked.png");
        plat::Paths::SetContentDir(content);
    }
    // The body runs before the members are destroyed, so the old folder is set again before the
    // temporary one goes.
    ~PlantedPictures() { plat::Paths::SetContentDir(previous); }
};

} // namespace

TEST(ContentPicturesTest, NamesAreLookedUpByTheirBareNameUnderImagesOnly) {
    PlantedPictures planted;
    plat::LogCapture log;
    struct Case {
        std::string name;
        bool found;
    } cases[] = {
        {"Jay", true},
        {"Jay.png", true},
        {"chat/pictures/Jay.jpg", true}, // folder and extension are not the content's to choose
        {"..\\Jay", true},
        {"../outside.png", false},
        {"../../outside.png", false},
        {"../beside.png", false},
        {planted.root / "outside.png", false},
        {"Linked", false}, // a link that leads out of the folder
        {"..", false},
        {"", false},
    };
    // The pictures outside Images do exist on disk, so a null result for them means the lookup
    // kept to its folder. "../outside.png" is reduced to its bare name, which Images does not
    // have, whereas "..\\Jay" is reduced to Jay and found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResourcesManager::LoadImage(c.name) != nullptr, c.found);
    }
}

class ContentPictureBubbleTest : public ghostline::testing::PhoneTest {};

TEST_F(ContentPictureBubbleTest, ANameTheImageStoreRefusesFindsNothingOutsideTheContent) {
    PlantedPictures planted;
    plat::LogCapture log;
    ASSERT_TRUE(MessageBoxCtrler::resourceImageLoader); // as the phone installs it
    // Both sources must give the same result: the two paths that lead outside add nothing, and
    // they do not stop the third name from being loaded.
    for (bool fromImageStore : {true, false}) {
        MessageBoxCtrler box;
        box.SetAttachedImage({"../../outside.png", "../beside.png", "Jay.png"}, fromImageStore, -1);
        EXPECT_EQ(box.attachedImages.size(), 1u) << fromImageStore; // Jay only
    }
}
