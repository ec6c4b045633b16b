/*
 * Builds the phone's home page on top of an existing main view: six tab views, a bar with five
 * tabs and an eye button, and the unread dots. The page builders create nodes, hand pointers to
 * them to the page controllers and attach listeners that call back into those controllers.
 * BuildHomeView depends on its order: the views are registered with the home controller first,
 * then filled, then the buttons and subscriptions are added, and last the default tab is chosen.
 * The handlers hold plain pointers and references, so the controllers and the returned HomeView
 * must live as long as the events can fire.
 */
#include "phone/home/HomeView.h"

#include "narrative/DialogDataManager.h"
#include "phone/ForumUICtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/HomePageCtrler.h"
#include "phone/LocalizedText.h"
#include "phone/MainUIView.h"
#include "phone/MapPageCtrler.h"
#include "phone/MapPageView.h"
#include "phone/MemoryPageCtrler.h"
#include "phone/NotificationListCtrler.h"
#include "phone/PhonePages.h"
#include "phone/SettingUICtrler.h"
#include "phone/home/HomeTerms.h"
#include "phone/theme/Icons.h"
#include "phone/theme/Theme.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIAnimation.h"
#include "services/map/GoogleMapViewCtrler.h"
#include "story/FunctionsManager.h"
#include "story/HauntedModeEvents.h"

