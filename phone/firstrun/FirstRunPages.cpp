/*
 * Builds the first-run pages in code and wires them to their controllers and to the story.
 * AddFirstRunPages creates the controllers on the phone object, ConnectFirstRunPages gives the
 * story hooks that show, prepare and hide pages, and BuildFirstRunView creates the nodes and hands
 * each controller its widgets. Controllers must be added before the other two steps, since both
 * take them from MainUI. The hooks find pages by category and name when called, so they hold no
 * pointers to page nodes.
 */
#include "phone/firstrun/FirstRunPages.h"

#include "foundation/AppDataManager.h"
#include "narrative/CharacterManager.h"
#include "phone/LocalizedText.h"
#include "phone/PhonePages.h"
#include "phone/UIUtility.h"
#include "phone/firstrun/PermissionPageCtrler.h"
#include "phone/firstrun/QuizPageCtrler.h"
#include "phone/firstrun/RegisterPageCtrler.h"
#include "phone/firstrun/WelcomePageCtrler.h"
#include "phone/theme/Theme.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

namespace ghostline {

using namespace plat::ui;
using plat::Colour;
namespace E = FirstRunElements;

namespace {

// The first run's own interface texts.
namespace Terms {
constexpr const char* PermissionTitle = "ZAVForum/PermissionTitle";
constexpr const char* PermissionIntro = "ZAVForum/PermissionIntro";
constexpr const char* PermissionCamera = "ZAVForum/PermissionCamera";
constexpr const char* PermissionLocation = "ZAVForum/PermissionLocation";
constexpr const char* PermissionPictures = "ZAVForum/PermissionPictures";
constexpr const char* AgreeBtnLabel = "ZAVForum/AgreeBtnLabel";
constexpr const char* RegisterTitle = "ZAVForum/RegisterTitle";
constexpr const char* PortraitHint = "ZAVForum/PortraitHint";
constexpr const char* NameHint = "ZAVForum/NameHint";
constexpr const char* EmailHint = "ZAVForum/EmailHint";
constexpr const char* RegisterBtnLabel = "ZAVForum/RegisterBtnLabel";
constexpr const char* QuizTitle = "ZAVForum/QuizTitle";
constexpr const char* NextBtnLabel = "ZAVForum/NextBtnLabel";
constexpr const char* BadEndTitle = "ZAVForum/BadEndTitle";
constexpr const char* RestartBtnLabel = "ZAVForum/RestartBtnLabel";
} // namespace Terms

constexpr Colour kFieldBackground = Colour::White();
constexpr Colour kPlaceholderInk = Colour::Rgba8(160, 164, 178);
constexpr Colour kBadEndBackground = Colour::Rgba8(12, 6, 8);
constexpr Colour kBadEndInk = Colour::Rgba8(210, 40, 48);

// A full-screen page below the status bar, fading in and out.
UIElement& Page(Node& parent, const char* name, const Colour& background) {
    // The node's name gets a suffix, but the element below keeps the bare name, which is the one
    // the show and hide calls look up.
    Node& page = parent.CreateChild(std::string(name) + " Page");
    page.StretchToParent(0, 0, theme::kStatusBarHeight, 0);
    page.AddWidget<Image>(background);
    page.AddWidget<CanvasGroup>();
    auto& element = page.AddWidget<UIElement>(E::Category, name);
    element.showAnimation = {UIAnimKind::Fade, 0.3f, Ease::OutQuad};
    element.hideAnimation = {UIAnimKind::Fade, 0.25f, Ease::InQuad};
    return element;
}

void Header(Node& page, const char* term) {
    Node& header = page.CreateChild("Header");
    // Anchored along the whole top edge with its pivot there: a width delta of 0 makes the bar as
    // wide as the page, and the height delta is its full height, growing downwards.
    header.SetAnchors({0, 1}, {1, 1});
    header.SetPivot({0.5f, 1});
    header.SetSizeDelta({0, theme::kHeaderHeight});
    header.SetAnchoredPosition({0, 0});
    header.AddWidget<Image>(theme::kHeader);
    StretchedLabel(header, "Title", theme::kTitleFont, theme::kHeaderText, TextAnchor::MiddleCenter,
                   term)
        .bold = true;
}

// A wide accent button near the bottom of a page.
UIButton& BigButton(Node& page, const std::string& name, const char* term, float fromBottom) {
    Node& n = page.CreateChild(name);
    // Anchored to the bottom centre, so fromBottom counts upwards from the page's lower edge.
    n.Place({0.5f, 0}, {0, fromBottom}, {520, 96});
    Image& bg = n.AddWidget<Image>(theme::kAccent);
    UIButton& b = n.AddWidget<UIButton>();
    b.targetGraphic = &bg;
    StretchedLabel(n, "Text", theme::kBodyFont + 2, Colour::White(), TextAnchor::MiddleCenter, term)
        .bold = true;
    return b;
}

// A text at a fixed place of a page.
Text& TextAt(Node& page, const std::string& name, Vec2 position, Vec2 size, float fontSize,
             const Colour& color, TextAnchor align, const char* term = nullptr) {
    Node& n = page.CreateChild(name);
    // Anchored to the top centre, so callers pass a negative y to move the text down the page.
    n.Place({0.5f, 1}, position, size);
    // Callers get the inner label, not the placed node, so they can style it or hand it to a
    // controller that fills it. Without a term the label has no localized text of its own.
    Text& t = StretchedLabel(n, "Text", fontSize, color, align, term);
    return t;
}

// Stacks a background, a padded area holding the typed text and the hint in the same place, and a
// thin accent line along the bottom. The y position is measured from the page's top, negative
// downwards.
InputField& Field(Node& page, const std::string& name, float y, const char* hint,
                  ContentType type) {
    Node& n = page.CreateChild(name);
    n.Place({0.5f, 1}, {0, y}, {560, 88});
    n.AddWidget<Image>(kFieldBackground);
    InputField& f = n.AddWidget<InputField>();
    f.contentType = type;
    // The limit applies to every field made here, the e-mail address as well as the name.
    f.characterLimit = 40;
    Node& area = n.CreateChild("Text Area");
    area.StretchToParent(24, 24, 0, 0);
    f.textComponent =
        &StretchedLabel(area, "Text", theme::kBodyFont, theme::kInk, TextAnchor::MiddleLeft);
    // The field is one line high, so long input must not break onto a second line.
    f.textComponent->wrap = false;
    f.placeholder = &StretchedLabel(area, "Placeholder", theme::kBodyFont, kPlaceholderInk,
                                    TextAnchor::MiddleLeft, hint);
    Node& line = n.CreateChild("Underline");
    line.SetAnchors({0, 0}, {1, 0});
    line.SetPivot({0.5f, 0});
    line.SetSizeDelta({0, 3});
    line.SetAnchoredPosition({0, 0});
    // The line ignores pointer hits, so it does not take taps meant for the field.
    line.AddWidget<Image>(theme::kAccent).raycastTarget = false;
    return f;
}

void BuildWelcome(Node& parent, WelcomePageCtrler& welcome) {
    UIElement& element = Page(parent, E::Welcome, Colour::Black());
    Node& page = element.GetNode();
    page.StretchToParent(); // over the status bar too
    Node& picture = page.CreateChild("Intro");
    picture.StretchToParent();
    RawImage& image = picture.AddWidget<RawImage>();
    image.raycastTarget = false;
    // There is no picture yet, so the image starts disabled and only the page's black background
    // shows.
    image.SetEnabled(false);
    welcome.selfElement = &element;
    welcome.videoPlayerImg = &image;
}

// Lays out the explanation of the permissions and one agree button. Nothing is requested here: the
// tap goes to the controller's AgreePermission.
void BuildPermission(Node& parent, PermissionPageCtrler& permission, FirstRunView& v) {
    UIElement& element = Page(parent, E::Permission, theme::kPageBackground);
    Node& page = element.GetNode();
    Header(page, Terms::PermissionTitle);
    TextAt(page, "Intro", {0, -150}, {620, 150}, theme::kBodyFont, theme::kInk,
           TextAnchor::UpperLeft, Terms::PermissionIntro);
    // Each pair is a row's text term and its icon colour; the array order is the order on the page
    // from top to bottom.
    const std::pair<const char*, Colour> items[] = {
        {Terms::PermissionCamera, Colour::Rgba8(232, 120, 60)},
        {Terms::PermissionLocation, Colour::Rgba8(76, 176, 96)},
        {Terms::PermissionPictures, theme::kAccent},
    };
    // Rows sit at -330, -500 and -670: each is 150 high and the step is 170, which leaves a gap of
    // 20.
    float y = -330;
    for (const auto& [term, colour] : items) {
        // The term also serves as the row's node name, so the rows have distinct names.
        Node& row = page.CreateChild(term);
        row.Place({0.5f, 1}, {0, y}, {620, 150});
        row.AddWidget<Image>(Colour::White()).raycastTarget = false;
        Node& dot = row.CreateChild("Icon");
        dot.Place({0, 0.5f}, {24, 0}, {72, 72});
        Image& icon = dot.AddWidget<Image>(colour);
        // The disc itself is white; the row's colour comes from the image, so the rows can use the
        // same shape.
        icon.SetSprite(Sprite{theme::DiscTexture(Colour::White())});
        icon.raycastTarget = false;
        Node& text = row.CreateChild("Text");
        text.StretchToParent(120, 20, 10, 10);
        StretchedLabel(text, "Label", theme::kSmallFont + 2, theme::kInk, TextAnchor::MiddleLeft,
                       term);
        y -= 170;
    }
    v.agreeButton = &BigButton(page, "Agree", Terms::AgreeBtnLabel, 90);
    // The listener keeps a raw pointer to the controller, which must therefore live as long as the
    // button can be pressed.
    PermissionPageCtrler* p = &permission;
    v.agreeButton->onClick.AddListener([p] { p->AgreePermission(); });
    permission.selfElement = &element;
}

// Builds the portrait picker, the two input fields and the register button. The view and the
// controller both receive plain pointers to the same widgets, so replacing one of them means
// updating both.
void BuildRegister(Node& parent, RegisterPageCtrler& reg, FirstRunView& v) {
    UIElement& element = Page(parent, E::Register, theme::kPageBackground);
    Node& page = element.GetNode();
    Header(page, Terms::RegisterTitle);

    Node& portrait = page.CreateChild("Portrait");
    portrait.Place({0.5f, 1}, {0, -170}, {240, 240});
    Image& placeholder = portrait.AddWidget<Image>(theme::kDivider);
    placeholder.SetSprite(Sprite{theme::DiscTexture(Colour::White(), 128)});
    // The button covers the whole portrait square; the plus sign and the picture inside it ignore
    // pointer hits, so a tap on either still reaches it.
    v.portraitButton = &portrait.AddWidget<UIButton>();
    v.portraitButton->targetGraphic = &placeholder;
    Node& plus = portrait.CreateChild("Plus");
    plus.StretchToParent();
    Text& plusText = plus.AddWidget<Text>("+", 96);
    plusText.color = theme::kSubtleInk;
    plusText.alignment = TextAnchor::MiddleCenter;
    plusText.raycastTarget = false;
    // Created after the plus sign, so it is drawn above it.
    Node& pictureRoot = portrait.CreateChild("Picture");
    pictureRoot.StretchToParent();
    Image& picture = pictureRoot.AddWidget<Image>();
    // A picture that is not square keeps its proportions instead of being stretched to the 240 by
    // 240 frame.
    picture.preserveAspect = true;
    picture.raycastTarget = false;
    // Hidden at first because no portrait is set yet, which leaves the disc and plus sign visible.
    pictureRoot.SetActive(false);
    TextAt(page, "Portrait Hint", {0, -420}, {560, 50}, theme::kSmallFont, theme::kSubtleInk,
           TextAnchor::MiddleCenter, Terms::PortraitHint);

    // The fields are 88 high and 120 apart, which leaves 32 between them.
    v.nameField = &Field(page, "Name", -510, Terms::NameHint, ContentType::Standard);
    v.emailField = &Field(page, "Email", -630, Terms::EmailHint, ContentType::EmailAddress);
    v.registerButton = &BigButton(page, "Register", Terms::RegisterBtnLabel, 90);

    RegisterPageCtrler* r = &reg;
    v.portraitButton->onClick.AddListener([r] { r->SelectImageAndCropIt(); });
    v.registerButton->onClick.AddListener([r] { r->DoRegistration(); });
    reg.registerPageElement = &element;
    reg.portraitImg = &picture;
    reg.portraitImgRoot = &pictureRoot;
    // The plus sign is what the controller treats as the placeholder; the grey disc behind it is
    // not handed over.
    reg.placeholderImg = &plusText;
    reg.nameField = v.nameField;
    reg.emailField = v.emailField;
}

// Builds one quiz page. It is called once for each of the two controllers, with a different
// element name each time, so the pages are identical in layout but separate in state.
void BuildQuiz(Node& parent, const char* name, QuizPageCtrler& quiz, FirstRunView::Quiz& v) {
    UIElement& element = Page(parent, name, theme::kPageBackground);
    // Replaces the fades that Page has just set, so the quiz pages slide instead.
    element.showAnimation = {UIAnimKind::SlideFromRight, 0.3f, Ease::OutQuad};
    element.hideAnimation = {UIAnimKind::SlideFromLeft, 0.3f, Ease::InQuad};
    Node& page = element.GetNode();
    Header(page, Terms::QuizTitle);
    // Made without a term, as is the question below: both labels are handed to the controller to
    // fill.
    v.progress = &TextAt(page, "Progress", {0, -130}, {600, 50}, theme::kSmallFont,
                         theme::kSubtleInk, TextAnchor::MiddleCenter);
    Text& question = TextAt(page, "Question", {0, -200}, {620, 180}, theme::kBodyFont + 4,
                            theme::kInk, TextAnchor::MiddleCenter);
    question.bold = true;

    Node& options = page.CreateChild("Options");
    options.Place({0.5f, 1}, {0, -410}, {620, 560});
    auto& column = options.AddWidget<VerticalLayoutGroup>();
    column.spacing = 18;
    // Rows keep their preferred height of 96 instead of sharing out the column. Five rows with
    // four gaps of 18 take 552 of the 560 available; a sixth would run past the end.
    column.childForceExpandHeight = false;
    // Only one option row is built; the controller receives it as its template together with the
    // column it belongs to.
    Node& option = options.CreateChild("Option");
    option.AddWidget<LayoutElement>().SetPreferredHeight(96);
    Image& bg = option.AddWidget<Image>(Colour::White());
    Button& tap = option.AddWidget<Button>();
    tap.targetGraphic = &bg;
    auto& slot = option.AddWidget<QuizOptUICtrler>();
    slot.selectedColor = theme::kReplyCard;
    Node& text = option.CreateChild("Text");
    text.StretchToParent(28, 28, 0, 0);
    StretchedLabel(text, "Label", theme::kBodyFont, theme::kInk, TextAnchor::MiddleLeft);

    v.optionsRoot = &options;
    v.nextButton = &BigButton(page, "Next", Terms::NextBtnLabel, 90);
    QuizPageCtrler* q = &quiz;
    v.nextButton->onClick.AddListener([q] { q->GoToNextQuestion(); });
    // The end of the quiz is checked once the page has finished hiding, not when the next button
    // is pressed, so the check does not cut the slide short.
    element.onHideFinished.AddListener([q] { q->CheckQuizEnd(); });
    quiz.selfElement = &element;
    quiz.progressLabel = v.progress;
    quiz.quesionLocalize = &question;
    quiz.optionTemplate = &option;
    quiz.optsRoot = &options;
}

void BuildBadEnd(Node& parent, FirstRunView& v) {
    UIElement& element = Page(parent, E::BadEnd, kBadEndBackground);
    Node& page = element.GetNode();
    TextAt(page, "Title", {0, -420}, {620, 200}, theme::kTitleFont + 14, kBadEndInk,
           TextAnchor::MiddleCenter, Terms::BadEndTitle)
        .bold = true;
    v.restartButton = &BigButton(page, "Restart", Terms::RestartBtnLabel, 160);
    // The press hides this page through the button's own target list, separately from the listener
    // that resets the game.
    v.restartButton->hideTargets.push_back({E::Category, E::BadEnd});
    v.restartButton->onClick.AddListener([] {
        // Looked up at the press, not when the page is built, so the page does not depend on the
        // story existing yet; without a story or a reset hook the listener does nothing.
        FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
        if (story && story->hooks.resetGame)
            story->hooks.resetGame();
    });
}

// Logs a name that finds no page, for example one whose controller was absent when the view was
// built.
void ShowElement(const char* name, bool instant) {
    if (!UIElement::ShowElement(E::Category, name, instant))
        plat::Log::Warning(std::string("first run: no page ") + name + " on screen");
}

} // namespace

// Adds the page controllers to the phone object and links them. ui.sounds must already be set,
// because its current value is copied into the permission page.
void AddFirstRunPages(plat::GameObject& phone, MainUI& ui, bool firstRun) {
    // The welcome page and its video player are only needed on a first run; BuildFirstRunView
    // skips the page when ui.welcome is null.
    if (firstRun) {
        ui.welcome = &phone.AddComponent<WelcomePageCtrler>();
        ui.welcome->videoPlayer = &phone.AddComponent<plat::VideoPlayer>();
    }
    ui.permission = &phone.AddComponent<PermissionPageCtrler>();
    ui.permission->seMgr = ui.sounds;
    ui.registration = &phone.AddComponent<RegisterPageCtrler>();
    // Read once here: without a character manager at this moment, the registration page is left
    // without its collection.
    if (CharacterManager* characters = CharacterManager::GetInstanceDirectly())
        ui.registration->characterDataCollection = characters->charDataCollection;
    ui.quiz = &phone.AddComponent<QuizPageCtrler>();
    ui.quiz2 = &phone.AddComponent<QuizPageCtrler>();
    // The two quiz controllers refer to each other, so both must exist before they are linked.
    ui.quiz->anotherQuizeCtrler = ui.quiz2;
    ui.quiz2->anotherQuizeCtrler = ui.quiz;
}

// Gives the story its means of driving the pages. The hooks act only when called, so the view may
// be built afterwards, but the quiz controllers must already be in ui.
void ConnectFirstRunPages(MainUI& ui) {
    FunctionsManager& story = FunctionsManager::Instance();
    PageSequenceHooks& seq = story.pageSequence;
    seq.pageCount = int(E::Sequence.size());
    seq.quizPage = E::QuizPage;
    seq.showPage = [](int index, bool immediate) {
        // An index outside the sequence is ignored before it can reach the array access or change
        // what is on screen.
        if (index < 0 || index >= int(E::Sequence.size()))
            return;
        // The backdrop goes up at once, so what lies behind it does not show through while a page
        // fades in.
        UIElement::ShowElement(E::Category, E::Backdrop, true);
        ShowElement(E::Sequence[size_t(index)], immediate);
    };
    // The pointers are copied into the hook now; a controller assigned to ui later would not be
    // seen by it.
    QuizPageCtrler* first = ui.quiz;
    QuizPageCtrler* second = ui.quiz2;
    seq.prepareQuiz = [first, second] {
        // Both controllers are initialised before the first loads its question, since the two are
        // linked and should start from the same state.
        for (QuizPageCtrler* q : {first, second})
            if (q)
                q->Init();
        if (first)
            first->LoadCurrentQuestion();
    };
    seq.showHome = [] {
        // The sequence's pages go instantly while the backdrop is hidden without the instant flag,
        // so the home page is uncovered by the backdrop alone.
        for (const char* name : E::Sequence)
            UIElement::HideElement(E::Category, name, true);
        UIElement::HideElement(E::Category, E::Backdrop);
    };
    // A handler installed earlier is kept; this is only the default.
    if (!story.hooks.showBadEndPage)
        story.hooks.showBadEndPage = [] {
            UIElement::ShowElement(E::Category, E::Backdrop, true);
            ShowElement(E::BadEnd, false);
        };
    // Passes start-up messages to the shared window. If no window exists the text is only logged
    // and onClose never runs, so anything waiting for it does not continue.
    AppDataManager::Instance().hooks.showMessage = [](const std::string& titleKey,
                                                      const std::string& messageKey,
                                                      AppStartHooks::Done onClose) {
        UIUtility::ShowLocalizedMsg(titleKey, messageKey, std::move(onClose));
    };
}

// Builds the page nodes under one root and returns pointers to the widgets. The nodes belong to
// the tree, so those pointers are valid only while it exists.
std::unique_ptr<FirstRunView> BuildFirstRunView(Canvas&, Node& root, MainUI& ui) {
    auto v = std::make_unique<FirstRunView>();
    Node& pages = root.CreateChild("First Run");
    pages.StretchToParent();
    // Below the message windows, which are the last of the phone's own layers.
    if (Node* windows = root.Find("Message Windows"))
        pages.SetSiblingIndex(windows->SiblingIndex());
    v->root = &pages;

    // Created first, so it lies beneath the pages added after it.
    UIElement& backdrop = Page(pages, E::Backdrop, theme::kPageBackground);
    backdrop.GetNode().StretchToParent(0, 0, theme::kStatusBarHeight, 0);
    // A page without its controller is left out, and its widgets in the returned view stay unset.
    // The bad-end page needs no controller and is built regardless.
    if (ui.permission)
        BuildPermission(pages, *ui.permission, *v);
    if (ui.registration)
        BuildRegister(pages, *ui.registration, *v);
    if (ui.quiz)
        BuildQuiz(pages, E::Quiz1, *ui.quiz, v->quiz[0]);
    if (ui.quiz2)
        BuildQuiz(pages, E::Quiz2, *ui.quiz2, v->quiz[1]);
    BuildBadEnd(pages, *v);
    // Built last, so the welcome page lies above its siblings.
    if (ui.welcome)
        BuildWelcome(pages, *ui.welcome);

    // The new pages start hidden, without animation. The ancestor test limits this to elements
    // under this root, leaving others of the same category alone.
    for (UIElement* e : UIElement::All())
        if (e->category == E::Category && e->GetNode().IsChildOf(&pages))
            e->Hide(true);
    // With a welcome page, the first run covers the screen immediately; otherwise the pages stay
    // hidden until a hook shows one.
    if (ui.welcome) {
        backdrop.Show(true);
        ui.welcome->selfElement->Show(true);
    }
    return v;
}

} // namespace ghostline
