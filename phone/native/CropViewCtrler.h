// The crop view: the picture under a fixed frame (oval or rectangle, of the requested aspect
// ratio), moved by dragging and zoomed with the mouse wheel or a two-finger pinch. Done answers
// the pixels under the frame at the requested result size; cancel answers nothing.
#pragma once

#include "phone/native/CropFrame.h"
#include "phone/native/NativePageKit.h"
#include "platform/engine/Component.h"
#include "platform/ui/Widget.h"
#include "services/NativeServices.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace plat::ui {
class Image;
class Node;
class UIButton;
} // namespace plat::ui

namespace ghostline {

// The touch surface over the picture: one pointer drags, two pinch, the wheel zooms.
class CropTouchArea : public plat::ui::Widget {
public:
    // Zoom factor per wheel step.
    double wheelStep = 1.1;
    std::function<void(plat::ui::Vec2 delta)> onDrag;
    // factor, and the focus in canvas space
    std::function<void(double factor, plat::ui::Vec2 focus)> onZoom;

    std::unique_ptr<Widget> Clone() const override { return CloneAs<CropTouchArea>(); }
    bool IsRaycastTarget() const override { return true; }
    bool HandlesPointer() const override { return true; }
    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }
    void OnPointerDown(const plat::ui::PointerEvent& e) override;
    void OnPointerUp(const plat::ui::PointerEvent& e) override;
    void OnBeginDrag(const plat::ui::PointerEvent& e) override;
    void OnDrag(const plat::ui::PointerEvent& e) override;
    void OnEndDrag(const plat::ui::PointerEvent& e) override;
    void OnScroll(plat::ui::Vec2 wheel) override;

private:
    std::map<int, plat::ui::Vec2> pointers; // where each pressed pointer is now
};

class CropViewCtrler : public plat::Component {
public:
    using ImageAnswer = std::function<void(std::optional<plat::Image> image)>;

    native::PageParts parts;
    plat::ui::Node* area = nullptr;   // the room for the frame
    plat::ui::Node* framed = nullptr; // the frame's rectangle
    plat::ui::Node* picture = nullptr;
    plat::ui::Node* ovalMask = nullptr;
    plat::ui::Node* guidelines = nullptr;
    plat::ui::UIButton* doneButton = nullptr;
    CropTouchArea* touch = nullptr;

    void Build(plat::ui::Node& parent);

    // Shows the page on the picture; a request while one waits cancels the earlier one.
    void Open(plat::Image image, const CropSettings& settings, ImageAnswer answer);
    void Done();
    void Cancel();

    bool IsOpen() const;
    // The frame of the open request (for the view and for tests).
    const CropFrame* Frame() const { return frame ? &*frame : nullptr; }

private:
    void Layout();
    void Close(std::optional<plat::Image> result);

    plat::Image source;
    std::optional<CropFrame> frame;
    ImageAnswer pending;
};

} // namespace ghostline