namespace ghostline {

using namespace plat::ui;
using plat::Colour;

namespace {

constexpr float kSubTabHeight = 80;    // the messenger's friends/notifications strip
constexpr float kTabButtonWidth = 120; // six fit across: five tabs and the eye
constexpr float kCoverHeight = 96;     // the forum's cover strip
constexpr float kSettingRowHeight = 116;
// Counts the labelled tabs only. The eye button is extra, which is why positions that leave room
// for it divide by kTabCount + 1.
constexpr int kTabCount = 5;

// Makes a full-width bar on the parent's top or bottom edge. Both anchors share one y, so the
// size's y is the height itself, and the pivot on the same edge makes the bar extend inwards. The
// image lets presses through; a caller that wants them caught turns raycastTarget back on, as the
// home tab bar does.
Node& EdgeBar(Node& parent, const std::string& name, bool top, float height, const Colour& c) {
    Node& n = parent.CreateChild(name);
    n.SetAnchors({0, top ? 1.f : 0.f}, {1, top ? 1.f : 0.f});
    n.SetPivot({0.5f, top ? 1.f : 0.f});
    n.SetSizeDelta({0, height});
    n.SetAnchoredPosition({0, 0});
    n.AddWidget<Image>(c).raycastTarget = false;
    return n;
}

// A vertical scroll view filling `parent`; returns the content node (a column).
Node& ScrollColumn(Node& parent, float padding, float spacing) {
    Node& scrollNode = parent.CreateChild("Scroll View");
    scrollNode.StretchToParent();
    ScrollRect& scroll = scrollNode.AddWidget<ScrollRect>();
    Node& viewport = scrollNode.CreateChild("Viewport");
    viewport.StretchToParent();
    viewport.AddWidget<RectMask>();
    viewport.AddWidget<Image>(Colour::Clear()); // catches drags between the entries
    Node& content = viewport.CreateChild("Content");
    // Anchored and pivoted at the top, the content grows downwards as entries are added, so the
    // first entry stays at the top.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& column = content.AddWidget<VerticalLayoutGroup>();
    column.padding = {padding, padding, padding, padding};
    column.spacing = spacing;
    column.childForceExpandHeight = false;
    // The width stays that of the viewport through the anchors; the height follows the column's
    // preferred height, which gives the scroll view its range.
    content.AddWidget<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize);
    scroll.content = &content;
    scroll.viewport = &viewport;
    scroll.movementType = MovementType::Clamped;
    return content;
}

// The initial's size scales with the portrait: a size of 72 gives a font size of 72 * 0.45 = 32.4.
// The label gets no term, since its letter belongs to the author and not to the localization.
Node& Portrait(Node& parent, float size) {
    Node& portrait = parent.CreateChild("Portrait");
    portrait.Place({0, 0.5f}, {0, 0}, {size, size});
    portrait.AddWidget<Image>().raycastTarget = false;
    StretchedLabel(portrait, "Initial", size * 0.45f, Colour::White(), TextAnchor::MiddleCenter)
        .bold = true;
    return portrait;
}

// A post as the list shows it: author and time, the text, its first picture, the comment
// count and the "new" mark.
Node& PostTemplate(Node& parent, const std::string& name, bool clickable) {
    // Serves both as the list's entry template and as the player's post panel. Child names matter:
    // BuildForumPage looks up "Foot" by name, and a renamed foot would stay visible in the panel.
    Node& e = parent.CreateChild(name);
    Image& bg = e.AddWidget<Image>(Colour::White());
    auto& column = e.AddWidget<VerticalLayoutGroup>();
    column.padding = {26, 26, 18, 14};
    column.spacing = 10;
    column.childForceExpandHeight = false;

    Node& head = e.CreateChild("Head");
    head.AddWidget<LayoutElement>().SetPreferredHeight(76);
    Portrait(head, 72);
    Node& nameNode = head.CreateChild("Name");
    // The insets run left, right, top, bottom. In the 76-high head the name covers 4 to 38 from
    // the top and the time 40 to 72, both starting at 90 to clear the 72-wide portrait.
    nameNode.StretchToParent(90, 0, 4, 38);
    Text& nameText = nameNode.AddWidget<Text>("", theme::kNameFont + 3);
    nameText.color = theme::kInk;
    nameText.bold = true;
    nameText.wrap = false;
    // Post content is shown as written: with rich text off, markup characters in a name, time or
    // message stay plain characters.
    nameText.richText = false;
    nameText.raycastTarget = false;
    Node& timeNode = head.CreateChild("Time");
    timeNode.StretchToParent(90, 0, 40, 4);
    Text& timeText = timeNode.AddWidget<Text>("", theme::kSmallFont - 3);
    timeText.color = theme::kSubtleInk;
    timeText.wrap = false;
    timeText.richText = false;
    timeText.raycastTarget = false;

    Node& message = e.CreateChild("Message");
    Text& t = message.AddWidget<Text>("", theme::kBodyFont);
    t.color = theme::kInk;
    t.richText = false;
    t.raycastTarget = false;
    t.lineSpacing = 1.15f;

    Node& picture = e.CreateChild("Picture");
    auto& le = picture.AddWidget<LayoutElement>();
    le.SetPreferredHeight(280);
    Image& pic = picture.AddWidget<Image>();
    // Pictures of any shape fit into the 280-high area without being stretched.
    pic.preserveAspect = true;
    pic.raycastTarget = false;
    // Starts hidden, so a post without a picture needs no extra step.
    picture.SetActive(false);

    Node& foot = e.CreateChild("Foot");
    foot.AddWidget<LayoutElement>().SetPreferredHeight(40);
    Node& icon = foot.CreateChild("Comment Icon");
    icon.Place({0, 0.5f}, {0, 0}, {34, 34});
    Image& iconImg = icon.AddWidget<Image>();
    iconImg.SetSprite(Sprite{theme::IconTexture(theme::Icon::Comment, theme::kSubtleInk, 64)});
    iconImg.raycastTarget = false;
    Node& comments = foot.CreateChild("Comments");
    // The left inset of 46 clears the 34-wide icon, and the 120 on the right keeps the count away
    // from the 84-wide "new" mark.
    comments.StretchToParent(46, 120, 0, 0);
    Text& ct = comments.AddWidget<Text>("", theme::kSmallFont - 2);
    ct.color = theme::kSubtleInk;
    ct.alignment = TextAnchor::MiddleLeft;
    ct.wrap = false;
    ct.richText = false;
    ct.raycastTarget = false;
    Node& mark = foot.CreateChild("New");
    mark.Place({1, 0.5f}, {0, 0}, {84, 36});
    mark.AddWidget<Image>(theme::kBadge).raycastTarget = false;
    StretchedLabel(mark, "Text", theme::kBadgeFont, Colour::White(), TextAnchor::MiddleCenter,
                   HomeTerms::PostNewMark)
        .bold = true;
    // Hidden by default; a post counts as not new until something switches the mark on.
    mark.SetActive(false);

    // Only list entries react to a press. The page change is given as data, by the names of the
    // group and the page, so both names must match the ones the pages are registered under.
    if (clickable) {
        auto& button = e.AddWidget<UIButton>();
        button.targetGraphic = &bg;
        button.showTargets.push_back({"Pages", "PostThread"});
    }
    return e;
}

// Builds the cover strip and the scrolling list below it, with the player's post panel as a child
// of that same list. The entry template goes under `templates` instead, so it is not itself a row
// of the list. The forum controller receives its pointers before SyncView is called.
ForumPageView BuildForumPage(Node& viewNode, Node& templates, ForumUICtrler& forum) {
    ForumPageView v;
    v.page = &viewNode;
    Node& cover = EdgeBar(viewNode, "Cover", true, kCoverHeight, Colour::White());
    cover.GetWidget<Image>()->SetSprite(
        Sprite{theme::BandsTexture(theme::kHeader, theme::kAccent, 360, 48)});
    Node& logo = cover.CreateChild("Logo");
    logo.Place({0, 0.5f}, {28, 0}, {60, 60});
    logo.AddWidget<Image>().SetSprite(
        Sprite{theme::IconTexture(theme::Icon::Forum, Colour::White(), 96)});
    Text& headline = StretchedLabel(cover, "Headline", theme::kTitleFont - 4, Colour::White(),
                                    TextAnchor::MiddleLeft, HomeTerms::ForumHeadline);
    // Stretches the label anew to start at 104: the logo ends at 28 + 60 = 88, which leaves a gap
    // of 16.
    headline.GetNode().StretchToParent(104, 20, 0, 0);
    headline.bold = true;

    Node& area = viewNode.CreateChild("List Area");
    area.StretchToParent(0, 0, kCoverHeight, 0);
    Node& list = ScrollColumn(area, 18, 16);
    v.list = &list;

    // The player's post panel: the prepared post and the post button.
    Node& panel = PostTemplate(list, "Player Post Panel", false);
    panel.GetWidget<Image>()->SetColor(theme::kReplyCard);
    Node& hint = panel.CreateChild("Hint");
    hint.AddWidget<LayoutElement>().SetPreferredHeight(34);
    StretchedLabel(hint, "Text", theme::kSmallFont - 2, theme::kAccent, TextAnchor::MiddleLeft,
                   HomeTerms::PlayerPostHint)
        .bold = true;
    // The template has already added its own children, so the hint has to be moved to the front to
    // stand above the author's line.
    hint.SetAsFirstSibling();
    // The comment count and the "new" mark make no sense on a post that has not been sent yet.
    if (Node* foot = panel.Find("Foot"))
        foot->SetActive(false);
    Node& post = panel.CreateChild("Post Button");
    post.AddWidget<LayoutElement>().SetPreferredHeight(76);
    Image& postBg = post.AddWidget<Image>(theme::kAccent);
    v.postButton = &post.AddWidget<UIButton>();
    v.postButton->targetGraphic = &postBg;
    StretchedLabel(post, "Text", theme::kBodyFont, Colour::White(), TextAnchor::MiddleCenter,
                   HomeTerms::PlayerPostBtnLabel)
        .bold = true;
    // Hidden until the panel controller, which gets this node as postPanelObj below, has a post to
    // offer.
    panel.SetActive(false);
    v.panel = &panel;

    Node& entry = PostTemplate(templates, "Post Entry", true);
    forum.entryTemplate = &entry;
    forum.postRootNode = &list;
    forum.postPanelCtrler.postPanelObj = &panel;
    forum.postPanelCtrler.postBtn = v.postButton;
    forum.postPanelCtrler.content.BindView(panel);
    // The listener keeps a pointer to a member of the forum controller, so the controller must
    // outlive the button.
    PlayerPostPanelCtrler* panelCtrl = &forum.postPanelCtrler;
    v.postButton->onClick.AddListener([panelCtrl] { panelCtrl->OnPostButtonPressed(); });
    // Runs once the template, the list and the panel are all set. At this point the unread badge
    // does not exist yet; BuildHomeView calls SyncView again after making it.
    forum.SyncView();
    return v;
}

// An on/off switch: the grey pill with its knob on the left; while on, the toggle's graphic,
// the accent pill with the knob on the right, covers it.
Toggle& Switch(Node& row) {
    Node& sw = row.CreateChild("Switch");
    sw.Place({1, 0.5f}, {-30, 0}, {112, 60});
    Image& track = sw.AddWidget<Image>();
    track.SetSprite(Sprite{theme::SwitchTexture(false, theme::kDivider)});
    Toggle& toggle = sw.AddWidget<Toggle>();
    toggle.targetGraphic = &track;
    Node& on = sw.CreateChild("On");
    on.StretchToParent();
    Image& onImg = on.AddWidget<Image>();
    onImg.SetSprite(Sprite{theme::SwitchTexture(true, theme::kAccent)});
    // The "On" picture covers the track, so it must let presses through to the switch below it.
    onImg.raycastTarget = false;
    toggle.graphic = &onImg;
    return toggle;
}

// Makes a white row with the label on the left; callers add their control at the right edge. A
// null term is not used here: each row names its own.
Node& SettingRow(Node& list, const std::string& name, const char* term) {
    Node& row = list.CreateChild(name);
    row.AddWidget<LayoutElement>().SetPreferredHeight(kSettingRowHeight);
    row.AddWidget<Image>(Colour::White());
    Text& label =
        StretchedLabel(row, "Label", theme::kBodyFont, theme::kInk, TextAnchor::MiddleLeft, term);
    label.GetNode().StretchToParent(32, 300, 0, 0);
    Node& divider = EdgeBar(row, "Divider", false, 2, theme::kDivider);
    // Moves only the left end of the line, to 32, so that it starts level with the label. The
    // bottom stays at 0 and the height at 2.
    divider.SetOffsetMin({32, 0});
    return row;
}

// Builds the rows, then hands the controls to the settings controller, then attaches the
// listeners, and calls Init last. The order lets Init work with a complete page.
SettingPageView BuildSettingsPage(Node& viewNode, SettingUICtrler& settings, MainUI& ui) {
    SettingPageView v;
    v.page = &viewNode;
    Node& list = viewNode.CreateChild("Rows");
    list.StretchToParent(0, 0, 24, 0);
    auto& column = list.AddWidget<VerticalLayoutGroup>();
    column.childForceExpandHeight = false;

    Node& language = SettingRow(list, "Language", HomeTerms::SettingLanguage);
    Node& drop = language.CreateChild("Dropdown");
    drop.Place({1, 0.5f}, {-30, 0}, {260, 72});
    drop.AddWidget<Image>(theme::kReplyCard);
    v.language = &drop.AddWidget<Dropdown>();
    v.language->itemHeight = 80;
    v.language->itemTextColor = theme::kInk;
    Text& caption =
        StretchedLabel(drop, "Caption", theme::kBodyFont, theme::kInk, TextAnchor::MiddleCenter);
    caption.GetNode().StretchToParent(12, 12, 0, 0);
    // The caption has no term because the dropdown itself writes the chosen option into it.
    v.language->captionText = &caption;

    Node& se = SettingRow(list, "Sound Effects", HomeTerms::SettingSoundEffects);
    v.soundEffects = &Switch(se);

    Node& music = SettingRow(list, "Music Volume", HomeTerms::SettingMusicVolume);
    Node& sliderNode = music.CreateChild("Slider");
    sliderNode.Place({1, 0.5f}, {-30, 0}, {280, 60});
    sliderNode.AddWidget<Image>(Colour::Clear()); // the whole strip takes presses
    Node& track = sliderNode.CreateChild("Track");
    // Insets of 24 above and below turn the 60-high strip into a bar 12 high, while the whole
    // strip still takes presses.
    track.StretchToParent(0, 0, 24, 24);
    track.AddWidget<Image>(theme::kDivider).raycastTarget = false;
    v.musicVolume = &sliderNode.AddWidget<Slider>();
    Node& fill = track.CreateChild("Fill");
    // Both anchors sit at the left edge, giving the fill no width of its own; as the slider's
    // fillRect it is sized by the slider from the volume.
    fill.SetAnchors({0, 0}, {0, 1});
    fill.SetSizeDelta({0, 0});
    fill.SetPivot({0, 0.5f});
    fill.AddWidget<Image>(theme::kAccent).raycastTarget = false;
    Node& handle = track.CreateChild("Handle");
    handle.SetSizeDelta({44, 44});
    Image& knob = handle.AddWidget<Image>(theme::kAccent);
    knob.SetSprite(Sprite{theme::DiscTexture(Colour::White())});
    // Lets presses on the knob through to the strip, which carries the slider.
    knob.raycastTarget = false;
    v.musicVolume->fillRect = &fill;
    v.musicVolume->handleRect = &handle;
    v.musicVolume->targetGraphic = &knob;

    Node& scroll = SettingRow(list, "Auto Scroll", HomeTerms::SettingAutoScroll);
    v.autoScroll = &Switch(scroll);

    // Returns the row and writes its button through the reference parameter, so one call fills two
    // fields of the page view. The row is made hidden; the flags on the controller decide below
    // whether it shows.
    auto updateRow = [&](const char* name, const char* term, UIButton*& button) -> Node& {
        Node& row = SettingRow(list, name, term);
        Node& b = row.CreateChild("Update");
        b.Place({1, 0.5f}, {-30, 0}, {170, 68});
        Image& bg = b.AddWidget<Image>(theme::kAccent);
        button = &b.AddWidget<UIButton>();
        button->targetGraphic = &bg;
        StretchedLabel(b, "Text", theme::kBodyFont - 2, Colour::White(), TextAnchor::MiddleCenter,
                       HomeTerms::SettingUpdateBtnLabel)
            .bold = true;
        row.SetActive(false);
        return row;
    };
    v.updateSchool =
        &updateRow("Update School", HomeTerms::SettingUpdateSchool, v.updateSchoolButton);
    v.updateLibrary =
        &updateRow("Update Library", HomeTerms::SettingUpdateLibrary, v.updateLibraryButton);

    settings.languageDropdown.dropdown = v.language;
    settings.seToggle = v.soundEffects;
    settings.bgmVolSlider = v.musicVolume;
    settings.privateMsgAutoScrollToggle = v.autoScroll;
    settings.privateMsgDialogUICtrler = ui.messager;
    settings.updateSchoolEntry = v.updateSchool;
    settings.updateLibraryEntry = v.updateLibrary;
    // The flags live in the controller, so a choice made before this page was built still takes
    // effect.
    v.updateSchool->SetActive(settings.updateSchoolEntryShown);
    v.updateLibrary->SetActive(settings.updateLibraryEntryShown);

    // The listeners copy this pointer and not `v`, which is a local that is gone once the function
    // has returned.
    SettingUICtrler* s = &settings;
    Toggle* seToggle = v.soundEffects;
    Toggle* scrollToggle = v.autoScroll;
    seToggle->onValueChanged.AddListener([s](bool on) { s->OnSEToggleChanged(on); });
    scrollToggle->onValueChanged.AddListener([s](bool on) { s->AutoScrollToggle(on); });
    v.musicVolume->onValueChanged.AddListener([s](float vol) { s->OnBGMVolSliderChange(vol); });
    v.updateSchoolButton->onClick.AddListener([s] { s->OnUpdateSchoolPressed(); });
    v.updateLibraryButton->onClick.AddListener([s] { s->OnUpdateLibraryPressed(); });
    settings.Init();
    return v;
}

// A view with a large faint icon and a line: what shows before the map or the camera is
// there.
void Placeholder(Node& viewNode, theme::Icon icon, const char* term, const Colour& bg,
                 const Colour& ink) {
    // The background goes on the node it is given, and the icon and line become its children.
    // Anything added to that node later is drawn over them, which is how the map page hides its
    // placeholder.
    viewNode.AddWidget<Image>(bg).raycastTarget = false;
    Node& pic = viewNode.CreateChild("Placeholder Icon");
    // The 200-high icon centred at +80 reaches down to -20; the 60-high line centred at -70 starts
    // at -40, so 20 stays free between them.
    pic.Place({0.5f, 0.5f}, {0, 80}, {200, 200});
    pic.AddWidget<Image>().SetSprite(Sprite{theme::IconTexture(icon, ink.WithAlpha(0.35f), 200)});
    Text& line = StretchedLabel(viewNode, "Placeholder", theme::kBodyFont, ink,
                                TextAnchor::MiddleCenter, term);
    line.GetNode().Place({0.5f, 0.5f}, {0, -70}, {600, 60});
}

// Keeps the messenger tab's dot on while the friend list or the notification list has
// something unread (their own badges sit on their tabs inside the messenger view).
class HomeBadgeMirror : public plat::Component {
public:
    Node* dot = nullptr;
    // Badge nodes owned by the two lists; null entries are skipped.
    std::vector<Node*> sources;

protected:
    // Checks the badges on every update rather than waiting for an event, so whoever switches a
    // badge need not know about the dot.
    void Update() override {
        bool any = false;
        // Asks for the badge's own state and not whether it is visible on screen. A badge inside
        // the hidden messenger view must still light the dot, as that is just when the player
        // needs it.
        for (Node* s : sources)
            any = any || (s && s->ActiveSelf());
        // Touches the dot only on a change: with one badge on and the dot already on, nothing
        // happens.
        if (dot && dot->ActiveSelf() != any)
            dot->SetActive(any);
    }
};

} // namespace

