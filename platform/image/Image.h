// A picture in memory: 8-bit RGBA pixels, rows top to bottom.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes

    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t* Pixel(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* Pixel(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    static Image Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
};

// PNG or JPEG by the file's extension (".png", ".jpg", ".jpeg", case-insensitive).
std::optional<Image> LoadImageFile(const std::string& path);
std::optional<Image> DecodeImage(const std::vector<uint8_t>& bytes);
bool SaveImageFile(const Image& image, const std::string& path, int jpegQuality = 90);
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality = 90);
std::vector<uint8_t> EncodePng(const Image& image);

} // namespace plat
