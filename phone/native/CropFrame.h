// The crop view's arithmetic: a fixed selection frame on screen, and the picture under it,
// moved (pan) and scaled (zoom) by the player. The picture always covers the whole frame, so
// the result never holds pixels from outside the picture.
//
// Units: the frame and the pan are canvas units (y up); zoom is canvas units per picture
// pixel; the source rectangle is picture pixels (x right, y down).
#pragma once

#include "platform/image/Image.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Geometry.h"
#include "services/NativeServices.h"

namespace ghostline {

class CropFrame {
public:
    // A frame as large as fits in `room` with the settings' aspect ratio (the picture's own
    // when 0), and the picture zoomed so that the frame covers all but the settings' initial
    // margin of it.
    CropFrame(int imageWidth, int imageHeight, plat::ui::Vec2 room, const CropSettings& settings);

    plat::ui::Vec2 FrameSize() const { return frame; }
    double Zoom() const { return zoom; }
    double MinZoom() const { return minZoom; }
    // The picture's centre relative to the frame's centre.
    plat::ui::Vec2 Pan() const { return pan; }

    // Moves the picture by `delta` (a drag), kept covering the frame.
    void Drag(plat::ui::Vec2 delta);
    // Scales the picture by `factor` about `focus` (relative to the frame's centre), between
    // MinZoom and maxZoomFactor times it.
    void ZoomBy(double factor, plat::ui::Vec2 focus = {0, 0});

    // The picture pixels under the frame.
    plat::Rect SourceRect() const;
    // Those pixels, resampled to the result size (the source rectangle's own, rounded, when the
    // settings give none); an oval with a transparent background clears what lies outside the
    // ellipse.
    plat::Image Result(const plat::Image& image) const;

    static constexpr double maxZoomFactor = 8;

private:
    void Clamp();

    int width, height;
    CropSettings settings;
    plat::ui::Vec2 frame;
    double zoom = 1, minZoom = 1;
    plat::ui::Vec2 pan{0, 0};
};

} // namespace ghostline
