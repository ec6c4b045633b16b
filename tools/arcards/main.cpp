// Draws the game's AR cards: generated art with plenty of corners and edges in every part of
// the card (flat-coloured shapes, rings, strokes and letters over a gradient), so that the
// tracker finds many features wherever the card is covered. For each card it writes
//   <out>/ar/cards/<name>.png           the target picture the tracker registers
//   <out>/ar/print/<name>_print.png     an A4 page at 300 dpi with the card at true size
// and, for a card with a picture hint, <out>/pictures/Images/<name>_AR.png.
//
//   ghostline-arcards CONTENT_DIR
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// A playing card's 63 x 88 mm at 300 dpi; A4 at 300 dpi.
constexpr int kCardW = 744, kCardH = 1039;
// Pixels are millimetres / 25.4 * 300: 210 x 297 mm gives 2480 x 3508, and the card's 63 mm gives
// 744.
constexpr int kPageW = 2480, kPageH = 3508;

struct Card {
    const char* name;
    const char* title;
    const char* hint; // picture hint text, or null
    // Decides the whole drawing. A new seed makes a new picture, and cards printed before no
    // longer match the target.
    unsigned seed;
};

const Card kCards[] = {
    {"Card01Locker", "LOCKER 3-17", "The key is taped under\nthe third desk.", 1701},
    {"Card02Tape", "THE TAPE", nullptr, 2702},
    {"Card03Mirror", "MIRROR", nullptr, 3703},
    {"SpecialCode01", "SPECIAL CODE", nullptr, 4704},
};

// Advances the caller's generator, so adding or removing a call changes everything drawn after it.
cv::Scalar RandomColour(std::mt19937& rng) {
    std::uniform_int_distribution<int> c(0, 255);
    return cv::Scalar(c(rng), c(rng), c(rng));
}

// Every layer draws its numbers from one generator in sequence. Changing a count, a range or the
// order of the loops therefore alters the later layers too, and with them the target and the
// print.
cv::Mat DrawCard(const Card& card) {
    std::mt19937 rng(card.seed);
    std::uniform_real_distribution<float> u(0, 1);
    cv::Mat img(kCardH, kCardW, CV_8UC3);
    const cv::Scalar top = RandomColour(rng), bottom = RandomColour(rng);
    for (int y = 0; y < kCardH; ++y)
        img.row(y).setTo(top + (bottom - top) * (double(y) / kCardH));
    // Large shapes first, smaller on top: corners at every scale.
    for (int i = 0; i < 70; ++i) {
        // The upper limit shrinks with i: up to 260 pixels for the first shape, 150 at i = 35 and
        // about 43 for the last.
        const float size = 40 + 220 * (1 - float(i) / 70) * u(rng);
        const cv::Point2f c(u(rng) * kCardW, u(rng) * kCardH);
        std::vector<cv::Point> poly;
        const int n = 3 + int(u(rng) * 4);
        for (int k = 0; k < n; ++k) {
            // Corner k stays within the first 60 % of its own n-th of the circle, so the angles
            // rise and the outline does not cross itself. With n = 4, corner 1 lies between 90 and
            // 144 degrees.
            const float a = 6.2832f * (k + 0.6f * u(rng)) / n, r = size * (0.4f + 0.6f * u(rng));
            poly.emplace_back(int(c.x + r * std::cos(a)), int(c.y + r * std::sin(a)));
        }
        cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, RandomColour(rng),
                     cv::LINE_AA);
    }
    for (int i = 0; i < 45; ++i)
        cv::circle(img, cv::Point(int(u(rng) * kCardW), int(u(rng) * kCardH)),
                   int(10 + u(rng) * 90), RandomColour(rng), int(3 + u(rng) * 12), cv::LINE_AA);
    for (int i = 0; i < 40; ++i)
        cv::line(img, cv::Point(int(u(rng) * kCardW), int(u(rng) * kCardH)),
                 cv::Point(int(u(rng) * kCardW), int(u(rng) * kCardH)), RandomColour(rng),
                 int(2 + u(rng) * 8), cv::LINE_AA);
    const char* glyphs = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789#&%@";
    for (int i = 0; i < 60; ++i) {
        std::string s(1, glyphs[int(u(rng) * 37) % 37]);
        // The point is the lower left end of the text, so letters near the border are partly cut
        // off.
        cv::putText(img, s, cv::Point(int(u(rng) * kCardW), int(u(rng) * kCardH)),
                    cv::FONT_HERSHEY_DUPLEX, 1 + 2.5 * u(rng), RandomColour(rng),
                    int(2 + u(rng) * 4), cv::LINE_AA);
    }
    // Title band and frame.
    cv::rectangle(img, cv::Rect(0, kCardH - 150, kCardW, 110), cv::Scalar(20, 20, 20), cv::FILLED);
    int base = 0;
    // Font, scale and thickness must equal those of the putText call below, or the title is no
    // longer centred.
    const cv::Size ts = cv::getTextSize(card.title, cv::FONT_HERSHEY_TRIPLEX, 2.0, 4, &base);
    // The band covers rows 889 to 998 and the baseline lies at 967. A title wider than the card
    // would start at a negative x and lose both ends.
    cv::putText(img, card.title, cv::Point((kCardW - ts.width) / 2, kCardH - 72),
                cv::FONT_HERSHEY_TRIPLEX, 2.0, cv::Scalar(240, 240, 240), 4, cv::LINE_AA);
    // The 24 pixel stroke is centred on the card's edge, so only about half of it is visible. It
    // comes last to cover whatever reaches the border.
    cv::rectangle(img, cv::Rect(0, 0, kCardW, kCardH), cv::Scalar(15, 15, 15), 24);
    return img;
}

