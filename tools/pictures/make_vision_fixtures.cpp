// Draws the pictures the photo-analysis tests read (tests/vision/fixtures/): a schematic face
// that the frontal-face cascade takes for one and a bookshelf with no face. Built and run by
// hand:
//
//   g++ -std=c++20 tools/pictures/make_vision_fixtures.cpp -o /tmp/make_vision_fixtures \
//       $(pkg-config --cflags --libs opencv4) && /tmp/make_vision_fixtures tests/vision/fixtures
//
// The shelf label (a white card reading 813 on a wooden board) needs a real typeface, which
// OpenCV's stroke fonts are not; it is drawn with ImageMagick and DejaVu Sans Bold:
//
//   convert -size 360x200 xc:'rgb(150,100,50)' -fill 'rgb(245,245,245)' \
//       -draw 'rectangle 40,40 320,160' -font DejaVu-Sans-Bold -pointsize 80 \
//       -fill 'rgb(20,20,20)' -annotate +95+132 813 -quality 90 \
//       tests/vision/fixtures/shelf_label_813.jpg
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";

    // A face: skin oval, hair, brows, eyes darker than the cheeks, a nose line and a mouth,
    // softened so that the cascade's light-and-dark features see it.
    cv::Mat face(240, 240, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::ellipse(face, {120, 125}, {62, 80}, 0, 0, 360, cv::Scalar(150, 170, 200), -1);
    cv::ellipse(face, {120, 70}, {66, 40}, 0, 180, 360, cv::Scalar(40, 40, 50), -1);
    for (int x : {95, 145}) {
        cv::ellipse(face, {x, 100}, {18, 5}, 0, 180, 360, cv::Scalar(50, 50, 60), -1);
        cv::ellipse(face, {x, 115}, {14, 7}, 0, 0, 360, cv::Scalar(70, 70, 80), -1);
        cv::circle(face, {x, 115}, 4, cv::Scalar(20, 20, 20), -1);
    }
    cv::line(face, {120, 118}, {112, 150}, cv::Scalar(110, 125, 160), 3);
    cv::ellipse(face, {120, 152}, {12, 5}, 0, 0, 180, cv::Scalar(100, 110, 150), -1);
    cv::ellipse(face, {120, 175}, {22, 7}, 0, 0, 360, cv::Scalar(80, 80, 150), -1);
    cv::GaussianBlur(face, face, {0, 0}, 1.5);
    cv::imwrite(dir + "/face.jpg", face, {cv::IMWRITE_JPEG_QUALITY, 90});

    // A bookshelf: spines of several colours on two boards.
    cv::Mat shelf(240, 320, CV_8UC3, cv::Scalar(60, 90, 130));
    int x = 10;
    for (int i = 0; x < 310; ++i) {
        int w = 14 + (i * 7) % 17;
        cv::Scalar colour((i * 53) % 200 + 30, (i * 97) % 200 + 30, (i * 31) % 200 + 30);
        cv::rectangle(shelf, {x, 20 + (i * 13) % 25}, {x + w - 2, 110}, colour, -1);
        cv::rectangle(shelf, {x, 140 + (i * 11) % 20}, {x + w - 2, 225}, colour, -1);
        x += w;
    }
    cv::rectangle(shelf, {0, 110}, {320, 125}, cv::Scalar(40, 70, 110), -1);
    cv::imwrite(dir + "/bookshelf.jpg", shelf, {cv::IMWRITE_JPEG_QUALITY, 90});

    return 0;
}
