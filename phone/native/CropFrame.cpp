/*
 * Works out which part of a picture lies under a fixed frame and resamples that part into a new
 * image. The constructor fixes the frame size and the smallest zoom that still covers it. Drag and
 * ZoomBy change pan and zoom and end in Clamp, which restores the cover. SourceRect turns that
 * state into picture pixels, and Result reads them.
 */
#include "phone/native/CropFrame.h"

#include <algorithm>
#include <cmath>

namespace ghostline {

using plat::ui::Vec2;

// A 1000x500 picture in a 600x600 room with aspect 1 gets a 600x600 frame and minZoom max(0.6,
// 1.2) = 1.2. An initial margin of 0.1 gives zoom 1.2 / 0.8 = 1.5, so the frame spans 400 of the
// 500 rows. Sizes below 1 are raised to 1 to keep the divisions defined.
CropFrame::CropFrame(int w, int h, Vec2 room, const CropSettings& s)
    : width(std::max(1, w)), height(std::max(1, h)), settings(s) {
    double aspect = settings.aspectRatio > 0 ? settings.aspectRatio : double(width) / height;
    double fw = room.x, fh = room.x / aspect;
    if (fh > room.y) {
        fh = room.y;
        fw = room.y * aspect;
    }
    frame = Vec2{float(fw), float(fh)};
    minZoom = std::max(fw / width, fh / height);
    double margin = std::clamp(settings.initialMargin, 0.0, 0.45);
    zoom = minZoom / (1 - 2 * margin);
    Clamp();
}

void CropFrame::Clamp() {
    zoom = std::clamp(zoom, minZoom, minZoom * maxZoomFactor);
    // The picture's half size beyond the frame's half size is how far it may move.
    double roomX = std::max(0.0, (width * zoom - frame.x) / 2);
    // The max with 0 matters because rounding can make the difference slightly negative, and
    // std::clamp needs its low bound not above its high one.
    double roomY = std::max(0.0, (height * zoom - frame.y) / 2);
    pan.x = float(std::clamp(double(pan.x), -roomX, roomX));
    pan.y = float(std::clamp(double(pan.y), -roomY, roomY));
}

void CropFrame::Drag(Vec2 delta) {
    pan = pan + delta;
    Clamp();
}

void CropFrame::ZoomBy(double factor, Vec2 focus) {
    // Written as a negation so that NaN is rejected too.
    if (!(factor > 0))
        return;
    double before = zoom;
    zoom = std::clamp(zoom * factor, minZoom, minZoom * maxZoomFactor);
    // The picture point under the focus stays under it.
    double applied = zoom / before;
    pan = Vec2{float(focus.x + (pan.x - focus.x) * applied),
               float(focus.y + (pan.y - focus.y) * applied)};
    Clamp();
}

plat::Rect CropFrame::SourceRect() const {
    // Moving the picture right shows more of its left side, hence the minus: width 1000, zoom 1.5
    // and pan 150 put the centre at 500 - 100 = 400.
    double cx = width / 2.0 - pan.x / zoom;
    double cy = height / 2.0 + pan.y / zoom; // canvas y runs up, picture rows down
    double w = frame.x / zoom, h = frame.y / zoom;
    return plat::Rect{float(cx - w / 2), float(cy - h / 2), float(w), float(h)};
}

plat::Image CropFrame::Result(const plat::Image& image) const {
    plat::Rect src = SourceRect();
    // The rectangle in the given picture's pixels (it may be a larger copy of the one framed).
    double sx = double(image.width) / width, sy = double(image.height) / height;
    double x0 = src.x * sx, y0 = src.y * sy, w = src.w * sx, h = src.h * sy;
    int outW = settings.resultWidth > 0 ? settings.resultWidth : std::max(1, int(std::lround(w)));
    int outH = settings.resultHeight > 0 ? settings.resultHeight : std::max(1, int(std::lround(h)));
    plat::Image out;
    out.width = outW;
    out.height = outH;
    out.rgba.assign(size_t(outW) * outH * 4, 0);
    if (image.Empty())
        return out;
    // Samples near the border can fall just outside the picture, so they repeat the edge pixel.
    auto at = [&](int x, int y) {
        return image.Pixel(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
    };
    const bool clearOutside = settings.oval && settings.transparentBackground;
    for (int j = 0; j < outH; ++j) {
        for (int i = 0; i < outW; ++i) {
            uint8_t* d = out.Pixel(i, j);
            if (clearOutside) {
                // Maps the pixel centre to -1..1 on both axes, so one unit circle test fits any
                // output shape.
                double ex = (i + 0.5) / outW * 2 - 1, ey = (j + 0.5) / outH * 2 - 1;
                if (ex * ex + ey * ey > 1)
                    continue; // transparent black
            }
            // Bilinear, pixel centres aligned.
            double fx = x0 + (i + 0.5) * w / outW - 0.5;
            double fy = y0 + (j + 0.5) * h / outH - 0.5;
            // floor, not a plain cast, because fx can be negative: -0.25 must give ix -1 and
            // weight 0.75.
            int ix = int(std::floor(fx)), iy = int(std::floor(fy));
            double ax = fx - ix, ay = fy - iy;
            const uint8_t *p00 = at(ix, iy), *p10 = at(ix + 1, iy), *p01 = at(ix, iy + 1),
                          *p11 = at(ix + 1, iy + 1);
            for (int c = 0; c < 4; ++c) {
                double top = p00[c] + (p10[c] - p00[c]) * ax;
                double bottom = p01[c] + (p11[c] - p01[c]) * ax;
                d[c] = uint8_t(std::clamp(std::lround(top + (bottom - top) * ay), 0L, 255L));
            }
        }
    }
    return out;
}

} // namespace ghostline
