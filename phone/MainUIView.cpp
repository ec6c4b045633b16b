/*
 * Builds the phone's node tree in code and hands the nodes to controllers that already exist.
 * BuildMainUIView makes the templates, the home tabs, up to two chat pages and then the layers
 * above them, since later children lie over earlier ones. Afterwards it links the pages, so that
 * one chat shows at a time and the back key follows whatever is in front. Buttons find pages by a
 * category and a name, so those strings must match. The view holds plain pointers into the tree,
 * and the listeners hold plain pointers to the view and the controllers.
 */
#include "phone/MainUIView.h"

#include "foundation/ResourcesManager.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "phone/CustomMenuPanel.h"
#include "phone/DialogUICtrler.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/ForumUICtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/HauntedModeCtrler.h"
#include "phone/ImageContainer.h"
#include "phone/LocalizedText.h"
#include "phone/MemoryPageCtrler.h"
#include "phone/MessagerLayoutGroup.h"
#include "phone/NotificationListCtrler.h"
#include "phone/PaginationCtrler.h"
#include "phone/PhonePages.h"
#include "phone/UISoundEffectManager.h"
#include "phone/home/HomeView.h"
#include "phone/theme/Theme.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/image/Image.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIAnimation.h"
#include "story/FunctionsManager.h"

#include <cstdio>
#include <filesystem>

namespace ghostline {

using namespace plat::ui;
using plat::Colour;

// The special members are defined here, where the types owned through its unique_ptrs are
// complete, as deleting them requires.
ChatPageView::ChatPageView() = default;
ChatPageView::~ChatPageView() = default;
ChatPageView::ChatPageView(ChatPageView&&) noexcept = default;
ChatPageView& ChatPageView::operator=(ChatPageView&&) noexcept = default;
MainUIView::~MainUIView() {
    // The subscribed callback holds a plain pointer to this view, so it has to be removed before
    // the view is gone. An id of 0 means that nothing was subscribed.
    if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly(); store && postLoadedId)
        store->OnPostDialogDataLoaded.Unsubscribe(postLoadedId);
}

namespace {

Text& Label(Node& parent, const std::string& name, const std::string& text, float size,
            const Colour& color, TextAnchor align) {
    // The label fills its parent and is no raycast target, so a tap on the words goes to the
    // button beneath. With rich text off, markup characters in a name or message appear as
    // written.
    Node& n = parent.CreateChild(name);
    n.StretchToParent();
    Text& t = n.AddWidget<Text>(text, size);
    t.color = color;
    t.alignment = align;
    t.richText = false;
    t.raycastTarget = false;
    return t;
}

Node& Bar(Node& parent, const std::string& name, Edge edge, float height, const Colour& color) {
    Node& n = parent.CreateChild(name);
    // Any edge other than Top counts as the bottom. For Top, anchors and pivot are all at y 1, so
    // the bar spans the parent's width and reaches down by height; for Bottom they are at 0 and it
    // reaches up.
    bool top = edge == Edge::Top;
    n.SetAnchors({0, top ? 1.f : 0.f}, {1, top ? 1.f : 0.f});
    n.SetPivot({0.5f, top ? 1.f : 0.f});
    n.SetSizeDelta({0, height});
    n.SetAnchoredPosition({0, 0});
    n.AddWidget<Image>(color);
    return n;
}

// A portrait disc with the first letter of the name on it (shown when there is no picture).
void Initial(Node& portrait, float size) {
    Text& t = Label(portrait, "Initial", "", size, Colour::White(), TextAnchor::MiddleCenter);
    t.bold = true;
}

// A red disc with a white count (hidden until there is something unread).
Node& Badge(Node& parent, Vec2 anchor, Vec2 position) {
    Node& b = parent.CreateChild("Badge");
    b.Place(anchor, position, {theme::kBadgeSize, theme::kBadgeSize});
    Image& img = b.AddWidget<Image>();
    img.SetSprite(Sprite{theme::DiscTexture(theme::kBadge)});
    img.raycastTarget = false;
    Label(b, "Count", "", theme::kBadgeFont, Colour::White(), TextAnchor::MiddleCenter).bold = true;
    b.SetActive(false);
    return b;
}

// A vertical scroll view filling `parent`; returns the content node.
Node& ScrollList(Node& parent, ScrollRect*& scroll, bool chatLayout) {
    Node& scrollNode = parent.CreateChild("Scroll View");
    scrollNode.StretchToParent();
    scroll = &scrollNode.AddWidget<ScrollRect>();
    Node& viewport = scrollNode.CreateChild("Viewport");
    viewport.StretchToParent();
    viewport.AddWidget<RectMask>();
    viewport.AddWidget<Image>(Colour::Clear()); // catches drags between the entries
    Node& content = viewport.CreateChild("Content");
    // Anchored to the top edge with its pivot there, the content grows downwards as entries are
    // added and its first entry keeps its place.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    // Chat entries keep their own width up to kBubbleMaxWidth and stand apart by padding and
    // spacing; the other lists stack plain rows.
    if (chatLayout) {
        auto& list = content.AddWidget<MessagerLayoutGroup>();
        list.padding = {theme::kListPadding, theme::kListPadding, theme::kListPadding,
                        theme::kListPadding};
        list.spacing = theme::kBubbleSpacing;
        list.childForceExpandWidth = false;
        list.childForceExpandHeight = false;
        list.maxChildWidth = theme::kBubbleMaxWidth;
    } else {
        auto& list = content.AddWidget<VerticalLayoutGroup>();
        list.childForceExpandHeight = false;
    }
    // The width comes from the anchors, so only the height is fitted to the entries. Without this
    // the content would stay 0 high and there would be nothing to scroll.
    content.AddWidget<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize);
    scroll->content = &content;
    scroll->viewport = &viewport;
    scroll->movementType = MovementType::Clamped;
    return content;
}

