/*
 * Draws test frames from seeds: a background of one of four kinds and, for Shoot, a flat card
 * projected through a pinhole camera, warped over that background and then degraded. Shoot hands
 * back the image with the exact projected corners, and CornerError measures a tracker's answer
 * against them. The random draws of a shot come one after another from one generator, so adding,
 * removing or reordering a draw changes the later parts of the picture for the same seed. The
 * effects run in the order cover, lighting, blur, noise, so the thumb is shaded and blurred
 * together with the card.
 */
#include "SyntheticFrames.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>

namespace artest {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFocal = 560; // about 60 degrees across the frame's width

// Copies the pixels as one block, so the matrix must be continuous with four 8-bit channels; a
// cut-out of a larger matrix would give wrong rows.
plat::Image ToImage(const cv::Mat& rgba) {
    plat::Image out;
    out.width = rgba.cols;
    out.height = rgba.rows;
    out.rgba.assign(rgba.data, rgba.data + rgba.total() * 4);
    return out;
}

// The const_cast is there because the matrix constructor takes a mutable pointer. The clone owns
// its memory, so drawing on the result leaves the picture alone and the picture need not outlive
// it.
cv::Mat ToMat(const plat::Image& image) {
    return cv::Mat(image.height, image.width, CV_8UC4, const_cast<uint8_t*>(image.rgba.data()))
        .clone();
}

// Both bounds are inclusive and alpha stays opaque.
cv::Scalar Colour(std::mt19937& rng, int lo = 0, int hi = 255) {
    std::uniform_int_distribution<int> c(lo, hi);
    return cv::Scalar(c(rng), c(rng), c(rng), 255);
}

cv::Mat DrawBackground(uint32_t seed) {
    std::mt19937 rng(seed * 7919u + 17);
    std::uniform_real_distribution<float> u(0, 1);
    cv::Mat img(kFrameH, kFrameW, CV_8UC4);
    const cv::Scalar a = Colour(rng, 40, 220), b = Colour(rng, 40, 220);
    // Row 0 is exactly a and row 240 is halfway to b (240 / 480); the last row stops one step
    // short of b.
    for (int y = 0; y < kFrameH; ++y)
        img.row(y).setTo(a + (b - a) * (double(y) / kFrameH));
    switch (seed % 4) {
    case 0: // smooth shading with a few soft blobs
        for (int i = 0; i < 6; ++i)
            cv::circle(img, {int(u(rng) * kFrameW), int(u(rng) * kFrameH)}, int(40 + u(rng) * 120),
                       Colour(rng, 40, 220), cv::FILLED, cv::LINE_AA);
        cv::GaussianBlur(img, img, {0, 0}, 25);
        break;
    case 1: // a desk: boxes, books, edges
        for (int i = 0; i < 25; ++i) {
            cv::Rect r(int(u(rng) * kFrameW), int(u(rng) * kFrameH), int(20 + u(rng) * 200),
                       int(20 + u(rng) * 150));
            cv::rectangle(img, r, Colour(rng, 30, 200), cv::FILLED);
            cv::rectangle(img, r, Colour(rng, 0, 80), 2);
        }
        for (int i = 0; i < 8; ++i)
            cv::line(img, {int(u(rng) * kFrameW), int(u(rng) * kFrameH)},
                     {int(u(rng) * kFrameW), int(u(rng) * kFrameH)}, Colour(rng), 3, cv::LINE_AA);
        break;
    case 2: { // fine texture (cloth, carpet)
        cv::Mat noise(kFrameH, kFrameW, CV_8UC4);
        // The upper bound 256 is exclusive, so bytes run from 0 to 255. Alpha is filled with noise
        // too, which is why it is set back to 255 before the image is returned.
        cv::RNG(seed).fill(noise, cv::RNG::UNIFORM, 0, 256); // the frame's own, not the process's
        cv::GaussianBlur(noise, noise, {0, 0}, 1.5);
        cv::addWeighted(img, 0.5, noise, 0.5, 0, img);
        break;
    }
    default: // art drawn like the cards' but not of them: the hardest card-free frame
        for (int i = 0; i < 60; ++i) {
            std::vector<cv::Point> poly;
            const cv::Point2f c(u(rng) * kFrameW, u(rng) * kFrameH);
            const float size = 20 + 120 * u(rng);
            // The bound is drawn anew before each point. It is at least 3 and at most 6, so a
            // polygon gets three to six points, and the number of draws varies with it.
            for (int k = 0; k < 3 + int(u(rng) * 4); ++k)
                poly.emplace_back(int(c.x + size * (u(rng) - 0.5f) * 2),
                                  int(c.y + size * (u(rng) - 0.5f) * 2));
            cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, Colour(rng), cv::LINE_AA);
        }
        for (int i = 0; i < 30; ++i)
            cv::circle(img, {int(u(rng) * kFrameW), int(u(rng) * kFrameH)}, int(5 + u(rng) * 50),
                       Colour(rng), int(2 + u(rng) * 6), cv::LINE_AA);
        for (int i = 0; i < 30; ++i)
            cv::putText(img, std::string(1, char('A' + int(u(rng) * 26) % 26)),
                        {int(u(rng) * kFrameW), int(u(rng) * kFrameH)}, cv::FONT_HERSHEY_DUPLEX,
                        0.6 + 1.5 * u(rng), Colour(rng), 2, cv::LINE_AA);
        break;
    }
    img.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 255; });
    return img;
}

} // namespace

