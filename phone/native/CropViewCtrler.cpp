/*
 * Lets the player move and scale a picture under a fixed frame and hands back the cropped image.
 * CropTouchArea turns pointer and wheel events into onDrag and onZoom calls, which Build connects
 * to the CropFrame of the open request. After each change Layout places the nodes again from that
 * frame. Open sets up the picture, frame and pending answer, and Done or Cancel ends the request
 * through Close, which drops all three.
 */
#include "phone/native/CropViewCtrler.h"

#include "phone/native/NativeTerms.h"
#include "phone/theme/Theme.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <cmath>

namespace ghostline {

using namespace plat::ui;

namespace {

constexpr plat::Colour kShade = plat::Colour(0, 0, 0, 0.6f);

// Shade outside an ellipse that fills the texture, clear inside (smooth at the edge).
std::shared_ptr<Texture> OvalHoleTexture(int size) {
    auto paint = [=] {
        plat::Image img = plat::Image::Filled(size, size, 0, 0, 0, 0);
        double r = size / 2.0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                double dx = (x + 0.5 - r) / r, dy = (y + 0.5 - r) / r;
                // The half pixel added below centres the fade on the edge: half a pixel inside is
                // clear, the edge itself has half of the shade's alpha (0.3), and half a pixel
                // outside has all of it.
                double edge = (std::sqrt(dx * dx + dy * dy) - 1) * r; // pixels beyond the edge
                double a = std::clamp(edge + 0.5, 0.0, 1.0) * kShade.a;
                img.Pixel(x, y)[3] = uint8_t(std::lround(a * 255));
            }
        return img;
    };
    return Texture::Painted(size, size, std::move(paint));
}

Node& Shade(Node& parent, const std::string& name) {
    Node& n = parent.CreateChild(name);
    n.AddWidget<Image>(kShade).raycastTarget = false;
    return n;
}

} // namespace

void CropTouchArea::OnPointerDown(const PointerEvent& e) {
    pointers[e.pointerId] = e.position;
}

void CropTouchArea::OnPointerUp(const PointerEvent& e) {
    pointers.erase(e.pointerId);
}

// The drag starts where the finger went down, so the move up to the drag threshold counts too.
void CropTouchArea::OnBeginDrag(const PointerEvent& e) {
    // emplace leaves an entry made by OnPointerDown as it is and adds one only when the pointer is
    // not yet known.
    pointers.emplace(e.pointerId, e.pressPosition);
}

void CropTouchArea::OnEndDrag(const PointerEvent& e) {
    pointers.erase(e.pointerId);
}

void CropTouchArea::OnDrag(const PointerEvent& e) {
    auto self = pointers.find(e.pointerId);
    // A pointer without a recorded position has nothing to measure the move from.
    if (self == pointers.end())
        return;
    Vec2 before = self->second;
    self->second = e.position;
    if (pointers.size() == 1) {
        if (onDrag)
            onDrag(e.position - before);
        return;
    }
    // A pinch: this finger moved, the other stayed. The distance between them scales the
    // picture about their midpoint; the midpoint's move drags it.
    auto other = pointers.begin();
    if (other->first == e.pointerId)
        ++other;
    Vec2 fixed = other->second;
    // With the other finger at x 100, a move from 0 to -20 changes the distance from 100 to 120
    // and the midpoint from 50 to 40: a drag of -10, then a zoom of 1.2 about 40.
    float was = (before - fixed).Length(), now = (e.position - fixed).Length();
    Vec2 midBefore = (before + fixed) * 0.5f, midNow = (e.position + fixed) * 0.5f;
    // The drag comes first, so the point that was under the old midpoint is under the new one when
    // the zoom is applied about it.
    if (onDrag)
        onDrag(midNow - midBefore);
    // Distances of 1 or less are skipped, since dividing by them would give huge or undefined
    // factors.
    if (was > 1 && now > 1 && onZoom)
        onZoom(now / was, midNow);
}

void CropTouchArea::OnScroll(Vec2 wheel) {
    if (wheel.y == 0 || !onZoom)
        return;
    // Steps multiply, so 2 gives 1.21 and -1 gives about 0.91, and equal steps up and down cancel
    // out. The focus is the middle of the touch area, not the mouse position.
    onZoom(std::pow(wheelStep, wheel.y), GetNode().WorldRect().Center());
}

