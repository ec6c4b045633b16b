/*
 * Lays active pages side by side in the content node and scrolls by moving that node, so page n is
 * in view when the content's x is minus n page widths. Releasing a drag picks a page and hands it
 * to GoToPage, which stores the start and end of a snap. Tick then moves the content along it and
 * reports the page whenever the nearest one changes. Page indices count active children only.
 */
#include "platform/ui/PagedScrollView.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Tween.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

PagedScrollView::PagedScrollView() {
    horizontal = true;
    vertical = false;
    inertia = false;
}

float PagedScrollView::PageWidth() const {
    return ViewNode().Size().x;
}

int PagedScrollView::PageCount() const {
    if (!content)
        return 0;
    int n = 0;
    for (const auto& c : content->Children())
        if (c->ActiveSelf())
            ++n;
    return n;
}

Node* PagedScrollView::Page(int index) const {
    if (!content || index < 0)
        return nullptr;
    int n = 0;
    // The counter advances for active children only, because the first condition is tested before
    // it.
    for (const auto& c : content->Children())
        if (c->ActiveSelf() && n++ == index)
            return c.get();
    return nullptr;
}

void PagedScrollView::LayoutPages() {
    if (!content)
        return;
    float w = PageWidth();
    int count = PageCount();
    // A new width keeps the page in view: the content moves to that page's new place.
    if (w != laidOutWidth && laidOutWidth > 0 && !dragging && !snapTo) {
        // Uses the old width to find the page. Content at -600 with width 300 is on page 2, so a
        // new width of 400 moves it to -800. The inner max keeps the clamp range valid without
        // pages.
        int page = int(std::lround(-content->AnchoredPosition().x / laidOutWidth));
        page = std::clamp(page, 0, std::max(0, count - 1));
        content->SetAnchoredPosition(0, -w * float(page));
    }
    laidOutWidth = w;
    // Anchored and pivoted at the left edge, the content's anchored x is directly the negative
    // scroll distance.
    content->SetAnchors({0, 0}, {0, 1});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({w * float(count), 0});
    for (int i = 0; i < count; ++i) {
        Node* p = Page(i);
        p->SetAnchors({0, 0}, {0, 1});
        p->SetPivot({0, 0.5f});
        p->SetSizeDelta({w, 0});
        p->SetAnchoredPosition({w * float(i), 0});
    }
}

void PagedScrollView::AddPage(Node& page) {
    if (content && page.Parent() != content)
        page.SetParent(content);
    LayoutPages();
}

Node& PagedScrollView::AddPage(std::unique_ptr<Node> page) {
    Node& ref = content->AddChild(std::move(page));
    LayoutPages();
    return ref;
}

void PagedScrollView::RemoveAllPages() {
    if (!content)
        return;
    // The pointer returned by Detach is dropped, which destroys the page. Inactive children go
    // too.
    while (content->ChildCount() > 0)
        content->Child(content->ChildCount() - 1)->Detach();
    LayoutPages();
    snapFrom.reset();
    snapTo.reset();
    ReportPage();
}

float PagedScrollView::PositionOf(int page) const {
    return -PageWidth() * float(page);
}

int PagedScrollView::CurrentPage() const {
    int count = PageCount();
    if (!content || count == 0)
        return -1;
    float w = PageWidth();
    // Before the viewport has a width there is nothing to divide by, so the first page counts as
    // current.
    if (w <= 0)
        return 0;
    int page = int(std::lround(-content->AnchoredPosition().x / w));
    return std::clamp(page, 0, count - 1);
}

void PagedScrollView::GoToPage(int index, bool instant) {
    int count = PageCount();
    if (!content || count == 0) {
        ReportPage();
        return;
    }
    // Lets OnEndDrag ask for a page before the first or after the last; the view then snaps back
    // to the end page.
    index = std::clamp(index, 0, count - 1);
    StopMovement();
    if (instant) {
        snapFrom.reset();
        snapTo.reset();
        SetContentAnchoredPosition({PositionOf(index), content->AnchoredPosition().y});
        ReportPage();
        return;
    }
    snapFrom = content->AnchoredPosition().x;
    snapTo = PositionOf(index);
    snapElapsed = 0;
}

void PagedScrollView::OnBeginDrag(const PointerEvent& e) {
    // A running snap is dropped, or Tick would keep moving the content against the finger.
    snapFrom.reset();
    snapTo.reset();
    dragStartPage = CurrentPage();
    releaseVelocity = 0;
    ScrollRect::OnBeginDrag(e);
}

void PagedScrollView::OnEndDrag(const PointerEvent& e) {
    ScrollRect::OnEndDrag(e);
    if (!content)
        return;
    float w = PageWidth();
    if (w <= 0 || PageCount() == 0)
        return;
    int target = int(std::lround(-content->AnchoredPosition().x / w));
    // A quick swipe that did not cross half a page still turns it.
    if (target == dragStartPage && std::fabs(releaseVelocity) > swipeVelocityThreshold)
        target += releaseVelocity < 0 ? 1 : -1;
    GoToPage(target);
}

void PagedScrollView::Tick(float dt) {
    if (!content)
        return;
    if (snapTo) {
        snapElapsed += dt;
        // A duration of zero or less finishes in one step and avoids the division.
        float t = snapDuration <= 0 ? 1 : Clamp01(snapElapsed / snapDuration);
        float x = t >= 1 ? *snapTo : Lerp(*snapFrom, *snapTo, Evaluate(Ease::OutCubic, t));
        SetContentAnchoredPosition({x, content->AnchoredPosition().y});
        if (t >= 1) {
            snapFrom.reset();
            snapTo.reset();
        }
    } else {
        ScrollRect::Tick(dt); // elastic ends; no inertia, the snap is chosen at release
    }
    float x = content->AnchoredPosition().x;
    if (dragging && dt > 0)
        releaseVelocity = (x - lastTickX) / dt;
    // Updated on ticks without a drag as well, so the first velocity of a drag covers one tick's
    // movement and not the distance since the last drag.
    lastTickX = x;
    ReportPage();
}

void PagedScrollView::ReportPage() {
    int page = CurrentPage();
    if (page != reportedPage) {
        // Stored before the event fires, so a handler that leads back here does not report the
        // same page twice.
        reportedPage = page;
        onPageChanged.Invoke(page);
    }
}

} // namespace plat::ui