HomeView::~HomeView() {
    // The story functions outlive the scene's pages.
    if (FunctionsManager* story = FunctionsManager::GetInstanceDirectly()) {
        // The handlers behind these two ids hold plain pointers to the map page, its nodes and the
        // home controller. Left subscribed, the next story event would call into destroyed
        // objects.
        story->modeEvents.targetShown.Unsubscribe(targetShownId);
        story->modeEvents.targetRemoved.Unsubscribe(targetRemovedId);
    }
}

// Adds the tabs to the existing "Home" node and returns the object that holds the pointers to
// them. The result is never null, but stays empty when there is no home controller or no "Home"
// node. The caller must keep it, and `view` and `ui` with it, while tabShown can fire, because the
// handler below uses all three.
std::unique_ptr<HomeView> BuildHomeView(MainUIView& view, MainUI& ui) {
    auto hv = std::make_unique<HomeView>();
    HomePageCtrler* home = ui.home;
    Node* homeNode = view.root ? view.root->Find("Home") : nullptr;
    if (!home || !homeNode)
        return hv;
    Node* pages = homeNode->Find("Tab Pages");
    Node* subTabs = homeNode->Find("Tab Bar");

    // The tab views between the header and the tab bar.
    Node& views = homeNode->CreateChild("Tab Views");
    views.StretchToParent(0, 0, theme::kHeaderHeight, theme::kTabBarHeight);
    // Makes a hidden view and registers it with the home controller. One view is shown at the very
    // end, by ShowAndHideOthers.
    auto addView = [&](const char* name) -> Node& {
        Node& n = views.CreateChild(name);
        n.StretchToParent();
        n.SetActive(false);
        home->AddTabView(name, &n);
        return n;
    };
    // Keep these six calls in the order of HomeTab: tabViews is indexed with its values further
    // down.
    Node& messenger = addView("Messenger View");
    Node& forumNode = addView("Forum View");
    Node& memoriesNode = addView("Memories View");
    Node& mapNode = addView("Map View");
    Node& settingsNode = addView("Settings View");
    Node& cameraNode = addView("Camera View");

    // The friend list and the notification list under the messenger's tab, their own two
    // tabs as a strip along its top.
    if (pages && subTabs) {
        // The existing nodes are moved, not rebuilt, so pointers that other controllers hold to
        // the lists stay valid. Their rectangles are set again because they are relative to the
        // new parent.
        pages->SetParent(&messenger);
        pages->StretchToParent(0, 0, kSubTabHeight, 0);
        subTabs->SetParent(&messenger);
        subTabs->SetAnchors({0, 1}, {1, 1});
        subTabs->SetPivot({0.5f, 1});
        subTabs->SetSizeDelta({0, kSubTabHeight});
        subTabs->SetAnchoredPosition({0, 0});
        // The strip now lies above the lists, so its dividing line moves to the lower edge, where
        // it meets them.
        if (Node* line = subTabs->Find("Top Line")) {
            line->SetAnchors({0, 0}, {1, 0});
            line->SetPivot({0.5f, 0});
        }
        // The bars that mark the chosen sub-tab move to the lower edge for the same reason.
        for (UIButton* b : {view.friendsTab, view.notificationsTab})
            if (b)
                if (Node* bar = b->GetNode().Find("Bar")) {
                    bar->SetAnchors({0, 0}, {1, 0});
                    bar->SetPivot({0.5f, 0});
                    bar->SetAnchoredPosition({0, 0});
                }
    }

    if (ui.forum)
        hv->forum = BuildForumPage(forumNode, *view.templates, *ui.forum);
    if (view.memories.page) {
        view.memories.page->SetParent(&memoriesNode);
        view.memories.page->StretchToParent();
        // The page stays active for good; from now on the tab view around it decides whether it is
        // seen.
        view.memories.page->SetActive(true);
        // Three covers are taller than the tab view: they scroll.
        if (Node* covers = view.memories.page->Find("Covers")) {
            if (auto* column = covers->GetWidget<VerticalLayoutGroup>()) {
                column->padding.top = 32;
                column->padding.bottom = 32;
            }
            // Puts a scroll view around the existing "Covers" node. ScrollColumn does not fit here
            // because it creates a content node of its own.
            Node& scrollNode = view.memories.page->CreateChild("Scroll View");
            scrollNode.StretchToParent();
            ScrollRect& scroll = scrollNode.AddWidget<ScrollRect>();
            Node& viewport = scrollNode.CreateChild("Viewport");
            viewport.StretchToParent();
            viewport.AddWidget<RectMask>();
            viewport.AddWidget<Image>(Colour::Clear());
            covers->SetParent(&viewport);
            // Set up like the content in ScrollColumn: fixed to the top, growing downwards, with
            // the fitter supplying the height.
            covers->SetAnchors({0, 1}, {1, 1});
            covers->SetPivot({0.5f, 1});
            covers->SetSizeDelta({0, 0});
            covers->SetAnchoredPosition({0, 0});
            covers->AddWidget<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize);
            scroll.content = covers;
            scroll.viewport = &viewport;
            scroll.movementType = MovementType::Clamped;
        }
    }
    Node& mapContainer = mapNode.CreateChild("Map Container");
    mapContainer.StretchToParent();
    Placeholder(mapContainer, theme::Icon::Map, HomeTerms::MapPlaceholder, theme::kPageBackground,
                theme::kSubtleInk);
    hv->mapContainer = &mapContainer;
    home->mapContainer = &mapContainer;
    // The map page fills the tab (over the placeholder) when the scene has a map.
    MapPageCtrler* mapPage = plat::Engine::Current().FindObjectOfType<MapPageCtrler>();
    GoogleMapViewCtrler* mapView = GoogleMapViewCtrler::GetInstanceDirectly();
    // Both parts are needed. If either is absent, the placeholder stays and the map callbacks are
    // not set.
    if (mapPage && mapView) {
        BuildMapPage(mapContainer, *mapPage, *mapView);
        // The home page's header and tab bar stand in for the page's own title and close.
        if (plat::ui::Node* bar = mapContainer.FindDeep("TitleBar"))
            bar->SetActive(false);
        // With the title bar hidden, the map can take the space it left.
        if (mapPage->mapRect)
            mapPage->mapRect->StretchToParent();
        // The home controller opens and closes the map through this callback and needs to know
        // nothing about the map page.
        home->setMapVisible = [mapPage](bool visible) {
            if (visible)
                mapPage->Open();
            else
                mapPage->Close();
        };
        // Covers leaving the map by way of another tab. The IsOpen check avoids closing a map that
        // is already closed.
        home->tabShown.Subscribe([mapPage](int shown) {
            if (shown != int(HomeTab::Map) && mapPage->IsOpen())
                mapPage->Close();
        });
        // Black-screen and hunted modes: the player finds the target on the map, which shows
        // over the black picture (the phone's own pages stay covered) until the mode ends.
        if (mapPage->page) {
            Node* pageRoot = mapPage->page;
            Node* screen = view.root;
            Node* container = &mapContainer;
            FunctionsManager& story = FunctionsManager::Instance();
            // The id is kept for the destructor, which has to unsubscribe while the story object
            // lives on.
            hv->targetShownId = story.modeEvents.targetShown.Subscribe(
                [mapPage, pageRoot, screen](const LocInfo&, const LocInfo&, bool) {
                    // Moves the page out of the home tab to the screen's root, since it must show
                    // whichever tab is open.
                    pageRoot->SetParent(screen);
                    pageRoot->SetAnchors({0, 0.05f}, {1, 0.68f}); // under the countdown
                    // With both offsets at zero the anchors alone set the area: on a screen 1000
                    // high it runs from 50 to 680 above the bottom.
                    pageRoot->SetOffsetMin({0, 0});
                    pageRoot->SetOffsetMax({0, 0});
                    if (!mapPage->IsOpen())
                        mapPage->Open();
                });
            hv->targetRemovedId =
                story.modeEvents.targetRemoved.Subscribe([mapPage, pageRoot, container, home] {
                    // The page is already in its tab, so there is nothing to undo. Going on could
                    // close a map the player opened there.
                    if (pageRoot->Parent() == container)
                        return;
                    pageRoot->SetParent(container);
                    pageRoot->StretchToParent();
                    // If the map tab is the one showing, the map stays open in it; if the player
                    // was on another tab, it closes again.
                    if (!home->mapCanvas || !home->mapCanvas->enabled)
                        mapPage->Close();
                });
        }
    }
    Placeholder(cameraNode, theme::Icon::Eye, HomeTerms::CameraPlaceholder, Colour::Black(),
                Colour::White());
    if (ui.settings)
        hv->settings = BuildSettingsPage(settingsNode, *ui.settings, ui);

    // The tab bar.
    Node& bar = EdgeBar(*homeNode, "Home Tab Bar", false, theme::kTabBarHeight, theme::kTabBar);
    // EdgeBar lets presses through, but here a press between two buttons must not reach the page
    // behind the bar.
    bar.GetWidget<Image>()->raycastTarget = true;
    EdgeBar(bar, "Top Line", true, 2, theme::kDivider);
    hv->tabBar = &bar;
    struct TabSpec {
        const char* name;
        theme::Icon icon;
        const char* term;
    };
    // The position in this table is the tab's index: the loop below casts it to HomeTab and also
    // uses it to choose the view and the button.
    const TabSpec specs[kTabCount] = {
        {"Messenger Tab", theme::Icon::Messenger, HomeTerms::TabMessenger},
        {"Forum Tab", theme::Icon::Forum, HomeTerms::TabForum},
        {"Memories Tab", theme::Icon::Memories, HomeTerms::TabMemories},
        {"Map Tab", theme::Icon::Map, HomeTerms::TabMap},
        {"Settings Tab", theme::Icon::Settings, HomeTerms::TabSettings},
    };
    // Shared by the tabs and the eye button. Each button starts in the middle of the bar; its
    // place along the bar is set afterwards, by anchorRatio for the tabs and directly for the eye.
    auto button = [&](const char* name, theme::Icon icon, const char* term) -> UIButton& {
        Node& n = bar.CreateChild(name);
        n.SetAnchors({0.5f, 0}, {0.5f, 1});
        n.SetPivot({0.5f, 0.5f});
        n.SetSizeDelta({kTabButtonWidth, 0});
        n.SetAnchoredPosition({0, 0});
        // The clear image makes the whole cell respond to presses, not just the icon and the
        // label.
        Image& bg = n.AddWidget<Image>(Colour::Clear());
        UIButton& b = n.AddWidget<UIButton>();
        b.targetGraphic = &bg;
        Node& ic = n.CreateChild("Icon");
        ic.Place({0.5f, 1}, {0, -16}, {58, 58});
        Image& img = ic.AddWidget<Image>();
        img.SetSprite(Sprite{theme::IconTexture(icon, theme::kTabIdle)});
        img.raycastTarget = false;
        Text& label = StretchedLabel(n, "Text", theme::kTabFont - 4, theme::kTabIdle,
                                     TextAnchor::MiddleCenter, term);
        label.GetNode().Place({0.5f, 0}, {0, 10}, {kTabButtonWidth, 34});
        label.wrap = false;
        label.bold = true;
        return b;
    };
    for (int i = 0; i < kTabCount; ++i) {
        UIButton& b = button(specs[i].name, specs[i].icon, specs[i].term);
        hv->tabButtons[size_t(i)] = &b;
        HomePageCtrler::ButtonInfo info;
        info.buttonRectTrans = &b.GetNode();
        // Two places for each tab: the first spreads five buttons across the bar, the second six,
        // leaving the last slot to the eye. For i = 2 these are 2.5 / 5 = 0.5 and 2.5 / 6, about
        // 0.417.
        info.anchorRatio = {(i + 0.5f) / kTabCount, (i + 0.5f) / (kTabCount + 1)};
        home->buttonInfos.push_back(info);
        HomePageCtrler::BtnImageInfo img;
        img.img = b.GetNode().Find("Icon")->GetWidget<Image>();
        img.normal = Sprite{theme::IconTexture(specs[i].icon, theme::kTabIdle)};
        img.selected = Sprite{theme::IconTexture(specs[i].icon, theme::kTabSelected)};
        home->btnImgs.push_back(img);
        // The map has its own way in through ShowMapUI; the other tabs just switch views. The
        // index is captured by value, as the loop variable moves on.
        if (HomeTab(i) == HomeTab::Map)
            b.onClick.AddListener([home, i] {
                home->SelectTheBtn(i);
                home->ShowMapUI();
            });
        else
            b.onClick.AddListener([home, i] {
                home->ShowAndHideOthers(i);
                home->SelectTheBtn(i);
            });
    }
    // Sits in the sixth slot, at 5.5 / 6, about 0.917. It gets no entry in buttonInfos or btnImgs,
    // so the tab indices stay 0 to 4.
    UIButton& eye = button("Eye Button", theme::Icon::Eye, nullptr);
    eye.GetNode().SetAnchors({(kTabCount + 0.5f) / (kTabCount + 1), 0},
                             {(kTabCount + 0.5f) / (kTabCount + 1), 1});
    eye.GetNode().Find("Icon")->GetWidget<Image>()->SetSprite(
        Sprite{theme::IconTexture(theme::Icon::Eye, theme::kBadge)});
    // Without a caption below it, the icon can be larger and centred.
    eye.GetNode().Find("Icon")->Place({0.5f, 0.5f}, {0, 0}, {72, 72});
    eye.onClick.AddListener([home] { home->OnEyeIconPressed(); });
    hv->eyeButton = &eye;
    home->eyeButton = &eye.GetNode();

    auto dot = [](Node& parent) -> Node& {
        Node& d = parent.CreateChild("Badge");
        // Placed against the upper right of the icon: 26 to the right of the middle, where the
        // 58-wide icon ends at 29.
        d.Place({0.5f, 1}, {26, -14}, {20, 20});
        d.AddWidget<Image>().SetSprite(Sprite{theme::DiscTexture(theme::kBadge)});
        d.GetWidget<Image>()->raycastTarget = false;
        d.SetActive(false);
        return d;
    };
    hv->forumBadge = &dot(hv->tabButtons[size_t(HomeTab::Forum)]->GetNode());
    hv->messengerBadge = &dot(hv->tabButtons[size_t(HomeTab::Messenger)]->GetNode());
    // The first SyncView ran before the badge existed; this one brings it in line with the forum's
    // unread state.
    if (ui.forum) {
        ui.forum->unreadBadge = hv->forumBadge;
        ui.forum->SyncView();
    }
    // One dot stands for several badges, so it is driven by the mirror and not by either list's
    // controller. Lists that do not exist add no sources, and with none the dot stays off.
    auto& mirror = view.canvas->Owner().AddComponent<HomeBadgeMirror>();
    mirror.dot = hv->messengerBadge;
    if (ui.friendList)
        mirror.sources.push_back(ui.friendList->unreadMsgNotificationUI.rootObj);
    if (ui.notifications)
        for (Node* n : ui.notifications->badgeNodes)
            mirror.sources.push_back(n);

    // tabViews owns the views; these are plain pointers into it, valid only after the addView
    // calls above.
    home->cameraPreviewCanvas = home->tabViews[size_t(HomeTab::Camera)].get();
    home->mapCanvas = home->tabViews[size_t(HomeTab::Map)].get();
    home->defaultTabIndex = int(HomeTab::Messenger);
    home->defaultBtnIndex = int(HomeTab::Messenger);

    // What each view's "RefreshUI" reaches.
    auto& tabs = home->tabViews;
    // Reads the list pointers from `ui` at each refresh, unlike the handlers below, which copy
    // their controller's pointer once.
    tabs[size_t(HomeTab::Messenger)]->refreshUI.Subscribe([&ui] {
        if (ui.friendList)
            ui.friendList->RefreshUI();
        if (ui.notifications)
            ui.notifications->RefreshUI();
    });
    if (ForumUICtrler* forum = ui.forum)
        tabs[size_t(HomeTab::Forum)]->refreshUI.Subscribe([forum] { forum->RefreshUI(); });
    if (MemoryPageCtrler* memories = ui.memories)
        tabs[size_t(HomeTab::Memories)]->refreshUI.Subscribe([memories] { memories->RefreshUI(); });
    if (SettingUICtrler* settings = ui.settings)
        tabs[size_t(HomeTab::Settings)]->refreshUI.Subscribe([settings] { settings->RefreshUI(); });

    // The header's title and the tab labels follow the view shown; leaving the notification
    // list for another tab has the player look at it, as leaving it for the friend list does.
    static constexpr const char* titles[] = {
        nullptr,           HomeTerms::TabForum,    HomeTerms::TabMemories,
        HomeTerms::TabMap, HomeTerms::TabSettings, HomeTerms::TabCamera};
    MainUIView* v = &view;
    HomeView* self = hv.get();
    // `last` is the tab shown before, -1 at first. It is held through a shared pointer because the
    // handler cannot change its own captures, and so that copies of it agree on one value.
    home->tabShown.Subscribe([v, self, &ui, last = std::make_shared<int>(-1)](int shown) {
        if (shown == int(HomeTab::Messenger)) {
            // The messenger's title depends on its inner tab, so ShowTab sets it. This also means
            // the null first entry of `titles` is not used.
            v->ShowTab(v->tab);
        } else {
            // Going from the messenger to the map with the notification list open marks its
            // messages as read. Coming from the forum, or on the very first call, nothing is
            // marked.
            if (*last == int(HomeTab::Messenger) && v->tab == MainUIView::Tab::Notifications &&
                ui.store)
                ui.store->ReadAllNotificationMsg();
            if (auto* title = v->homeTitle->GetNode().GetWidget<LocalizedText>())
                title->SetTerm(titles[shown]);
        }
        *last = shown;
        // Only the label whose index equals the shown view is highlighted. The camera has no
        // label, so showing it turns all five idle.
        for (int i = 0; i < kTabCount; ++i)
            if (Node* label = self->tabButtons[size_t(i)]->GetNode().Find("Text"))
                label->GetWidget<Text>()->SetColor(i == shown ? theme::kTabSelected
                                                              : theme::kTabIdle);
    });

    // How the page looks before the story starts it.
    home->ShowAndHideOthers(home->defaultTabIndex);
    // The view and the selected icon are set by separate calls, so both are needed for them to
    // agree.
    home->SelectTheBtn(home->defaultBtnIndex);
    // Passes the controller's current flag back in. The value does not change, but it now gets
    // applied to the buttons that were just built.
    home->SetEyeIconEnable(home->EyeIconEnabled());
    return hv;
}

} // namespace ghostline