// A chat bubble: portrait and name for others, the text on a coloured body, attached
// pictures above the text.
Node& BubbleTemplate(Node& parent, bool player) {
    Node& row = parent.CreateChild(player ? "Player Bubble" : "Bubble");
    // The tag marks the row as right-aligned; the alignments set below only arrange what is inside
    // the row.
    if (player)
        row.SetTag(LayoutConfig::RightAlignedTag);
    auto& h = row.AddWidget<HorizontalLayoutGroup>();
    h.spacing = 14;
    h.childForceExpandWidth = false;
    h.childForceExpandHeight = false;
    h.childAlignment = player ? TextAnchor::UpperRight : TextAnchor::UpperLeft;

    Node& portrait = row.CreateChild("Portrait");
    // Minimum and preferred size are the same in both directions, so a long message cannot squeeze
    // the portrait.
    auto& pe = portrait.AddWidget<LayoutElement>();
    pe.SetMinWidth(theme::kPortraitSize);
    pe.SetPreferredWidth(theme::kPortraitSize);
    pe.SetMinHeight(theme::kPortraitSize);
    pe.SetPreferredHeight(theme::kPortraitSize);
    portrait.AddWidget<Image>().raycastTarget = false;
    Initial(portrait, 34);

    Node& column = row.CreateChild("Column");
    auto& v = column.AddWidget<VerticalLayoutGroup>();
    v.spacing = 6;
    v.childForceExpandWidth = false;
    v.childForceExpandHeight = false;
    v.childAlignment = player ? TextAnchor::UpperRight : TextAnchor::UpperLeft;
    Node& name = column.CreateChild("Name");
    Text& nameText = name.AddWidget<Text>("", theme::kNameFont);
    nameText.color = theme::kSubtleInk;
    nameText.richText = false;
    nameText.raycastTarget = false;

    Node& body = column.CreateChild("Body");
    Image& bg = body.AddWidget<Image>(player ? theme::kBubblePlayer : theme::kBubbleOthers);
    (void)bg;
    body.AddWidget<Button>().SetInteractable(false); // no tint: a bubble keeps its colour
    auto& inner = body.AddWidget<VerticalLayoutGroup>();
    inner.padding = {theme::kBubblePaddingX, theme::kBubblePaddingX, theme::kBubblePaddingY,
                     theme::kBubblePaddingY};
    inner.spacing = 10;
    inner.childForceExpandWidth = false;
    inner.childForceExpandHeight = false;
    Node& picture = body.CreateChild("Picture");
    // The frame has a fixed 360 by 270 size. A picture of another shape is fitted inside it with
    // its ratio kept, so a square one is drawn 270 by 270.
    auto& le = picture.AddWidget<LayoutElement>();
    le.SetPreferredWidth(360);
    le.SetPreferredHeight(270);
    picture.AddWidget<Image>().preserveAspect = true;
    picture.AddWidget<Button>(); // a tap shows it full size
    // Inactive until there is a picture, so a bubble with text alone does not show an empty frame.
    picture.SetActive(false);
    Node& message = body.CreateChild("Message");
    Text& t = message.AddWidget<Text>("", theme::kBodyFont);
    t.color = theme::kInk;
    t.richText = false;
    t.raycastTarget = false;
    t.lineSpacing = 1.1f;
    return row;
}

Node& FriendTemplate(Node& parent) {
    Node& e = parent.CreateChild("Friend Entry");
    // The list does not stretch its children's height, so each row has to state its own.
    e.AddWidget<LayoutElement>().SetPreferredHeight(theme::kFriendRowHeight);
    Image& bg = e.AddWidget<Image>(Colour::White());
    auto& button = e.AddWidget<UIButton>();
    button.targetGraphic = &bg;
    // This pair must match the UIElement that BuildChatPage registers for the messenger; if either
    // name changes alone, a tap on a friend no longer opens the chat.
    button.showTargets.push_back({"Pages", "Messenger"});
    Node& portrait = e.CreateChild("Portrait");
    portrait.Place({0, 0.5f}, {28, 0}, {88, 88});
    portrait.AddWidget<Image>().raycastTarget = false;
    Initial(portrait, 38);
    Node& status = e.CreateChild("Status");
    status.Place({0, 0.5f}, {96, -30}, {24, 24});
    Image& dot = status.AddWidget<Image>(theme::kOnline);
    // The disc texture is white and the image colour tints it, so another status needs only
    // another colour, not another texture.
    dot.SetSprite(Sprite{theme::DiscTexture(Colour::White())});
    dot.raycastTarget = false;
    Node& name = e.CreateChild("Name");
    name.SetAnchors({0, 0}, {1, 1});
    // The name runs from 140 after the left edge to 90 before the right one, between portrait and
    // badge. On a row 1080 wide that leaves 850.
    name.SetOffsetMin({140, 0});
    name.SetOffsetMax({-90, 0});
    Text& nt = name.AddWidget<Text>("", theme::kListNameFont);
    nt.color = theme::kInk;
    nt.alignment = TextAnchor::MiddleLeft;
    nt.wrap = false;
    nt.richText = false;
    nt.raycastTarget = false;
    Node& preview = e.CreateChild("Preview");
    preview.SetAnchors({0, 0}, {1, 0.5f});
    preview.SetOffsetMin({140, 12});
    preview.SetOffsetMax({-90, -4});
    Text& pt = preview.AddWidget<Text>("", theme::kSmallFont);
    pt.color = theme::kSubtleInk;
    pt.wrap = false;
    pt.richText = false;
    pt.raycastTarget = false;
    preview.SetActive(false); // the preview line is always empty: the name sits in the middle
    Badge(e, {1, 0.5f}, {-52, 0});
    Node& divider = Bar(e, "Divider", Edge::Bottom, 2, theme::kDivider);
    // Moving the left end in to 140 lines the divider up with the name and leaves the space under
    // the portrait free.
    divider.SetOffsetMin({140, 0});
    divider.GetWidget<Image>()->raycastTarget = false;
    return e;
}

