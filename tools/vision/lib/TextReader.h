// Text in a picture, with Tesseract (English and Traditional Chinese models of Debian's
// tesseract-ocr-eng and tesseract-ocr-chi-tra), given as Cloud Vision gives it: first the whole
// text, then each word with its box.
#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace ghostline::vision {

struct TextPiece {
    std::string description;
    cv::Rect box;
};

class TextReader {
public:
    static constexpr const char* DefaultLanguages = "eng+chi_tra";

    ~TextReader();
    TextReader(TextReader&&) noexcept;
    TextReader& operator=(TextReader&&) noexcept;

    // Empty (with `error`) when the models cannot be loaded. `dataDir` empty: Tesseract's own.
    static std::optional<TextReader> Load(const std::string& dataDir, const std::string& languages,
                                          std::string& error);

    // The whole text first (with its box, the picture), then the words; empty without text.
    std::vector<TextPiece> Read(const cv::Mat& picture);

private:
    TextReader();
    // One recognition of a grey picture; `margin` is the white border added around it.
    std::vector<TextPiece> ReadPrepared(const cv::Mat& gray, int margin);
    std::unique_ptr<tesseract::TessBaseAPI> api;
};

} // namespace ghostline::vision