// The card must be exactly kCardW x kCardH with three 8-bit channels, because it is copied into a
// region of that size. Its top left corner lands at (868, 1234).
cv::Mat DrawPage(const cv::Mat& card, const Card& info) {
    cv::Mat page(kPageH, kPageW, CV_8UC3, cv::Scalar(255, 255, 255));
    const int x = (kPageW - kCardW) / 2, y = (kPageH - kCardH) / 2;
    card.copyTo(page(cv::Rect(x, y, kCardW, kCardH)));
    // Cut marks 3 mm off each corner.
    const cv::Scalar ink(0, 0, 0);
    for (int cx : {x, x + kCardW})
        for (int cy : {y, y + kCardH}) {
            // Both signs point away from the card, so the marks never touch the art. At the left
            // edge, x = 868, the horizontal mark runs from 833 to 748; 35 pixels are 2.96 mm.
            const int dx = cx == x ? -1 : 1, dy = cy == y ? -1 : 1;
            cv::line(page, {cx + dx * 35, cy}, {cx + dx * 120, cy}, ink, 3);
            cv::line(page, {cx, cy + dy * 35}, {cx, cy + dy * 120}, ink, 3);
        }
    const std::string caption = std::string("Ghostline card ") + info.name +
                                "  -  print at 100 % (300 dpi), cut along the marks";
    cv::putText(page, caption, {x - 300, y + kCardH + 260}, cv::FONT_HERSHEY_SIMPLEX, 1.6, ink, 3,
                cv::LINE_AA);
    return page;
}

// Draws on four channels: the background has alpha 230 and lets a little through, while frame and
// text are opaque.
cv::Mat DrawHint(const char* text) {
    cv::Mat img(400, 640, CV_8UC4, cv::Scalar(30, 24, 20, 230));
    cv::rectangle(img, cv::Rect(8, 8, 624, 384), cv::Scalar(120, 200, 255, 255), 6, cv::LINE_AA);
    int line = 0;
    std::string s(text);
    // Each pass draws one line up to the next newline. The example "The key is taped under\nthe
    // third desk." breaks at index 22, so the second line starts at 23 and is drawn at y = 250.
    // After the last line start is size + 1, which ends the loop. A fourth line would fall at 410,
    // below the 400 pixel picture.
    for (size_t start = 0; start <= s.size(); ++line) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos)
            end = s.size();
        cv::putText(img, s.substr(start, end - start), {40, 170 + line * 80},
                    cv::FONT_HERSHEY_DUPLEX, 1.5, cv::Scalar(235, 245, 255, 255), 3, cv::LINE_AA);
        start = end + 1;
    }
    return img;
}

} // namespace

// Returns 2 for wrong usage and 1 at the first card that cannot be written; files written before
// that stay in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ghostline-arcards CONTENT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out / "ar/cards");
    std::filesystem::create_directories(out / "ar/print");
    std::filesystem::create_directories(out / "pictures/Images");
    const std::vector<int> png{cv::IMWRITE_PNG_COMPRESSION, 9};
    for (const Card& card : kCards) {
        cv::Mat art = DrawCard(card);
        cv::Mat target;
        // One factor for both axes keeps the proportions: 744 x 1039 becomes 344 x 480. INTER_AREA
        // averages the source pixels, which avoids moire when shrinking.
        cv::resize(art, target, cv::Size(), 480.0 / kCardH, 480.0 / kCardH, cv::INTER_AREA);
        bool ok = cv::imwrite((out / "ar/cards" / (std::string(card.name) + ".png")).string(),
                              target, png);
        // Once a write has failed, && skips drawing and writing the rest of this card.
        ok =
            ok && cv::imwrite((out / "ar/print" / (std::string(card.name) + "_print.png")).string(),
                              DrawPage(art, card), png);
        if (card.hint)
            ok =
                ok && cv::imwrite(
                          (out / "pictures/Images" / (std::string(card.name) + "_AR.png")).string(),
                          DrawHint(card.hint), png);
        if (!ok) {
            std::fprintf(stderr, "ghostline-arcards: cannot write the files of %s\n", card.name);
            return 1;
        }
        std::printf("%s\n", card.name);
    }
    return 0;
}