Node& NotificationTemplate(Node& parent) {
    Node& e = parent.CreateChild("Notification Entry");
    e.AddWidget<LayoutElement>().SetPreferredHeight(theme::kNotificationRowHeight);
    Image& bg = e.AddWidget<Image>(Colour::White());
    auto& button = e.AddWidget<UIButton>();
    // Unlike the friend row, this button gets no show target here.
    button.targetGraphic = &bg;
    Node& portrait = e.CreateChild("Portrait");
    portrait.Place({0, 0.5f}, {28, 0}, {76, 76});
    portrait.AddWidget<Image>().raycastTarget = false;
    Initial(portrait, 32);
    Node& message = e.CreateChild("Message");
    message.StretchToParent(124, 30, 10, 10);
    Text& t = message.AddWidget<Text>("", theme::kBodyFont);
    t.color = theme::kInk;
    t.alignment = TextAnchor::MiddleLeft;
    t.richText = false;
    t.raycastTarget = false;
    Bar(e, "Divider", Edge::Bottom, 2, theme::kDivider).GetWidget<Image>()->raycastTarget = false;
    return e;
}

Node& ReplyTemplate(Node& parent) {
    Node& page = parent.CreateChild("Reply");
    // The page takes its height from the parent and hangs on the left edge. No width is set, so
    // whoever places the copies in the carousel has to give them one.
    page.SetAnchors({0, 0}, {0, 1});
    page.SetPivot({0, 0.5f});
    // An invisible image gives the button a surface over the whole page. The card and the text on
    // it are no raycast targets, so a tap on them counts for the page too.
    page.AddWidget<Image>(Colour::Clear());
    page.AddWidget<Button>();
    Node& card = page.CreateChild("Card");
    card.StretchToParent(24, 24, 8, 8);
    Image& img = card.AddWidget<Image>(theme::kReplyCard);
    img.raycastTarget = false;
    Node& text = card.CreateChild("Text");
    text.StretchToParent(20, 20, 8, 8);
    Text& t = text.AddWidget<Text>("", theme::kBodyFont);
    t.color = theme::kInk;
    t.alignment = TextAnchor::MiddleCenter;
    t.richText = false;
    t.raycastTarget = false;
    return page;
}

// The post at the head of a thread, above its comments: author, time and text.
void BuildPostHead(Node& content, ChatPageView& v) {
    Node& head = content.CreateChild("Post Head");
    auto& le = head.AddWidget<LayoutElement>();
    // The chat list does not widen its children, so the head asks for the free width itself.
    le.SetFlexibleWidth(1);
    auto& col = head.AddWidget<VerticalLayoutGroup>();
    col.padding = {theme::kBubblePaddingX, theme::kBubblePaddingX, theme::kBubblePaddingY,
                   theme::kBubblePaddingY};
    col.spacing = 8;
    col.childForceExpandWidth = true;
    col.childForceExpandHeight = false;
    head.AddWidget<Image>(Colour::White()).raycastTarget = false;
    auto text = [&](const char* name, float size, const Colour& color) -> Text& {
        Node& n = head.CreateChild(name);
        Text& t = n.AddWidget<Text>("", size);
        t.color = color;
        t.richText = false;
        t.raycastTarget = false;
        return t;
    };
    v.headName = &text("Name", theme::kNameFont, theme::kInk);
    v.headName->bold = true;
    v.headTime = &text("Time", theme::kSmallFont - 4, theme::kSubtleInk);
    v.headText = &text("Message", theme::kBodyFont, theme::kInk);
    v.headText->lineSpacing = 1.1f;
    head.SetAsFirstSibling();
    // Hidden until ShowPostHead has a post to put in it; a messenger page never gets a head at
    // all.
    head.SetActive(false);
    v.head = &head;
}

// The copy sources handed to both chat pages and their panels. The nodes belong to the tree, not
// to this struct.
struct Templates {
    Node* others = nullptr;
    Node* player = nullptr;
    Node* reply = nullptr;
};

