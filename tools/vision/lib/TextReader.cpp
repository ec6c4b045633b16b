/*
 * Reads text by running Tesseract on a cleaned black and white copy of the picture, and on the
 * plain grey one if that gives nothing. Both passes go through ReadPrepared, which subtracts the
 * margin so that boxes fit the caller's picture. They share one engine, loaded once and cleared
 * after each pass, so calls on one reader must not overlap.
 */
#include "tools/vision/lib/TextReader.h"

#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>

namespace ghostline::vision {

// Defined here, where TessBaseAPI is a complete type; the header only declares it, which is not
// enough for unique_ptr to delete it.
TextReader::TextReader() : api(std::make_unique<tesseract::TessBaseAPI>()) {}
TextReader::~TextReader() {
    // A reader that was moved from holds no engine.
    if (api)
        api->End();
}
TextReader::TextReader(TextReader&&) noexcept = default;
TextReader& TextReader::operator=(TextReader&&) noexcept = default;

std::optional<TextReader> TextReader::Load(const std::string& dataDir, const std::string& languages,
                                           std::string& error) {
    TextReader r;
    // A null path lets Tesseract look in its own data directory. Init returns 0 on success.
    if (r.api->Init(dataDir.empty() ? nullptr : dataDir.c_str(), languages.c_str(),
                    tesseract::OEM_LSTM_ONLY) != 0) {
        error = "the text models " + languages +
                " cannot be loaded (Debian packages tesseract-ocr-eng, tesseract-ocr-chi-tra)";
        return std::nullopt;
    }
    r.api->SetPageSegMode(tesseract::PSM_AUTO);
    return r;
}

namespace {

std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    size_t a = s.find_first_not_of(" \n\r\t");
    size_t b = s.find_last_not_of(" \n\r\t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Photos of labels and signs: dark print on a light card on some darker ground. The recogniser
// wants dark print on white, so the picture is split into dark and light, the dark ground that
// touches the edges is made light, and a white margin is added.
cv::Mat PrintOnWhite(const cv::Mat& gray, int margin) {
    cv::Mat m;
    // Otsu picks the threshold from the histogram, so the 0 passed here is ignored. Afterwards
    // each pixel is 0 or 255.
    cv::threshold(gray, m, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    auto fill = [&m](int x, int y) {
        // Filling starts only from dark edge pixels and spreads through the dark area joined to
        // them. Print enclosed by the light card is not reached and stays dark. Note that at()
        // takes the row first, Point the column.
        if (m.at<uchar>(y, x) == 0)
            cv::floodFill(m, cv::Point(x, y), 255);
    };
    for (int x = 0; x < m.cols; ++x) {
        fill(x, 0);
        fill(x, m.rows - 1);
    }
    for (int y = 0; y < m.rows; ++y) {
        fill(0, y);
        fill(m.cols - 1, y);
    }
    cv::copyMakeBorder(m, m, margin, margin, margin, margin, cv::BORDER_CONSTANT, 255);
    return m;
}

} // namespace

std::vector<TextPiece> TextReader::Read(const cv::Mat& picture) {
    cv::Mat gray;
    if (picture.channels() == 1)
        gray = picture.clone();
    else
        cv::cvtColor(picture, gray,
                     picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    // The cleaned picture first; the picture as it is when that finds nothing.
    const int margin = 20;
    std::vector<TextPiece> pieces = ReadPrepared(PrintOnWhite(gray, margin), margin);
    if (pieces.empty())
        pieces = ReadPrepared(gray, 0);
    return pieces;
}

std::vector<TextPiece> TextReader::ReadPrepared(const cv::Mat& gray, int margin) {
    api->SetImage(gray.data, gray.cols, gray.rows, 1, int(gray.step));
    api->SetSourceResolution(300);
    // GetUTF8Text runs the recognition and hands over a new[] array, hence unique_ptr of char[].
    std::unique_ptr<char[]> whole(api->GetUTF8Text());
    std::vector<TextPiece> pieces;
    std::string text = Trimmed(whole.get());
    if (text.empty()) {
        api->Clear();
        return pieces;
    }
    // The margin is on both sides: 140 px wide with margin 20 is a 100 px picture.
    pieces.push_back({text + "\n", cv::Rect(0, 0, gray.cols - 2 * margin, gray.rows - 2 * margin)});
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it) {
        do {
            std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
            std::string w = Trimmed(word.get());
            int x1, y1, x2, y2;
            // In a do-while, continue still evaluates Next, so a skipped word does not stall the
            // loop.
            if (w.empty() || !it->BoundingBox(tesseract::RIL_WORD, &x1, &y1, &x2, &y2))
                continue;
            // A word found at x 25 with margin 20 lies at x 5 in the picture.
            pieces.push_back({w, cv::Rect(x1 - margin, y1 - margin, x2 - x1, y2 - y1)});
        } while (it->Next(tesseract::RIL_WORD));
    }
    // Drops the image and results but keeps the models loaded for the next pass.
    api->Clear();
    return pieces;
}

} // namespace ghostline::vision