plat::Image Background(uint32_t seed) {
    return ToImage(DrawBackground(seed));
}

// The card's height and shot.size must be above zero, since both are divided by. The returned
// corners may lie outside the image when the card is too large or the offsets push it out.
SyntheticFrame Shoot(const plat::Image& card, const CardShot& shot) {
    std::mt19937 rng(shot.seed);
    std::uniform_real_distribution<double> u(0, 1);
    // As 1000 is divisible by four, the kind of background is still shot.seed % 4: seed 7 gives
    // 1007 and so kind 3.
    cv::Mat frame = DrawBackground(shot.seed + 1000);

    // The card as a plane of height 1 turned by the tilt about an axis in its own plane,
    // then by a roll about the view axis, at the distance that gives it its size.
    const double aspect = double(card.width) / card.height;
    const double axis = u(rng) * 2 * kPi, tilt = shot.tiltDegrees * kPi / 180;
    // A roll between -30 and 30 degrees.
    const double roll = (u(rng) - 0.5) * 60 * kPi / 180;
    const cv::Vec3d k(std::cos(axis), std::sin(axis), 0);
    cv::Mat R, Rroll;
    // Rodrigues reads the vector's direction as the axis and its length as the angle, so a tilt of
    // zero gives the identity.
    cv::Rodrigues(k * tilt, R);
    cv::Rodrigues(cv::Vec3d(0, 0, roll), Rroll);
    R = Rroll * R;
    // With size 0.5 the distance is 560 / 240 = 2.33, and an untilted card of height 1 projects to
    // 560 / 2.33 = 240 pixels, half the frame.
    const double distance = kFocal / (shot.size * kFrameH);
    std::vector<cv::Point2f> quad;
    // Corners go top left, top right, bottom right, bottom left, with y pointing down. The picture
    // corners in src must keep this order or the card is warped twisted or mirrored.
    const double xs[4] = {-aspect / 2, aspect / 2, aspect / 2, -aspect / 2};
    const double ys[4] = {-0.5, -0.5, 0.5, 0.5};
    for (int i = 0; i < 4; ++i) {
        cv::Mat p = R * cv::Mat(cv::Vec3d(xs[i], ys[i], 0));
        const double z = p.at<double>(2) + distance;
        quad.emplace_back(float(kFocal * p.at<double>(0) / z), float(kFocal * p.at<double>(1) / z));
    }
    // Somewhere in the frame: the card's box inside it when it fits, centred when not.
    cv::Rect2f box = cv::boundingRect(quad);
    // Returns the shift for one axis. A box from -100 with extent 200 in 640 has slack 440, so its
    // edge lands between 0 and 440. With extent 700 the slack is -60 and 30 pixels stick out on
    // each side; no random number is drawn then.
    auto place = [&](float lo, float extent, float room) {
        const float slack = room - extent;
        return slack > 0 ? -lo + float(u(rng)) * slack : -lo + slack / 2;
    };
    // The offsets are added after this placement, so shots that differ in nothing but the offset
    // show the same card moved over the same background.
    const float dx = place(box.x, box.width, kFrameW), dy = place(box.y, box.height, kFrameH);
    for (auto& p : quad)
        p += cv::Point2f(dx + shot.offsetX, dy + shot.offsetY);

    const cv::Point2f src[4] = {{0, 0},
                                {float(card.width), 0},
                                {float(card.width), float(card.height)},
                                {0, float(card.height)}};
    // The transparent border leaves frame pixels outside the card untouched. That works because
    // frame already has the target's size and type; otherwise it would be reallocated and the
    // background lost.
    cv::Mat H = cv::getPerspectiveTransform(src, quad.data());
    cv::warpPerspective(ToMat(card), frame, H, frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);

    if (shot.cover) { // a thumb over the card's edge: up to a fifth of its area
        const int side = int(u(rng) * 4);
        const cv::Point2f a = quad[side], b = quad[(side + 1) % 4];
        const cv::Point2f at = a + (b - a) * float(0.2 + 0.6 * u(rng));
        const double area = std::abs(cv::contourArea(quad)) * (0.05 + 0.15 * u(rng));
        // The half axes 0.8 r and 1.25 r multiply to r squared, so the ellipse keeps the area of
        // the circle. Its centre sits on the card's edge, so part of it falls beside the card.
        const double r = std::sqrt(area / kPi);
        cv::ellipse(frame, at, cv::Size(int(r * 0.8), int(r * 1.25)), u(rng) * 180, 0, 360,
                    cv::Scalar(150 + 40 * u(rng), 110 + 30 * u(rng), 90 + 30 * u(rng), 255),
                    cv::FILLED, cv::LINE_AA);
    }
    if (shot.lighting) { // brighter or darker, with a shading from one side
        const double gain = 0.55 + 0.8 * u(rng), offset = (u(rng) - 0.5) * 50;
        const double slope = (u(rng) - 0.5) * 0.6;
        for (int y = 0; y < frame.rows; ++y) {
            auto* row = frame.ptr<cv::Vec4b>(y);
            for (int x = 0; x < frame.cols; ++x) {
                // A slope of 0.3 scales the gain by 0.85 at the left edge and by nearly 1.15 at
                // the right.
                const double g = gain * (1 + slope * (double(x) / frame.cols - 0.5));
                for (int c = 0; c < 3; ++c)
                    row[x][c] = cv::saturate_cast<uint8_t>(row[x][c] * g + offset);
            }
        }
    }
    if (shot.blur)
        cv::GaussianBlur(frame, frame, {0, 0}, 0.4 + 1.1 * u(rng));
    if (shot.noise) {
        // Noise has negative values, so the sum is made in signed 16-bit and clamped to 0..255 on
        // the way back.
        cv::Mat noise(frame.size(), CV_16SC4);
        cv::RNG(shot.seed).fill(noise, cv::RNG::NORMAL, 0, 2 + 5 * u(rng));
        cv::Mat wide;
        frame.convertTo(wide, CV_16SC4);
        wide += noise;
        wide.convertTo(frame, CV_8UC4);
        frame.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 255; });
    }
    SyntheticFrame out;
    out.image = ToImage(frame);
    for (int i = 0; i < 4; ++i)
        out.corners[i] = {quad[i].x, quad[i].y};
    return out;
}

// Corners are compared by index, so a card found in the right place but with its corners listed
// from another start counts as a large error.
double CornerError(const std::array<plat::ar::Point2, 4>& found,
                   const std::array<plat::ar::Point2, 4>& truth) {
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += std::hypot(found[i].x - truth[i].x, found[i].y - truth[i].y);
    return sum / 4;
}

} // namespace artest