// The chat window page: header with back control and title, the message area, the menu.
ChatPageView BuildChatPage(Node& parent, const std::string& name, DialogUICtrler& window,
                           CustomMenuPanel* menu, const Templates& templ, float canvasHeight,
                           bool withPostHead) {
    // The result is moved out to the caller. Listeners below keep pointers to the pagination and
    // send controllers, which stay valid because the unique_ptrs move while the objects remain
    // where they are on the heap.
    ChatPageView v;
    Node& page = parent.CreateChild(name + " Page");
    // The top margin keeps the status bar uncovered while a chat is open.
    page.StretchToParent(0, 0, theme::kStatusBarHeight, 0);
    page.AddWidget<Image>(theme::kPageBackground);
    page.AddWidget<CanvasGroup>();
    v.page = &page;
    // The category and name are the address by which buttons show and hide this page.
    v.element = &page.AddWidget<UIElement>("Pages", name);
    v.element->showAnimation = {UIAnimKind::SlideFromRight, 0.25f, Ease::OutQuad};
    v.element->hideAnimation = {UIAnimKind::SlideFromRight, 0.2f, Ease::InQuad};

    Node& header = Bar(page, "Header", Edge::Top, theme::kHeaderHeight, theme::kHeader);
    Text& title =
        Label(header, "Title", "", theme::kTitleFont, theme::kHeaderText, TextAnchor::MiddleCenter);
    // The same 130 is left free on both sides, though only the left has a control, so the title
    // stays centred and clear of it.
    title.GetNode().StretchToParent(130, 130, 0, 0);
    title.bold = true;
    Node& back = header.CreateChild("Back");
    back.SetAnchors({0, 0}, {0, 1});
    back.SetPivot({0, 0.5f});
    back.SetSizeDelta({130, 0});
    back.SetAnchoredPosition({0, 0});
    // A clear image makes the full 130 by header height tappable, not just the word.
    Image& backBg = back.AddWidget<Image>(Colour::Clear());
    v.backButton = &back.AddWidget<UIButton>();
    v.backButton->targetGraphic = &backBg;
    Localize(
        Label(back, "Text", "", theme::kTabFont + 2, theme::kHeaderText, TextAnchor::MiddleCenter),
        InterfaceTerms::BackBtnLabel);

    // Leaving: the hidden button the menu presses once its hide animation is over.
    Node& exit = page.CreateChild("Exit");
    exit.Place({0, 1}, {0, 0}, {0, 0}); // pressed from code only: no size, no graphic
    auto& exitBtn = exit.AddWidget<UIButton>();
    // Pressing this button hides the page, the same effect the back control has directly on a page
    // without a menu.
    exitBtn.hideTargets.push_back({"Pages", name});

    float pageHeight = canvasHeight - theme::kStatusBarHeight;
    Node& area = page.CreateChild("Message Area");
    area.SetAnchors({0, 0}, {1, 1});
    area.SetOffsetMin({0, 0});
    area.SetOffsetMax({0, -theme::kHeaderHeight});
    v.messageArea = &area;
    Node& content = ScrollList(area, v.scroll, true);
    // The head goes in before the other entries, so the control for older messages and the
    // comments come below it.
    if (withPostHead)
        BuildPostHead(content, v);

    Node& older = content.CreateChild("Load Older");
    auto& ole = older.AddWidget<LayoutElement>();
    ole.SetPreferredHeight(60);
    ole.SetFlexibleWidth(1);
    Image& oBg = older.AddWidget<Image>(Colour::Clear());
    auto& oBtn = older.AddWidget<Button>();
    oBtn.targetGraphic = &oBg;
    // The store is looked up at each tap, so the button keeps no pointer to it and does nothing
    // when there is none.
    oBtn.onClick.AddListener([] {
        if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly())
            store->LoadOlderMessagerMsg();
    });
    Localize(Label(older, "Text", "", theme::kSmallFont, theme::kAccent, TextAnchor::MiddleCenter),
             InterfaceTerms::LoadOlderMsgLabel);
    older.SetActive(false);
    // A strip only 4 high that the window controller receives as its reachBottomHint. It has no
    // graphic.
    Node& marker = content.CreateChild("End Marker");
    auto& mle = marker.AddWidget<LayoutElement>();
    mle.SetPreferredHeight(4);
    mle.SetFlexibleWidth(1);

    // From here on the controller works on real nodes. It may have had a title and state before
    // the page existed, which is why both are pushed to the new nodes at the end of this block.
    window.pageNode = &page;
    window.viewTitleLabel = &title;
    window.messagesRootNode = &content;
    window.msgListScrollRect = v.scroll;
    window.messageWindowRectTrans = &area;
    window.reachBottomHint = &marker;
    window.loadOlderHistoryBtn = &older;
    // Only a page with a reply menu has to make room for one.
    window.adjustMsgContainer = menu != nullptr;
    window.containerYOffsetMin = 0;
    // The menu's height as a share of the page below the status bar: a menu of 300 on a page of
    // 1500 would give 0.2.
    window.initContainerOffset = theme::kMenuHeight / pageHeight;
    title.SetText(window.viewTitle);
    window.SetLoadOlderHistoryBtnVisible(window.loadOlderHistoryBtnVisible);

    DialogUICtrler* w = &window;
    // The check of message positions starts only when the slide is over, as the page is still
    // moving before that.
    v.element->onShowFinished.AddListener([w] { w->StartCheckingMsgBoxTriggerPos(); });
    // However the page is left (its back control, the back key, a tab, another page), the
    // conversation shown on it ends.
    v.element->onHideStarted.AddListener([w] { w->OnViewLeft(); });

    if (menu) {
        Node& panel =
            Bar(page, "Reply Menu", Edge::Bottom, theme::kMenuHeight, theme::kMenuBackground);
        panel.AddWidget<CanvasGroup>();
        // The page name is part of the element name, so the two chat pages have separate menus in
        // the same category.
        auto& elem = panel.AddWidget<UIElement>("Menus", name + " Replies");
        elem.showAnimation = {UIAnimKind::SlideFromBottom, 0.2f, Ease::OutQuad};
        elem.hideAnimation = {UIAnimKind::SlideFromBottom, 0.2f, Ease::InQuad};
        Bar(panel, "Top Line", Edge::Top, 2, theme::kDivider);
        Localize(Label(panel, "Hint", "", theme::kSmallFont - 2, theme::kSubtleInk,
                       TextAnchor::MiddleCenter),
                 InterfaceTerms::ReplyMenuHint)
            .GetNode()
            .Place({0.5f, 1}, {0, -8}, {600, 36});

        Node& carouselNode = panel.CreateChild("Carousel");
        carouselNode.SetAnchors({0, 0}, {1, 1});
        // The carousel gets the middle of the panel: the lowest part is left to the send button
        // and the page marks, the upper 48 to the hint.
        carouselNode.SetOffsetMin({0, theme::kSendButtonHeight + 52});
        carouselNode.SetOffsetMax({0, -48});
        v.carousel = &carouselNode.AddWidget<PagedScrollView>();
        Node& cv = carouselNode.CreateChild("Viewport");
        cv.StretchToParent();
        cv.AddWidget<RectMask>();
        Node& cc = cv.CreateChild("Content");
        // Anchored to the left edge with full height and a width of 0; the width has to grow with
        // the reply pages put into it.
        cc.SetAnchors({0, 0}, {0, 1});
        cc.SetPivot({0, 0.5f});
        cc.SetSizeDelta({0, 0});
        v.carousel->content = &cc;
        v.carousel->viewport = &cv;

        // The page indicator: a row of marks and a filled dot on the current one.
        v.pagination = std::make_unique<PaginationCtrler>();
        PaginationCtrler& pg = *v.pagination;
        // Spacing and page limit come first because the sizes and textures below are worked out
        // from them: 8 marks at 20 make a row of 160 by 20.
        pg.spacing = 20;
        pg.maxNumPages = 8;
        Node& dots = panel.CreateChild("Pagination");
        dots.Place({0.5f, 0}, {0, theme::kSendButtonHeight + 22},
                   {pg.spacing * pg.maxNumPages, pg.spacing});
        pg.bg = &dots.AddWidget<Image>();
        pg.bg->raycastTarget = false;
        // One row texture for each count from 2 to 8, seven in all, so the row for n pages is at
        // index n - 2: three pages use index 1. A single page has no row.
        for (int n = 2; n <= pg.maxNumPages; ++n)
            pg.bgSprites.push_back(
                Sprite{theme::MarkRowTexture(n, pg.maxNumPages, int(pg.spacing))});
        Node& ind = dots.CreateChild("Indicator");
        ind.SetAnchors({0, 0.5f}, {0, 0.5f});
        ind.SetPivot({0.5f, 0.5f});
        ind.SetSizeDelta({14, 14});
        // Half a spacing, here 10, is the middle of the first 20-wide cell, where the dot's
        // centred pivot has to be for the first page.
        pg.initOffset = pg.spacing / 2;
        auto& toggle = ind.AddWidget<Toggle>();
        Node& check = ind.CreateChild("Check");
        check.StretchToParent();
        Image& checkImg = check.AddWidget<Image>(theme::kAccent);
        checkImg.SetSprite(Sprite{theme::DiscTexture(Colour::White())});
        checkImg.raycastTarget = false;
        // The toggle drives this image, so the filled dot is shown or hidden with the toggle's
        // state.
        toggle.graphic = &checkImg;
        pg.indicator = &toggle;
        pg.indicatorRectTrans = &ind;
        pg.HidePagination();
        PaginationCtrler* pgp = &pg;
        // The pointer is to the object owned by v.pagination, not to v, which is about to be
        // moved.
        v.carousel->onPageChanged.AddListener([pgp](int p) { pgp->SetPageIndex(p); });

        Node& send = panel.CreateChild("Send");
        send.Place({0.5f, 0}, {0, 14}, {300, theme::kSendButtonHeight - 8});
        Image& sendBg = send.AddWidget<Image>(theme::kAccent);
        v.sendButton = &send.AddWidget<UIButton>();
        v.sendButton->targetGraphic = &sendBg;
        Localize(
            Label(send, "Text", "", theme::kBodyFont, Colour::White(), TextAnchor::MiddleCenter),
            InterfaceTerms::SendBtnLabel)
            .bold = true;
        v.send = std::make_unique<CustomResponseButtonCtrler>();
        // The send controller shares the carousel with the menu, so both refer to the same reply
        // page.
        v.send->hScrollSnap = v.carousel;
        CustomResponseButtonCtrler* sendCtrl = v.send.get();
        v.sendButton->onClick.AddListener([sendCtrl] { sendCtrl->OnResponseButtonPressed(); });

        // The menu controller lives outside the view and is given its parts here: where replies
        // go, what to copy for each and which panel to show or hide.
        menu->hScrollSnap = v.carousel;
        menu->paginationCtrler = &pg;
        menu->panelElem = &elem;
        // The menu leaves the conversation by pressing this button, so the page is hidden only
        // after the menu has gone.
        menu->exitConversationBtn = &exitBtn;
        menu->buttonTemplate = templ.reply;
        menu->minPanelHeight = theme::kMenuHeight;
        window.menuAreaNode = &panel;
        v.menu = &panel;
        elem.Hide(true);
        // Replies may have been offered before the page was built. They are set again now that
        // there are nodes to show them, and the panel is opened.
        if (menu->visible) {
            // Passed as a copy, so that SetResponseButtons does not read from the very list it may
            // be replacing.
            std::vector<plat::Response> r = menu->responses;
            menu->SetResponseButtons(r);
            elem.Show(true);
        }
        // With a menu, the back control does not hide the page itself: the menu closes first and
        // then presses the exit button.
        v.backButton->onClick.AddListener([menu] { menu->ExitConversationView(); });
    } else {
        // There is no menu to wait for, so the back control hides the page directly.
        v.backButton->hideTargets.push_back({"Pages", name});
    }
    // The page is built active and hidden as the last step; it comes up when a button or other
    // code shows its element.
    v.element->Hide(true);
    return v;
}

} // namespace

