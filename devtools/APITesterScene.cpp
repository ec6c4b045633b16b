/*
 * Builds the service tester's page and the objects behind it, and wires the two together. One
 * inactive object holds the components; the hooks, buttons, status text and preview are then
 * attached, and the object is activated last so that the tester starts with its pointers in place.
 * A button calls an APITester operation, whose result comes back through onStatus or the preview
 * plane. The callbacks hold references to the tester, the labels, the engine and the canvas, so
 * those have to live as long as the page can be used.
 */
#include "devtools/APITesterScene.h"

#include "devtools/APITester.h"
#include "devtools/SceneTests.h"
#include "foundation/GameNotificationMgr.h"
#include "foundation/ResourcesManager.h"
#include "foundation/TimeManager.h"
#include "media/SubtitleDisplayer.h"
#include "media/TextAsset.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Node.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "services/BackendAPI.h"
#include "services/CloudVisionManager.h"
#include "services/LocationServiceMgr.h"
#include "services/MicManager.h"
#include "services/ScreenshotManager.h"
#include "services/SpeechRecogManager.h"

#include <deque>

namespace ghostline {

using namespace plat::ui;
using plat::Colour;

namespace {

const Colour kInk = Colour::Rgba8(30, 30, 40);

// The child is named "Text", and the location button's label is later found by that name. Rich
// text is off so that places such as "<25.06,121.5>" appear as written, and the label takes no
// raycasts, which leaves clicks to the button under it.
Text& Label(Node& parent, const std::string& text, float size, TextAnchor align,
            const Colour& colour = kInk) {
    Node& n = parent.CreateChild("Text");
    n.StretchToParent(10, 10, 0, 0);
    Text& t = n.AddWidget<Text>(text, size);
    t.color = colour;
    t.alignment = align;
    t.richText = false;
    t.raycastTarget = false;
    return t;
}

// Adds one button to a row. The node carries the label as its name, and its image is the graphic
// the button acts on.
Button& Tile(Node& row, const std::string& label, std::function<void()> click) {
    Node& n = row.CreateChild(label);
    auto& image = n.AddWidget<Image>(Colour::Rgba8(52, 110, 200));
    auto& button = n.AddWidget<Button>();
    button.targetGraphic = &image;
    Label(n, label, 22, TextAnchor::MiddleCenter, Colour::White());
    button.onClick.AddListener(std::move(click));
    return button;
}

} // namespace

APITester& BuildAPITesterScene(plat::Engine& engine, Canvas& canvas, std::function<void()> back) {
    plat::GameObject& services = engine.CreateObject("API test services");
    services.SetActive(false); // the values are set before they wake up
    auto& mic = services.AddComponent<MicManager>();
    auto& tester = services.AddComponent<APITester>();
    tester.micManager = &mic;
    tester.speechRecogManager = &SpeechRecogManager::Instance();
    tester.cloudVisionManager = &CloudVisionManager::Instance();
    tester.screenshotManager = &services.AddComponent<ScreenshotManager>();
    tester.locationServiceMgr = &LocationServiceMgr::Instance();
    tester.backendAPI = &BackendAPI::Instance();
    tester.speaker = &services.AddComponent<plat::AudioSource>();
    // The game's notification manager keeps it in the save and shows it at its time.
    tester.scheduleNotification = [](int, const std::string& title, const std::string& body,
                                     double delaySeconds) {
        // Looked up at each call, because the manager may not exist. Without it, or when it hands
        // out no notification, the tester gets false and logs the failure. The id passed in is not
        // used.
        GameNotificationMgr* mgr = GameNotificationMgr::GetInstanceDirectly();
        std::optional<ScheduledNotification> n = mgr ? mgr->CreateNotification() : std::nullopt;
        if (!n)
            return false;
        n->title = title;
        n->body = body;
        // The delay becomes a point in game time at the moment of the call: 15 seconds gives the
        // current time plus 15.
        n->fireTime = TimeManager::CurrentTime().AddSeconds(delaySeconds);
        mgr->Schedule(*n);
        return true;
    };

    Node& page = canvas.Root().CreateChild("API tester");
    page.StretchToParent();
    page.AddWidget<Image>(Colour::Rgba8(242, 244, 248));

    Node& grid = page.CreateChild("Buttons");
    // Anchored along the top edge with the pivot there too, so the grid spans the page's width and
    // takes the upper 720 units.
    grid.SetAnchors({0, 1}, {1, 1});
    grid.SetPivot({0.5f, 1});
    grid.SetSizeDelta({0, 720});
    auto& layout = grid.AddWidget<VerticalLayoutGroup>();
    layout.spacing = 8;
    layout.padding = {12, 12, 12, 12};
    // Three buttons to a row.
    Node* row = nullptr;
    // Starts as a full row, so the first call of slot makes one and row is never null when it is
    // returned. The 20 buttons below fill six rows and put two in a seventh.
    int inRow = 3;
    auto slot = [&]() -> Node& {
        if (inRow == 3) {
            row = &grid.CreateChild("Row");
            auto& h = row->AddWidget<HorizontalLayoutGroup>();
            h.spacing = 8;
            inRow = 0;
        }
        ++inRow;
        return *row;
    };

    // Each operation listed here takes no arguments and returns nothing, so one member pointer
    // type fits them all.
    struct Entry {
        const char* label;
        void (APITester::*run)();
    } entries[] = {
        {"拍照", &APITester::TakePhoto},
        {"相簿", &APITester::ShowGallery},
        {"截圖", &APITester::DoScreenshot},
        {"存截圖", &APITester::SaveScreenshot},
        {"刪截圖", &APITester::DeleteScreenshot},
        {"人臉偵測", &APITester::DoFaceDetection},
        {"文字辨識", &APITester::DoOCR},
        {"錄音", &APITester::StartRecording},
        {"播放錄音", &APITester::PlayRecording},
        {"語音辨識", &APITester::DoSpeechRecognition},
        {"附近地點", &APITester::DoNearBySchoolSearch},
        {"在學校嗎", &APITester::CheckIsAtSchool},
        {"最近的店", &APITester::SearchNearestStore},
        {"本地通知", &APITester::ScheduleLocalNotification},
        {"排程推播", &APITester::SchedulePush},
        {"測試推播", &APITester::TestPush},
    };
    // The member pointer is copied into the click handler, since the table is local and gone once
    // this function returns.
    for (const Entry& e : entries)
        Tile(slot(), e.label, [&tester, run = e.run] { (tester.*run)(); });
    Button& loc = Tile(slot(), "位置服務", [&tester] { tester.ToggleLocService(); });
    Text* locLabel = loc.GetNode().Find("Text")->GetWidget<Text>();
    // An empty label changes only whether the button can be pressed and leaves its words alone;
    // ToggleLocService uses that for its first call.
    tester.setLocServiceToggle = [&loc, locLabel](bool interactable, const std::string& label) {
        loc.SetInteractable(interactable);
        if (!label.empty())
            locLabel->SetText(label);
    };
    // The two scene tests: the preview pasted into the portrait template, and a subtitle file.
    auto& patchTest = services.AddComponent<ApplyPatchTest>();
    // If the picture is missing, baseTex keeps its default and the page is still built.
    if (auto base = ResourcesManager::LoadImage("PortraitPatch"))
        patchTest.baseTex = *base;
    Tile(slot(), "貼圖測試", [&tester, &patchTest] {
        if (!tester.LastScreenshot())
            return;
        // A copy, so deleting the screenshot later does not take the patch away. The preview plane
        // is read at the click, which is why it may be created further down.
        patchTest.patch = *tester.LastScreenshot();
        patchTest.rawImg = tester.previewPlane;
        patchTest.ApplyPatch();
    });
    Tile(slot(), "字幕測試", [&engine, &canvas] {
        // Kept for the process: a displayer reads its file while it shows it.
        static std::deque<TextAsset> files;
        std::optional<TextAsset> file = TextAsset::Load("Subtitles/Memory01_zh-TW", ".srt");
        if (!file)
            return;
        // Appending to a deque leaves its earlier elements where they are, so displayers from
        // earlier presses keep valid pointers. A vector could move them.
        files.push_back(std::move(*file));
        plat::GameObject& object = engine.CreateObject("Subtitle example");
        auto& displayer = object.AddComponent<SubtitleDisplayer>();
        displayer.Subtitle = &files.back();
        Node& lines = canvas.Root().CreateChild("Subtitle lines");
        lines.Place({0.5f, 0}, {0, 430}, {680, 80});
        displayer.Text = &Label(lines, "", 26, TextAnchor::MiddleCenter);
        displayer.Text2 = &Label(lines, "", 26, TextAnchor::MiddleCenter);
        object.AddComponent<Example>();
    });
    Tile(slot(), "返回遊戲", std::move(back));

    Node& status = page.CreateChild("Status");
    status.SetAnchors({0, 0}, {1, 1});
    // The status fills what lies between the other two parts: 420 units stay free below for the
    // preview, and 740 above, which is the grid's 720 and a gap of 20.
    status.SetOffsetMin({12, 420});
    status.SetOffsetMax({-12, -740});
    status.AddWidget<Image>(Colour::White());
    Text& statusText = Label(status, "", 24, TextAnchor::UpperLeft);
    tester.onStatus = [&statusText](const std::string& text) { statusText.SetText(text); };

    Node& preview = page.CreateChild("Preview");
    preview.Place({0.5f, 0}, {0, 12}, {400, 400});
    tester.previewPlane = &preview.AddWidget<RawImage>();
    // Hidden until ShowPreview has a picture to show; DeleteScreenshot hides it again.
    preview.SetActive(false);

    // Has to follow the assignments above, because APITester::Start installs its callbacks once
    // and only on the managers it finds then.
    services.SetActive(true);
    return tester;
}

} // namespace ghostline
