// Camera frames made from the card pictures: a card seen at a tilt, at a size, over a
// background, with blur, noise, a lighting change and partial cover; and frames without any
// card. Every frame is drawn from a seed, so a failing case can be drawn again.
#pragma once

#include "platform/ar/ImageTracker.h"
#include "platform/image/Image.h"

#include <array>
#include <cstdint>
#include <string>

namespace artest {

constexpr int kFrameW = 640, kFrameH = 480;

struct CardShot {
    double tiltDegrees = 0; // the card plane turned away from the camera
    double size = 0.5;      // the card's height at no tilt, as a part of the frame's height
    bool blur = true;
    bool noise = true;
    bool lighting = true;
    bool cover = true; // a part of the card hidden (by a finger, another object)
    uint32_t seed = 1;
    // Moved by this many pixels after placing (a card moving in front of the camera).
    float offsetX = 0, offsetY = 0;
};

struct SyntheticFrame {
    plat::Image image;                       // RGBA, kFrameW x kFrameH
    std::array<plat::ar::Point2, 4> corners; // the card's corners (none in a card-free frame)
};

// A background without any card: one of several kinds chosen by the seed (smooth shading,
// a desk of boxes and edges, fine texture, and art made like the cards' but not of them).
plat::Image Background(uint32_t seed);
// The card picture (RGBA) placed by the shot over Background(seed).
SyntheticFrame Shoot(const plat::Image& card, const CardShot& shot);
// Mean distance of the found corners from the true ones, in frame pixels.
double CornerError(const std::array<plat::ar::Point2, 4>& found,
                   const std::array<plat::ar::Point2, 4>& truth);

} // namespace artest