void MainUIView::ShowTab(Tab t) {
    // Messages count as read on leaving the list, not on opening it. Choosing the notifications
    // tab again while it is open marks nothing.
    if (tab == Tab::Notifications && t != Tab::Notifications)
        if (ui && ui->store)
            ui->store->ReadAllNotificationMsg(); // the player has looked at the list
    tab = t;
    // A tab is a page of the home screen: a chat in front of it is left.
    for (ChatPageView* chat : {&messager, &postThread})
        if (chat->element && chat->element->IsVisible())
            chat->element->Hide();
    friendsPage->SetActive(t == Tab::Friends);
    notificationsPage->SetActive(t == Tab::Notifications);
    // The term is changed, not the text, so the title still follows a later change of language.
    if (auto* title = homeTitle->GetNode().GetWidget<LocalizedText>())
        title->SetTerm(t == Tab::Friends ? InterfaceTerms::FriendListTitle
                                         : InterfaceTerms::NotificationListTitle);
    auto colour = [](UIButton* b, bool on) {
        // Finds the parts by the child names "Text" and "Bar" that the tab builder gives them, so
        // these must be changed together.
        if (Node* n = b->GetNode().FindDeep("Text"))
            n->GetWidget<Text>()->SetColor(on ? theme::kTabSelected : theme::kTabIdle);
        if (Node* n = b->GetNode().FindDeep("Bar"))
            n->SetActive(on);
    };
    colour(friendsTab, t == Tab::Friends);
    colour(notificationsTab, t == Tab::Notifications);
}