void CropViewCtrler::Build(Node& parent) {
    parts = native::Page(parent, "Crop", NativeTerms::CropTitle, plat::Colour::Black());
    parts.cancel->onClick.AddListener([this] { Cancel(); });
    doneButton = &native::TextButton(
        parts.page->Find("Header") ? *parts.page->Find("Header") : *parts.page, "Done",
        NativeTerms::DoneBtnLabel, plat::Colour::Clear(), theme::kHeaderText);
    Node& done = doneButton->GetNode();
    done.SetAnchors({1, 0}, {1, 1});
    done.SetPivot({1, 0.5f});
    done.SetSizeDelta({150, 0});
    done.SetAnchoredPosition({0, 0});
    doneButton->onClick.AddListener([this] { Done(); });

    Node& room = parts.body->CreateChild("Area");
    room.StretchToParent(40, 40, 60, 160);
    area = &room;
    Node& view = parts.body->CreateChild("Picture View");
    view.StretchToParent();
    view.AddWidget<RectMask>();
    Node& pic = view.CreateChild("Picture");
    pic.AddWidget<Image>().raycastTarget = false;
    picture = &pic;

    // What lies outside the frame is shaded: four bands around it, and inside it the corners
    // of an oval frame.
    Node& frameNode = view.CreateChild("Frame");
    framed = &frameNode;
    // The bands are children of the view, not of the frame, because Layout sizes them to reach the
    // view's edges. It finds them by these names.
    for (const char* band : {"Above", "Below", "Left", "Right"})
        Shade(view, band);
    Node& oval = frameNode.CreateChild("Oval");
    oval.StretchToParent();
    Image& ovalImg = oval.AddWidget<Image>();
    ovalImg.SetSprite(Sprite{OvalHoleTexture(256)});
    ovalImg.raycastTarget = false;
    ovalMask = &oval;
    Node& lines = frameNode.CreateChild("Guidelines");
    lines.StretchToParent();
    for (int i = 1; i <= 2; ++i) {
        Node& v = lines.CreateChild("V" + std::to_string(i));
        v.SetAnchors({i / 3.0f, 0}, {i / 3.0f, 1});
        v.SetSizeDelta({2, 0});
        v.AddWidget<Image>(plat::Colour(1, 1, 1, 0.5f)).raycastTarget = false;
        Node& h = lines.CreateChild("H" + std::to_string(i));
        h.SetAnchors({0, i / 3.0f}, {1, i / 3.0f});
        h.SetSizeDelta({0, 2});
        h.AddWidget<Image>(plat::Colour(1, 1, 1, 0.5f)).raycastTarget = false;
    }
    guidelines = &lines;

    // The touches go to the whole view, also outside the frame.
    Node& surface = parts.body->CreateChild("Touch");
    surface.StretchToParent();
    touch = &surface.AddWidget<CropTouchArea>();
    touch->onDrag = [this](Vec2 delta) {
        if (frame) {
            frame->Drag(delta);
            Layout();
        }
    };
    // The touch area reports the focus in canvas space, while ZoomBy wants it relative to the
    // frame's centre, so that centre is subtracted.
    touch->onZoom = [this](double factor, Vec2 focus) {
        if (frame) {
            frame->ZoomBy(factor, focus - framed->WorldRect().Center());
            Layout();
        }
    };

    Text& hint = native::Label(*parts.body, "Hint", NativeTerms::CropHint, theme::kSmallFont,
                               theme::kHeaderText);
    hint.GetNode().SetAnchors({0, 0}, {1, 0});
    hint.GetNode().SetPivot({0.5f, 0});
    hint.GetNode().SetSizeDelta({0, 120});
    hint.GetNode().SetAnchoredPosition({0, 20});
}

bool CropViewCtrler::IsOpen() const {
    return parts.page && parts.page->ActiveSelf();
}

// Any waiting request is answered with nullopt first. The picture is stored before the frame is
// made, because the frame takes its size from source, and Layout runs last since it reads both.
void CropViewCtrler::Open(plat::Image image, const CropSettings& settings, ImageAnswer answer) {
    if (pending) {
        ImageAnswer earlier = std::move(pending);
        earlier(std::nullopt);
    }
    pending = std::move(answer);
    source = std::move(image);
    if (parts.page) {
        parts.page->SetActive(true);
        parts.page->SetAsLastSibling();
        parts.backKey.Take(parts.cancel);
    }
    // The fixed size stands in for the room when Build has not run, so the crop arithmetic works
    // without a page.
    Vec2 room = area ? area->Size() : Vec2{640, 900};
    // A new CropFrame each time, so no pan or zoom carries over from the last request.
    frame.emplace(source.width, source.height, room, settings);
    if (picture)
        picture->GetWidget<Image>()->SetSprite(Sprite{Texture::Make(source)});
    if (ovalMask)
        ovalMask->SetActive(settings.oval);
    if (guidelines)
        guidelines->SetActive(settings.showGuidelines);
    Layout();
}

void CropViewCtrler::Layout() {
    if (!frame || !framed || !area)
        return;
    // The frame sits in the middle of the area; the picture around it at the frame's pan.
    Vec2 centre = area->LocalPosition();
    Vec2 size = frame->FrameSize();
    framed->Place({0.5f, 0.5f}, centre, size);
    picture->Place({0.5f, 0.5f}, centre + frame->Pan(),
                   {float(source.width * frame->Zoom()), float(source.height * frame->Zoom())});
    Node& view = *framed->Parent();
    Vec2 full = view.Size();
    // Each band fills what is left on its side. With a view 720 wide, a frame 600 wide and the
    // centre 20 to the right, left is 360 + 20 - 300 = 80 and right is 40.
    float left = full.x / 2 + centre.x - size.x / 2, right = full.x / 2 - centre.x - size.x / 2;
    float below = full.y / 2 + centre.y - size.y / 2, above = full.y / 2 - centre.y - size.y / 2;
    view.Find("Above")->Place({0.5f, 1}, {0, 0}, {full.x, above});
    view.Find("Below")->Place({0.5f, 0}, {0, 0}, {full.x, below});
    // The side bands are only as high as the frame. Overlapping the upper and lower bands would
    // shade the corners twice.
    view.Find("Left")->Place({0, 0.5f}, {0, centre.y}, {left, size.y});
    view.Find("Right")->Place({1, 0.5f}, {0, centre.y}, {right, size.y});
}

void CropViewCtrler::Done() {
    // Close resets the frame, so a second Done for the same request does nothing.
    if (!frame)
        return;
    // The result is computed before Close runs, which clears both the frame and the source it is
    // read from.
    Close(frame->Result(source));
}

void CropViewCtrler::Cancel() {
    Close(std::nullopt);
}

// State is cleared before the answer is called, so a callback that opens the next crop does not
// have its new request wiped.
void CropViewCtrler::Close(std::optional<plat::Image> result) {
    if (parts.page)
        parts.page->SetActive(false);
    parts.backKey.Release();
    frame.reset();
    source = {};
    ImageAnswer answer = std::move(pending);
    pending = nullptr;
    if (answer)
        answer(std::move(result));
}

} // namespace ghostline
