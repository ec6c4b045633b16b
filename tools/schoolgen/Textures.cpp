/*
 * Paints the scene's textures from formulas, so no image files are needed. MakeTexture picks a
 * painter by name, Paint runs it over each pixel of a square image, and Set stores the colour. The
 * grain comes from Noise, which depends only on position and seed, so a name gives the same
 * picture on every run.
 */
#include "tools/schoolgen/Textures.h"

#include <cmath>
#include <cstdint>

namespace schoolgen {

namespace {

// Unsigned arithmetic wraps by definition, so large products are harmless. The shifts carry high
// bits down into the low ones, which are the bits Noise reads.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps the low 16 bits and scales them to 0..1, both ends included.
float Noise(int x, int y, uint32_t seed) {
    return float(Hash(x, y, seed) & 0xffff) / 65535.f;
}

// Colours are given as 0..1 and clamped first, since converting an out-of-range float to a byte is
// undefined. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
void Set(plat::Image& img, int x, int y, float r, float g, float b, float a = 1) {
    uint8_t* p = img.Pixel(x, y);
    auto c = [](float v) { return uint8_t(std::fmax(0.f, std::fmin(1.f, v)) * 255 + 0.5f); };
    p[0] = c(r), p[1] = c(g), p[2] = c(b), p[3] = c(a);
}

template <class F> plat::Image Paint(int size, F f) {
    plat::Image img = plat::Image::Filled(size, size, 0, 0, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            f(img, x, y);
    return img;
}

} // namespace

std::optional<plat::Image> MakeTexture(const std::string& name) {
    // A constant known at compile time, which is why the painters below can use it without
    // capturing it.
    const int n = 128;
    if (name == "floor") // terrazzo tiles with grout
        return Paint(n, [](plat::Image& img, int x, int y) {
            // Two pixels of grout at the left and top of each 32-pixel tile give 4 by 4 tiles. The
            // right and bottom edges have none, so repeated images do not show a double line.
            bool grout = x % 32 < 2 || y % 32 < 2;
            float v = 0.72f + 0.12f * Noise(x, y, 1);
            if (grout)
                v = 0.45f;
            Set(img, x, y, v, v * 0.97f, v * 0.9f);
        });
    if (name == "wall") // pale plaster above a green dado
        return Paint(n, [](plat::Image& img, int x, int y) {
            // Halving the coordinates gives each 2 by 2 block one noise value, a coarser grain
            // than the floor's.
            float v = 0.9f + 0.05f * Noise(x / 2, y / 2, 2);
            // 0.7 * 128 = 89.6, so rows 90 to 127 are green.
            if (y > n * 0.7f)
                Set(img, x, y, 0.35f * v, 0.55f * v, 0.42f * v);
            else
                Set(img, x, y, 0.93f * v, 0.9f * v, 0.82f * v);
        });
    if (name == "wood") // planks
        return Paint(n, [](plat::Image& img, int x, int y) {
            // The sine runs along y, so the grain lies in horizontal bands; the noise shifts its
            // phase for each 8 by 4 block, which breaks the bands up.
            float grain = 0.5f + 0.5f * std::sin(float(y) * 0.9f + 3 * Noise(x / 8, y / 4, 3));
            float v = 0.55f + 0.12f * grain - (y % 32 < 1 ? 0.2f : 0);
            Set(img, x, y, v * 0.95f, v * 0.65f, v * 0.38f);
        });
    if (name == "door") // a wooden door with a window and a handle
        return Paint(n, [](plat::Image& img, int x, int y) {
            bool window = x > 40 && x < 88 && y > 14 && y < 50;
            bool handle = x > 100 && x < 110 && y > 64 && y < 72;
            // Left, right and top only: the door leaf runs down to the bottom edge.
            bool frame = x < 6 || x > n - 7 || y < 6;
            if (window)
                Set(img, x, y, 0.6f, 0.75f, 0.85f);
            else if (handle)
                Set(img, x, y, 0.85f, 0.8f, 0.4f);
            else if (frame)
                Set(img, x, y, 0.3f, 0.2f, 0.12f);
            else
                Set(img, x, y, 0.6f, 0.42f, 0.25f);
        });
    if (name == "board") // a chalkboard with chalk strokes
        return Paint(n, [](plat::Image& img, int x, int y) {
            bool frame = x < 5 || x > n - 6 || y < 5 || y > n - 6;
            // Two strokes, each two rows thick. The noise changes every 3 pixels along x, and
            // values up to 0.3 leave gaps, so the strokes look like writing.
            bool chalk = (y == 40 || y == 41 || y == 70 || y == 71) && x > 20 && x < 100 &&
                         Noise(x / 3, y, 4) > 0.3f;
            if (frame)
                Set(img, x, y, 0.5f, 0.35f, 0.2f);
            else if (chalk)
                Set(img, x, y, 0.92f, 0.92f, 0.88f);
            else
                Set(img, x, y, 0.12f, 0.3f + 0.04f * Noise(x, y, 5), 0.2f);
        });
    if (name == "ceiling")
        return Paint(n, [](plat::Image& img, int x, int y) {
            // The pattern repeats every 64 pixels, giving four lamps, each 23 pixels wide and 7
            // high.
            bool light = (x % 64 > 20 && x % 64 < 44) && (y % 64 > 28 && y % 64 < 36);
            float v = light ? 1.f : 0.86f + 0.04f * Noise(x, y, 6);
            Set(img, x, y, v, v, v * 0.97f);
        });
    if (name == "marker") // the teleport marker: a ring on the floor
        return Paint(n, [](plat::Image& img, int x, int y) {
            float dx = float(x) - n / 2.f, dy = float(y) - n / 2.f;
            float r = std::sqrt(dx * dx + dy * dy);
            bool ring = r > 40 && r < 56;
            // The only painter that sets alpha: the ring between radius 40 and 56 is opaque, the
            // rest is at 0.35 so that what lies beneath can show through when blended.
            Set(img, x, y, 0.2f, 0.75f, 1.f, ring ? 1.f : 0.35f);
        });
    if (name == "paper") // a note with ruled lines
        return Paint(n, [](plat::Image& img, int x, int y) {
            // y > 12 leaves a top margin, so the lines are at rows 24, 36 and so on to 120.
            bool line = y % 12 == 0 && y > 12;
            Set(img, x, y, line ? 0.6f : 0.97f, line ? 0.7f : 0.95f, line ? 0.9f : 0.85f);
        });
    if (name == "book")
        return Paint(n, [](plat::Image& img, int x, int y) {
            bool band = y > 20 && y < 30;
            Set(img, x, y, band ? 0.9f : 0.6f, band ? 0.8f : 0.12f, band ? 0.3f : 0.12f);
        });
    if (name == "keypad")
        return Paint(n, [](plat::Image& img, int x, int y) {
            // Columns start at x = 0, 40 and 80, and the strip from 120 on is too narrow for a
            // key; with four rows of 32 that makes 12 keys.
            bool key = (x % 40 > 8 && x % 40 < 32) && (y % 32 > 6 && y % 32 < 26);
            Set(img, x, y, key ? 0.85f : 0.2f, key ? 0.85f : 0.22f, key ? 0.8f : 0.25f);
        });
    if (name == "sofa")
        return Paint(n, [](plat::Image& img, int x, int y) {
            float v = 0.75f + 0.1f * Noise(x / 2, y / 2, 7);
            Set(img, x, y, 0.55f * v, 0.2f * v, 0.25f * v);
        });
    if (name == "carpet")
        return Paint(n, [](plat::Image& img, int x, int y) {
            bool border = x < 12 || x > n - 13 || y < 12 || y > n - 13;
            // The sum of the distances along x and y, not the straight distance, is what gives a
            // diamond and not a circle.
            bool diamond = std::abs(x - n / 2) + std::abs(y - n / 2) < 30;
            float v = 0.85f + 0.1f * Noise(x, y, 8);
            if (border || diamond)
                Set(img, x, y, 0.8f * v, 0.65f * v, 0.3f * v);
            else
                Set(img, x, y, 0.25f * v, 0.3f * v, 0.55f * v);
        });
    if (name == "exit") // the green exit sign
        return Paint(n, [](plat::Image& img, int x, int y) {
            // The shaft is x 31 to 79. From x = 80 the height is also held below 98 - x, which
            // forms the tip: at x = 90 rows 57 to 71 remain, at x = 97 only row 64.
            bool arrow =
                y > 50 && y < 78 && x > 30 && x < 98 && (x < 80 || std::abs(y - 64) < 98 - x);
            Set(img, x, y, arrow ? 0.95f : 0.1f, arrow ? 0.98f : 0.6f, arrow ? 0.95f : 0.25f);
        });
    if (name == "stairs")
        return Paint(n, [](plat::Image& img, int x, int y) {
            // Three dark rows at the top of every 16 mark the edges of eight steps.
            float v = y % 16 < 3 ? 0.4f : 0.7f + 0.08f * Noise(x, y, 9);
            Set(img, x, y, v, v * 0.98f, v * 0.95f);
            (void)x;
        });
    if (name == "plain")
        return Paint(n, [](plat::Image& img, int x, int y) { Set(img, x, y, 0.8f, 0.8f, 0.8f); });
    // An unknown name gives no image; BuildFromLayout turns that into an error for the line.
    return std::nullopt;
}

} // namespace schoolgen