void MainUIView::GiveBackKey() {
    // Runs whenever a chat page starts to show or hide and when a window or the viewer has
    // finished hiding. It works the holder out afresh from what is visible, so the calls need no
    // fixed order.
    FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
    if (!story)
        return;
    // A message window or the picture viewer in front keeps the key it took.
    if ((windows && windows->IsShowing()) ||
        (viewer && viewer->selfElem && viewer->selfElem->IsVisible()))
        return;
    // Cleared before the search, so with no chat page in front the key is left with no button from
    // here.
    story->ClearBackBtn();
    // The first visible page wins, so the post thread is preferred should both be visible for a
    // moment.
    for (ChatPageView* chat : {&postThread, &messager})
        if (chat->element && chat->element->IsVisible() && chat->backButton) {
            story->RegisterBackBtn(chat->backButton);
            return;
        }
}

void MainUIView::ShowPostHead() {
    // Runs after each load of dialogue data. Without a thread page or a post head there is nothing
    // to fill.
    if (!ui || !ui->postHead || !postThread.head)
        return;
    const PostEntryCtrler& post = *ui->postHead;
    if (ui->postThread)
        ui->postThread->SetTitle(ForumUICtrler::PostTitle(post.conversationID));
    postThread.headName->SetText(post.speakerName);
    postThread.headTime->SetText(post.timeLabel);
    postThread.headText->SetText(post.message);
    // A negative conversationID means no post: the head is filled all the same but stays hidden.
    postThread.head->SetActive(post.conversationID >= 0);
    // Moved to the front again, since other entries may have been put before it since the last
    // load.
    postThread.head->SetAsFirstSibling();
}

void MainUIView::Update() {
    plat::DateTime now = plat::Clock::Current().Now();
    // Room for "hh:mm" and its closing zero; five past nine gives "09:05".
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", now.Hour(), now.Minute());
    // This runs every frame, but the label is touched only when the minute changes, which spares
    // it a needless new layout.
    if (shownClock != buf) {
        shownClock = buf;
        clockLabel->SetText(shownClock);
    }
}

