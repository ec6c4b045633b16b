// A horizontal scroll view of whole pages (the reply carousel): every page is as wide as the
// viewport; after a drag the view snaps to the nearest page (a quick swipe goes one page
// further), and onPageChanged reports the page in view for a page indicator.
#pragma once

#include "platform/ui/ScrollRect.h"

#include <memory>
#include <optional>

namespace plat::ui {

class PagedScrollView : public ScrollRect {
public:
    float snapDuration = 0.25f;
    // Release speed (canvas units per second) above which a swipe turns the page.
    float swipeVelocityThreshold = 400;
    UIEvent<int> onPageChanged;

    PagedScrollView();
    std::unique_ptr<Widget> Clone() const override { return CloneAs<PagedScrollView>(); }

    // Makes the node a page (the last), sized to the viewport.
    void AddPage(Node& page);
    Node& AddPage(std::unique_ptr<Node> page);
    // Destroys every page still in the view (pooled pages are taken back before this).
    void RemoveAllPages();
    int PageCount() const;
    Node* Page(int index) const;
    // The page in view (nearest to the viewport), -1 without pages.
    int CurrentPage() const;
    void GoToPage(int index, bool instant = false);
    // Lays the pages out again (after pages were added or taken away by someone else).
    void LayoutPages();

    // Pages follow the viewport's width whenever the layout runs.
    bool IsLayoutController() const override { return true; }
    void SetLayoutHorizontal() override { LayoutPages(); }

    void OnBeginDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void Tick(float dt) override;

private:
    float PageWidth() const;
    float PositionOf(int page) const;
    void ReportPage();
    std::optional<float> snapFrom, snapTo;
    float snapElapsed = 0;
    int reportedPage = -1;
    float releaseVelocity = 0;
    float lastTickX = 0;
    float laidOutWidth = -1;
    int dragStartPage = 0;
};

} // namespace plat::ui
