// The first run headless: the app data's one-time start-up, the page sequence and its stages,
// registration's checks, the quiz's saved answers, the reset through the pages, the intro.
#include "FirstRunHarness.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "phone/PhonePages.h"
#include "phone/firstrun/PermissionPageCtrler.h"
#include "phone/firstrun/QuizPageCtrler.h"
#include "phone/firstrun/RegisterPageCtrler.h"
#include "phone/firstrun/WelcomePageCtrler.h"
#include "platform/image/Image.h"
#include "platform/localization/Localization.h"
#include "platform/location/FixedLocationProvider.h"
#include "platform/render/FrameCapture.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "services/LocationServiceMgr.h"
#include "services/NativeServices.h"
#include "story/FunctionsManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ghostline::testing {
namespace {

namespace E = FirstRunElements;

// The launch of a new player: the welcome page with its intro comes before the permission page.
MainUIOptions FirstRun() {
    MainUIOptions o;
    o.firstRun = true;
    return o;
}

// A registered player whose reset goes through the pages.
MainUIOptions Registered() {
    // firstRun keeps its default, so the story starts during the first frames without any page
    // being shown.
    MainUIOptions o;
    o.pageSequence = true;
    return o;
}

// The pages without a welcome page or a start: the test starts the sequence.
MainUIOptions PagesOnly() {
    // With startStory off, the story store stays uninitialised until the page sequence reaches its
    // end or a test calls Init().
    MainUIOptions o;
    o.pageSequence = true;
    o.startStory = false;
    return o;
}

// The gallery answers one picture file and the crop view hands it back in the asked size, as
// the native pages do; the settings it was asked with are kept.
struct PortraitPicker {
    // Installs itself in the shared NativeServices with lambdas that capture `this`, so it has to
    // outlive the picks made through it. The destructor puts back a default NativeServices as a
    // whole, which also drops handlers a test set afterwards. The picture lies beside the harness
    // folder, not in it, so it is deleted here separately.
    explicit PortraitPicker(const std::string& dir) : path(dir + "-picked.png") {
        EXPECT_TRUE(plat::WritePng(plat::Image::Filled(800, 600, 200, 90, 40), path));
        NativeServices& n = NativeServices::Shared();
        n.pickImage = [this](const std::string&, NativeServices::PathAnswer a) { a(path); };
        n.cropImage = [this](plat::Image image, const CropSettings& s,
                             NativeServices::ImageAnswer a) {
            // This is the picture as the page hands it to the crop view, after scaling down, which
            // lets tests check the scaling. The answer is a plain picture of the requested size,
            // whatever was passed in.
            picked = image;
            asked = s;
            a(plat::Image::Filled(s.resultWidth, s.resultHeight, 200, 90, 40));
        };
    }
    ~PortraitPicker() {
        NativeServices::Shared() = NativeServices();
        std::filesystem::remove(path);
    }
    std::string path;
    plat::Image picked;
    CropSettings asked;
};

// Fills the fields directly and runs ten frames, so a message or a page change has settled when it
// returns. The portrait is not part of it: a test that needs one picks it beforehand.
void Register(FirstRunHarness& h, const std::string& name, const std::string& email) {
    h.Pages().nameField->SetText(name);
    h.Pages().emailField->SetText(email);
    h.Ui().registration->DoRegistration();
    h.Run(1);
}

// Chooses the option slot `index` of the quiz page showing and presses next.
void Answer(FirstRunHarness& h, QuizPageCtrler& page, int index) {
    // at() throws on an index without a slot instead of reading past the end.
    page.SelectOption(page.optUICtrlers.at(size_t(index)));
    page.GoToNextQuestion();
    h.Run(1);
}

TEST(AppDataStart, RunsOnceAndEachLaunchStartsInTraditionalChinese) {
    FirstRunHarness h(Registered());
    AppDataManager& app = AppDataManager::Instance();
    int channels = 0, asks = 0;
    // The hooks can be set here because constructing the harness builds the scene without running
    // a frame, so the start-up has not happened yet.
    app.hooks.createNotificationChannel = [&](const NotificationChannel& c) {
        ++channels;
        EXPECT_EQ(c.id, "MobileNotification");
        EXPECT_EQ(c.name, "Default Game Channel");
        EXPECT_EQ(c.description, "Generic notifications");
    };
    app.hooks.requestPermissions = [&](const std::vector<AppPermission>& asked,
                                       AppStartHooks::PermissionAnswers answer) {
        ++asks;
        EXPECT_EQ(asked.size(), 5u);
        std::vector<PermissionAnswer> all;
        for (AppPermission p : asked)
            all.push_back({p, true});
        // Answers within the request itself, with all five permissions granted.
        answer(all);
    };
    h.Run(1);
    ASSERT_TRUE(h.Ui().store->IsInited()) << "a registered player's story starts at once";
    EXPECT_TRUE(app.InitFinished());
    // The player switches to English; a second start-up in the same process changes nothing.
    plat::Localization::Shared().SetCurrentLanguage("en");
    // The live language and the stored one are both changed, so the checks can tell a start-up
    // that leaves English alone from a launch that sets Chinese again.
    ESCacheMgr::Instance().Save(AppDataManager::PlayerLanguageKey, std::string("English"));
    // Tries three ways back into the start-up: the call, the routine itself and the page sequence.
    // The counts of one channel and one request below show that none of them repeats it.
    app.StartInit();
    h.Engine().Routines().Start(nullptr, app.Init());
    FunctionsManager::Instance().StartShowPage(false, true);
    h.Run(1);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(plat::Localization::Shared().CurrentLanguageCode(), "en");
    // Stores the English choice before the restart, so the new launch has to replace it.
    h.Ui().store->SaveDataNow();

    h.Restart(Registered());
    h.Run(1);
    EXPECT_EQ(plat::Localization::Shared().CurrentLanguageCode(), "zh-TW");
    EXPECT_EQ(ESCacheMgr::Instance().Load<std::string>(AppDataManager::PlayerLanguageKey),
              "繁體中文");
}

TEST(AppDataStart, AShortPermissionAnswerShowsTheBoxAndAsksAgain) {
    FirstRunHarness h(PagesOnly());
    AppDataManager& app = AppDataManager::Instance();
    int asks = 0, arStarts = 0;
    app.hooks.requestPermissions = [&](const std::vector<AppPermission>& asked,
                                       AppStartHooks::PermissionAnswers answer) {
        std::vector<PermissionAnswer> answers;
        for (AppPermission p : asked)
            answers.push_back({p, true});
        // The first request gets one answer fewer than it asked for, the second gets them all.
        if (++asks == 1)
            answers.pop_back(); // the pictures were never answered
        answer(answers);
    };
    // Every pass of the page sequence enables the AR camera; the permissions' own callback
    // does so once more, only after a full answer.
    app.hooks.enableARCamera = [&] {
        ++arStarts;
        return false;
    };
    h.Run(0.2);
    h.Ui().permission->AgreePermission();
    h.Run(1);
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(h.ShownMessage(), FirstRunHarness::Message("PermissionNotEnough"));
    EXPECT_EQ(arStarts, 1) << "the permissions' callback ran without every answer";
    h.CloseMessage();
    // Closing the box is what brings the second request, within the frames CloseMessage runs; the
    // agree button is not pressed again. The full answer then adds the one AR start that takes the
    // count from 1 to 2.
    EXPECT_EQ(asks, 2);
    EXPECT_EQ(h.ShownMessage(), "");
    EXPECT_EQ(arStarts, 2);
}

TEST(PageSequence, EachStoredProgressShowsItsPage) {
    struct Case {
        int progress;
        bool noIncrement;
        // Null has to be tested before building a std::string from this, as the checks below do.
        const char* shown; // nullptr: the home stage
        bool initRuns;
    };
    // Without noIncrement the stored progress is counted up before the page is chosen: {0, false}
    // becomes 1 and shows registration, {1, false} becomes 2 and shows the quiz, and {2, false}
    // becomes 3, the page count, and ends at home just as {3, true} does.
    const Case cases[] = {
        {0, true, E::Permission, false}, // the first page, without the start-up
        {0, false, E::Register, true},   {1, false, E::Quiz1, true},
        {3, true, nullptr, true}, // progress at the page count: the story and home
        {2, false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        // A new harness for each case starts with an emptied folder, so no progress is left over
        // from the case before.
        FirstRunHarness h(PagesOnly());
        ESCacheMgr::Instance().Save(AppDataManager::PageProgress, int32_t(c.progress));
        h.Run(0.2);
        FunctionsManager::Instance().StartShowPage(false, c.noIncrement);
        h.Run(1);
        EXPECT_EQ(AppDataManager::Instance().isInited, c.initRuns);
        for (const char* page : E::Sequence)
            EXPECT_EQ(FirstRunHarness::Shows(page), c.shown && std::string(page) == c.shown)
                << page;
        EXPECT_EQ(h.Ui().store->IsInited(), c.shown == nullptr);
        EXPECT_EQ(FirstRunHarness::Shows(E::Backdrop), c.shown != nullptr);
        if (c.shown && std::string(c.shown) == E::Quiz1) {
            EXPECT_EQ(h.Pages().quiz[0].progress->GetText(), "1 / 2");
        }
    }
}

TEST(PageSequence, ASavedBlackScreenShowsHomeOnlyOnceTheModeIsUpAgain) {
    for (bool hunted : {false, true}) {
        SCOPED_TRACE(hunted);
        FirstRunHarness h(Registered());
        h.Run(1);
        // This first launch exists to leave a save with the black screen on and the mode chosen by
        // the loop; the launch after the restart is the one under test.
        FunctionsManager::Instance().hooks.setVariable("isBlackScreen", true);
        ESCacheMgr::Instance().Save(AppDataManager::HuntedModeKey, hunted);
        h.Ui().store->SaveDataNow();

        // Where the player stands and the target the mode had: its set-up can complete.
        ESCacheMgr::Instance().Save(LocationServiceMgr::BlackScreenTargetInfoKey,
                                    std::string("25.05,121.5"));
        h.Ui().store->SaveDataNow();
        // The harness installs its own position in its constructor and not in Restart, so this one
        // stays in force for the second launch. It shares the target's longitude and lies 0.01
        // degrees of latitude from it, roughly 1.1 km.
        plat::LocationProvider::Install(
            std::make_shared<plat::FixedLocationProvider>(25.04, 121.5));

        h.Restart(Registered());
        FunctionsManager& story = FunctionsManager::Instance();
        std::vector<bool> modes;
        StoryHooks::Done ready;
        // The warning is held open: the mode is not set up until the player closes it.
        story.hooks.showHauntedModeMsg = [&](bool huntedMode, StoryHooks::Done onClose) {
            modes.push_back(huntedMode);
            ready = std::move(onClose);
        };
        int homes = 0;
        // The original is copied out before it is replaced. The wrapper counts the call and passes
        // it on, so home is still shown.
        auto home = story.pageSequence.showHome;
        story.pageSequence.showHome = [&] {
            ++homes;
            home();
        };
        h.Run(1);
        // Exactly one warning, carrying the mode that was saved.
        ASSERT_EQ(modes, std::vector<bool>{hunted});
        EXPECT_EQ(homes, 0) << "home before the mode was set up";
        // Calling an empty std::function throws, so the test stops here if the warning never came.
        ASSERT_TRUE(ready);
        ready();
        h.Run(1);
        EXPECT_EQ(homes, 1);
        plat::LocationProvider::Install(nullptr);
    }
}

TEST(Registration, RefusesWithTheFirstFailingCheckAndKeepsWhatPassed) {
    struct Case {
        const char* name;
        const char* email;
        bool portrait;
        const char* message; // nullptr: registered
        bool nameStored, emailStored;
    };
    // A story character's name, localized and as its "Display Name" field.
    const std::string character = [] {
        // This harness is there to load the dialogue database. The name is copied into a
        // std::string because the database may go with it at the end of the lambda.
        FirstRunHarness h(PagesOnly());
        return std::string(
            DialogueSystem::Instance().Database().FindActor(2)->displayName.Get("zh-TW", "en"));
    }();
    // The checks run in the order name, e-mail, portrait, and a value is stored as soon as its own
    // check passes. For "me@@example.com" the name is therefore stored and the address is not;
    // without a portrait both are stored and the player is still refused. The table holds a
    // pointer into `character`, which must outlive it.
    const Case cases[] = {
        {"", "me@example.com", true, "NameInvalidMsg", false, false},
        {character.c_str(), "me@example.com", true, "NameInvalidMsg", false, false},
        {"Mei", "me@@example.com", true, "EmailInvalidMsg", true, false},
        {"Mei", "me@-example.com", true, "EmailInvalidMsg", true, false},
        {"Mei", "me@localhost", false, "NoPortraitMsg", true, true}, // a domain without a dot
        {"Mei", "mei.chen+ghost@school.edu.tw", true, nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.email);
        FirstRunHarness h(PagesOnly());
        PortraitPicker picker(h.Dir());
        ESCacheMgr& cache = ESCacheMgr::Instance();
        cache.Save(AppDataManager::PageProgress, int32_t(1));
        h.Run(0.2);
        // Progress 1 without the increment opens the registration page.
        FunctionsManager::Instance().StartShowPage(true, true);
        h.Run(1);
        ASSERT_TRUE(FirstRunHarness::Shows(E::Register));
        if (c.portrait) {
            h.Ui().registration->SelectImageAndCropIt();
            h.Run(1);
        }
        Register(h, c.name, c.email);
        EXPECT_EQ(h.ShownMessage(), c.message ? FirstRunHarness::Message(c.message) : "");
        EXPECT_EQ(cache.KeyExists(AppDataManager::PlayerNameKey), c.nameStored);
        EXPECT_EQ(cache.KeyExists(AppDataManager::PlayerEmailKey), c.emailStored);
        EXPECT_EQ(FirstRunHarness::Shows(E::Register), c.message != nullptr);
        EXPECT_EQ(FirstRunHarness::Shows(E::Quiz1), c.message == nullptr);
        // A refusal leaves the progress at 1, so the same page would come up again; success moves
        // it to 2, the quiz.
        EXPECT_EQ(cache.Load<int32_t>(AppDataManager::PageProgress), c.message ? 1 : 2);
    }
}

TEST(Registration, ThePortraitIsPickedScaledCroppedAndStored) {
    FirstRunHarness h(PagesOnly());
    PortraitPicker picker(h.Dir());
    h.Run(0.2);
    RegisterPageCtrler& reg = *h.Ui().registration;
    reg.SelectImageAndCropIt();
    h.Run(1);
    EXPECT_EQ(picker.picked.width, 800) << "a picture within 1024 px stays as it is";
    EXPECT_TRUE(picker.asked.oval);
    EXPECT_EQ(picker.asked.aspectRatio, 1);
    EXPECT_TRUE(picker.asked.transparentBackground);
    EXPECT_EQ(picker.asked.resultWidth, 512);
    EXPECT_EQ(picker.asked.resultHeight, 512);
    auto saved = ESCacheMgr::Instance().LoadImage(AppDataManager::PlayerPortraitKey);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 512);
    EXPECT_TRUE(reg.portraitImgRoot->ActiveSelf());
    EXPECT_FALSE(plat::ui::UIAnimation::ButtonsLocked()) << "the buttons stayed locked";

    // A bigger picture is brought down to 1024 on its longer side; a cancelled pick changes
    // nothing.
    ASSERT_TRUE(plat::WritePng(plat::Image::Filled(3000, 1500, 1, 2, 3), picker.path));
    reg.SelectImageAndCropIt();
    h.Run(1);
    EXPECT_EQ(picker.picked.width, 1024);
    EXPECT_EQ(picker.picked.height, 512);
    // An empty path is how a cancelled pick is answered.
    NativeServices::Shared().pickImage = [](const std::string&, NativeServices::PathAnswer a) {
        a("");
    };
    // Clears the portrait from the picks above. Without this the page would still show it, and the
    // check could not tell whether the cancelled pick had brought one in.
    reg.Reset();
    reg.SelectImageAndCropIt();
    h.Run(1);
    EXPECT_FALSE(reg.portraitImgRoot->ActiveSelf());
    EXPECT_TRUE(FirstRunHarness::Shows(E::Register) || !reg.registerPageElement->IsVisible());
    // A cancelled pick has to release the buttons too, not just one that ends with a portrait.
    EXPECT_FALSE(plat::ui::UIAnimation::ButtonsLocked());
}

TEST(Registration, HasPlayerRegisteredFreshAfterRegistrationAndAfterAReset) {
    FirstRunHarness h(PagesOnly());
    PortraitPicker picker(h.Dir());
    h.Run(0.2);
    EXPECT_FALSE(AppDataManager::HasPlayerRegistered());
    ESCacheMgr::Instance().Save(AppDataManager::PageProgress, int32_t(1));
    FunctionsManager::Instance().StartShowPage(false, true);
    h.Ui().registration->SelectImageAndCropIt();
    h.Run(1);
    Register(h, "Mei", "mei@example.com");
    EXPECT_TRUE(AppDataManager::HasPlayerRegistered());
    // PagesOnly does not start the story, so the store is initialised by hand before it can be
    // reset.
    h.Ui().store->Init();
    h.Ui().store->ResetGame();
    // The reset empties the stored name, yet the player still counts as registered, so the name
    // alone cannot be used to tell.
    EXPECT_TRUE(AppDataManager::HasPlayerRegistered());
    EXPECT_EQ(ESCacheMgr::Instance().Load<std::string>(AppDataManager::PlayerNameKey), "");
}

TEST(Quiz, AnswersAreSavedAsChosenAndKeptAcrossARestart) {
    FirstRunHarness h(PagesOnly());
    ESCacheMgr& cache = ESCacheMgr::Instance();
    // Progress 2 is the quiz; both questions belong to this one step, which is why it reaches 3
    // after the second answer.
    cache.Save(AppDataManager::PageProgress, int32_t(2));
    h.Run(0.2);
    FunctionsManager::Instance().StartShowPage(false, true);
    h.Run(1);
    QuizPageCtrler& first = *h.Ui().quiz;
    QuizPageCtrler& second = *h.Ui().quiz2;
    ASSERT_TRUE(FirstRunHarness::Shows(E::Quiz1));
    first.GoToNextQuestion(); // nothing chosen
    h.Run(1);
    EXPECT_EQ(h.ShownMessage(), FirstRunHarness::Message("OptNotSelectedMsg"));
    EXPECT_FALSE(cache.KeyExists("Quiz1Ans"));
    h.CloseMessage();
    // Slots count from 0 and the text keys from 1, so slot 2 shows option O3. The saved answer is
    // the slot index.
    EXPECT_EQ(first.optUICtrlers[2]->ContentKey(), "ZAVForum/Quiz1O3");

    Answer(h, first, 2);
    EXPECT_EQ(cache.Load<int32_t>("Quiz1Ans"), 2);
    ASSERT_TRUE(FirstRunHarness::Shows(E::Quiz2));
    // The second page starts at question index 1, shown to the player as "2 / 2".
    EXPECT_EQ(second.currentQuestionIndex, 1);
    // -1 stands for no choice, since 0 is the first option.
    EXPECT_EQ(second.currentSelectedOptIndex, -1) << "the choice carried over";
    for (QuizOptUICtrler* slot : second.optUICtrlers)
        EXPECT_FALSE(slot->Selected());
    EXPECT_EQ(h.Pages().quiz[1].progress->GetText(), "2 / 2");
    Answer(h, second, 0);
    EXPECT_EQ(cache.Load<int32_t>("Quiz2Ans"), 0);
    EXPECT_EQ(cache.Load<int32_t>(AppDataManager::PageProgress), 3);
    EXPECT_TRUE(h.Ui().store->IsInited()) << "the last answer did not move the sequence on";
    h.Run(2.5);
    EXPECT_EQ(h.ShownMessage(), FirstRunHarness::Message("WelcomeToZAVMsg"));

    h.Restart(PagesOnly());
    // The default of -1 tells a lost answer from a stored one, which matters for the second
    // question, where the answer is 0.
    EXPECT_EQ(ESCacheMgr::Instance().Load<int32_t>("Quiz1Ans", -1), 2);
    EXPECT_EQ(ESCacheMgr::Instance().Load<int32_t>("Quiz2Ans", -1), 0);
}

TEST(PageSequence, AResetLeadsThroughRegistrationAndTheQuizBeforeTheStoryRestarts) {
    FirstRunHarness h(Registered());
    PortraitPicker picker(h.Dir());
    h.Run(1);
    DialogDataManager& store = *h.Ui().store;
    ASSERT_TRUE(store.IsInited());
    EXPECT_FALSE(FirstRunHarness::Shows(E::Backdrop));
    // Opens the registration page and leaves the store resetting. The story restarts when the last
    // quiz answer ends the sequence, so IsResetting() holds through all the pages between.
    store.ResetGame();
    h.Run(1);
    EXPECT_TRUE(store.IsResetting());
    ASSERT_TRUE(FirstRunHarness::Shows(E::Register));
    EXPECT_EQ(h.Pages().nameField->GetText(), "");

    h.Ui().registration->SelectImageAndCropIt();
    h.Run(1);
    Register(h, "Mei", "mei@example.com");
    ASSERT_TRUE(FirstRunHarness::Shows(E::Quiz1));
    EXPECT_TRUE(store.IsResetting()) << "the story restarted before the quiz";
    Answer(h, *h.Ui().quiz, 0);
    Answer(h, *h.Ui().quiz2, 1);
    EXPECT_FALSE(store.IsResetting());
    EXPECT_FALSE(AppDataManager::Instance().resetGame);
    // The restarted story has the name typed in during the reset, so registration has to be
    // finished before the restart fills the Lua variables.
    EXPECT_EQ(DialogueSystem::Instance().Lua().GetVariable("name"), plat::DynValue("Mei"));
    EXPECT_FALSE(FirstRunHarness::Shows(E::Backdrop));
}

TEST(Welcome, TheLongIntroPlaysOnceThenTheShortOneAndOneThatFailsIsSkipped) {
    FirstRunHarness h(FirstRun());
    h.Run(0.2);
    WelcomePageCtrler& welcome = *h.Ui().welcome;
    EXPECT_EQ(welcome.PlayingIntro(), "IntroLong.mp4");
    EXPECT_TRUE(FirstRunHarness::Shows(E::Welcome));
    EXPECT_FALSE(FirstRunHarness::Shows(E::Permission));

    // Quitting during the long intro: the next start plays the short one, to its end.
    h.Restart(FirstRun());
    h.Run(0.2);
    EXPECT_EQ(h.Ui().welcome->PlayingIntro(), "IntroShort.mp4");
    // Headless frames outrun the decoder's thread, which the picture clock waits for.
    h.RunUntil([&] { return h.Ui().welcome->PlayingIntro().empty(); });
    EXPECT_EQ(h.Ui().welcome->PlayingIntro(), "");
    EXPECT_TRUE(AppDataManager::Instance().introPlayed);
    EXPECT_FALSE(FirstRunHarness::Shows(E::Welcome));
    EXPECT_TRUE(FirstRunHarness::Shows(E::Permission));

    // Stopped before the folder is deleted, so nothing written on quitting can land in the emptied
    // folder. The Stop inside Restart then finds nothing left to do.
    h.Stop();
    std::filesystem::remove_all(h.Dir()); // a new player, whose intro is missing
    h.Restart(FirstRun());
    // Set between the restart and the first frame, before the welcome page has chosen its video.
    // With the folder emptied the long intro is due again, so this is the name it tries.
    h.Ui().welcome->longIntroName = "NoSuchIntro.mp4";
    h.RunUntil([] { return FirstRunHarness::Shows(E::Permission); });
    // RunUntil gives up after 20 s without failing, so the outcome is checked again here.
    EXPECT_FALSE(FirstRunHarness::Shows(E::Welcome));
    EXPECT_TRUE(FirstRunHarness::Shows(E::Permission));
}

} // namespace
} // namespace ghostline::testing