std::unique_ptr<MainUIView> BuildMainUIView(Canvas& canvas, MainUI& ui) {
    // The view is on the heap, so the address that listeners keep stays the same after it is
    // returned. The canvas and ui are held as pointers and must outlive it.
    auto view = std::make_unique<MainUIView>();
    // Set only while empty, so a loader installed earlier is kept. The portrait loader below
    // follows the same rule.
    if (!MessageBoxCtrler::resourceImageLoader)
        MessageBoxCtrler::resourceImageLoader = &ResourcesManager::LoadImage;
    if (CharacterManager* characters = CharacterManager::GetInstanceDirectly())
        if (!characters->portraitLoader)
            characters->portraitLoader = &ResourcesManager::LoadImage;
    view->canvas = &canvas;
    view->ui = &ui;
    // Needed by the chat pages, which turn the menu's height into a share of the page.
    float canvasHeight = canvas.CanvasSize().y;

    Node& root = canvas.Root().CreateChild("Phone");
    root.StretchToParent();
    root.AddWidget<Image>(theme::kPageBackground).raycastTarget = false;
    view->root = &root;

    Node& templ = root.CreateChild("Templates");
    // The templates lie under an inactive node, so they are not drawn themselves. The controllers
    // keep pointers to them, so this node has to stay as long as the lists do.
    templ.SetActive(false);
    templ.StretchToParent();
    view->templates = &templ;
    Templates t;
    t.others = &BubbleTemplate(templ, false);
    t.player = &BubbleTemplate(templ, true);
    t.reply = &ReplyTemplate(templ);
    Node& friendTemplate = FriendTemplate(templ);
    Node& notificationTemplate = NotificationTemplate(templ);

    Node& status = Bar(root, "Status Bar", Edge::Top, theme::kStatusBarHeight, theme::kStatusBar);
    view->clockLabel =
        &Label(status, "Clock", "", theme::kSmallFont, Colour::White(), TextAnchor::MiddleCenter);
    Label(status, "Carrier", "Ghostline", theme::kSmallFont - 4, theme::kTabIdle,
          TextAnchor::MiddleLeft)
        .GetNode()
        .StretchToParent(24, 0, 0, 0);

    // Home: header, the two tab pages, the tab bar.
    Node& home = root.CreateChild("Home");
    home.StretchToParent(0, 0, theme::kStatusBarHeight, 0);
    Node& header = Bar(home, "Header", Edge::Top, theme::kHeaderHeight, theme::kHeader);
    view->homeTitle = &Localize(
        Label(header, "Title", "", theme::kTitleFont, theme::kHeaderText, TextAnchor::MiddleCenter),
        InterfaceTerms::FriendListTitle);
    view->homeTitle->bold = true;
    Node& pages = home.CreateChild("Tab Pages");
    // The margins leave the header and the tab bar free. Both lists fill this same area, and
    // ShowTab decides which one is active.
    pages.StretchToParent(0, 0, theme::kHeaderHeight, theme::kTabBarHeight);

    // Only an out parameter for ScrollList here: the second call overwrites it, and only the
    // content nodes are used.
    ScrollRect* scroll = nullptr;
    Node& friends = pages.CreateChild("Friends");
    friends.StretchToParent();
    Node& friendContent = ScrollList(friends, scroll, false);
    view->friendsPage = &friends;
    Node& notes = pages.CreateChild("Notifications");
    notes.StretchToParent();
    Node& noteContent = ScrollList(notes, scroll, false);
    view->notificationsPage = &notes;

    Node& tabs = Bar(home, "Tab Bar", Edge::Bottom, theme::kTabBarHeight, theme::kTabBar);
    // The tab bar gets a horizontal layout on the next line, which would otherwise place this line
    // beside the tabs as if it were one more.
    Bar(tabs, "Top Line", Edge::Top, 2, theme::kDivider)
        .AddWidget<LayoutElement>()
        .SetIgnoreLayout(true);
    tabs.AddWidget<HorizontalLayoutGroup>();
    auto tab = [&](const char* name, const char* term) -> UIButton& {
        Node& n = tabs.CreateChild(name);
        Image& bg = n.AddWidget<Image>(Colour::Clear());
        UIButton& b = n.AddWidget<UIButton>();
        b.targetGraphic = &bg;
        Localize(Label(n, "Text", "", theme::kTabFont, theme::kTabIdle, TextAnchor::MiddleCenter),
                 term)
            .bold = true;
        Node& bar = Bar(n, "Bar", Edge::Top, 6, theme::kTabSelected);
        // The mark is drawn in by 60 on each side, so its width is the tab's less 120: on a tab
        // 540 wide it is 420.
        bar.SetOffsetMin({60, 0});
        bar.SetOffsetMax({-60, 0});
        bar.SetSizeDelta({-120, 6});
        return b;
    };
    view->friendsTab = &tab("Friends Tab", InterfaceTerms::FriendListTitle);
    view->notificationsTab = &tab("Notifications Tab", InterfaceTerms::NotificationListTitle);
    Node& friendsBadge = Badge(view->friendsTab->GetNode(), {0.5f, 0.5f}, {60, 22});
    // A plain dot instead of a numbered badge: it says that there is something new, not how much.
    Node& notesDot = view->notificationsTab->GetNode().CreateChild("Badge");
    notesDot.Place({0.5f, 0.5f}, {48, 18}, {20, 20});
    notesDot.AddWidget<Image>().SetSprite(Sprite{theme::DiscTexture(theme::kBadge)});
    notesDot.SetActive(false);
    // Listeners on the widgets keep this plain pointer, so the view has to live as long as its
    // buttons can be pressed.
    MainUIView* self = view.get();
    view->friendsTab->onClick.AddListener([self] { self->ShowTab(MainUIView::Tab::Friends); });
    view->notificationsTab->onClick.AddListener(
        [self] { self->ShowTab(MainUIView::Tab::Notifications); });

    // Controllers take their nodes.
    if (FriendListUICtrler* list = ui.friendList) {
        list->listViewRootNode = &friendContent;
        list->entryTemplate = &friendTemplate;
        list->unreadMsgNotificationUI.rootObj = &friendsBadge;
        // Found by the child name that Badge gives its label, so the two have to agree.
        list->unreadMsgNotificationUI.label = friendsBadge.FindDeep("Count")->GetWidget<Text>();
        list->unreadMsgNotificationUI.Show();
        // The controller may hold entries from before it had nodes, so the list is brought up to
        // date at once.
        list->SyncView();
    }
    if (NotificationListCtrler* list = ui.notifications) {
        list->messagesRoot = &noteContent;
        list->entryTemplate = &notificationTemplate;
        list->badgeNodes = {&notesDot};
        list->SyncView();
    }
    if (ui.messager) {
        // "Messenger" is also the show target of the friend rows. This page is built without a
        // post head.
        view->messager =
            BuildChatPage(root, "Messenger", *ui.messager, ui.messagerMenu, t, canvasHeight, false);
        if (ui.messagerNPCPanel)
            ui.messagerNPCPanel->bubbleTemplate = t.others;
        if (ui.messagerPCPanel)
            ui.messagerPCPanel->bubbleTemplate = t.player;
    }
    if (ui.postThread) {
        // The same page builder, with a head for the post. Its menu may be null, in which case the
        // page has only the message area.
        view->postThread =
            BuildChatPage(root, "PostThread", *ui.postThread, ui.postMenu, t, canvasHeight, true);
        if (ui.postNPCPanel) {
            ui.postNPCPanel->bubbleTemplate = t.others;
            ui.postNPCPanel->showPortraitForAll = true;
        }
    }

    // Black-screen mode covers the pages; the windows stay above it.
    BuildHauntedModeView(canvas, root);
    DialogWindowCtrler& windows = canvas.Owner().AddComponent<DialogWindowCtrler>();
    windows.uiSoundMgr = ui.sounds;
    windows.BuildView(root);
    view->windows = &windows;
    // Connected only after the window component is there with its nodes, so a message announced by
    // the story has a window to open in.
    ConnectStoryWindows(FunctionsManager::Instance());
    FullImageViewer& viewer = canvas.Owner().AddComponent<FullImageViewer>();
    // Built after the message windows under the same root, so the picture lies above them too.
    viewer.BuildView(root);
    view->viewer = &viewer;

    // One chat page at a time; the page in front holds the back key.
    ChatPageView* chats[] = {&view->messager, &view->postThread};
    for (ChatPageView* chat : chats) {
        if (!chat->element)
            continue;
        // The other page is hidden with true, not by its usual slide: opening a thread over the
        // messenger takes the messenger away while the thread comes in. The test for null covers a
        // page that was not built.
        for (ChatPageView* other : chats)
            if (other != chat && other->element)
                chat->element->onShowStarted.AddListener([other] {
                    if (other->element->IsVisible())
                        other->element->Hide(true);
                });
        // Attached after the listener that hides the other page. Both a start of showing and a
        // start of hiding lead to the same fresh choice of who holds the key.
        chat->element->onShowStarted.AddListener([self] { self->GiveBackKey(); });
        chat->element->onHideStarted.AddListener([self] { self->GiveBackKey(); });
    }
    // The windows and the viewer take the back key while they show; it comes back after.
    if (windows.selfElem)
        windows.selfElem->onHideFinished.AddListener([self] { self->GiveBackKey(); });
    if (viewer.selfElem)
        viewer.selfElem->onHideFinished.AddListener([self] { self->GiveBackKey(); });

    // The id is kept for the destructor, which needs it to take the callback out again.
    if (ui.store)
        view->postLoadedId =
            ui.store->OnPostDialogDataLoaded.Subscribe([self] { self->ShowPostHead(); });
    // The memories page (not on a tab yet) and the full-page video panel over everything.
    if (MemoryPageCtrler* memories = MemoryPageCtrler::GetInstanceDirectly()) {
        view->memories = BuildMemoryPage(canvas, root, *memories);
        // It is built active like the other pages, so it has to be switched off or it would cover
        // the home screen.
        view->memories.page->SetActive(false);
    }

    // Comes late because it receives the finished view, with the pages, tabs and chats already in
    // place.
    view->homeTabs = BuildHomeView(*view, ui);
    // Both tab pages are active until now; this first call leaves one of them, and sets the title
    // and the tab colours. It needs the title and both tab buttons to exist.
    view->ShowTab(MainUIView::Tab::Friends);
    // Called once by hand so that the clock shows the time at once and not only from the first
    // frame's update.
    view->Update();
    return view;
}

} // namespace ghostline
