/*
 * Converts between PNG or JPEG bytes and RGBA pixels in memory through SDL_image. Loading reads
 * the file, decodes it to whatever surface the library gives, converts that to RGBA32 and copies
 * the rows out. Saving picks the format from the extension, encodes into a byte vector through a
 * custom SDL stream and only then writes the file, so a failed encode never reaches the target.
 * Failures are logged and come back as an empty optional, an empty vector or false.
 */
#include "platform/image/Image.h"

#include "platform/core/Log.h"
#include "platform/fs/FileRead.h"
#include "platform/save/AtomicFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace plat {

namespace {

enum class Format { Unknown, Png, Jpeg };

Format FormatOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold for non-ASCII names.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".png")
        return Format::Png;
    if (ext == ".jpg" || ext == ".jpeg")
        return Format::Jpeg;
    return Format::Unknown;
}

void EnsureImageLib() {
    static bool done = false;
    if (!done) {
        done = true;
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    }
}

// An SDL stream that appends everything written to it to a byte vector.
SDL_RWops* VectorWriter(std::vector<uint8_t>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw)
        return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
        return Sint64(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* ctx, Sint64, int whence) -> Sint64 {
        // Encoders only ask where the end is; writes always append.
        auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
        // The write position is always the end, so both questions have the same answer: the number
        // of bytes written so far. A seek from the start is refused.
        return whence == RW_SEEK_END || whence == RW_SEEK_CUR ? Sint64(v->size()) : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    // The result counts items, not bytes: 4 items of size 2 append 8 bytes and return 4.
    rw->write = [](SDL_RWops* ctx, const void* p, size_t size, size_t num) -> size_t {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
        const auto* bytes = static_cast<const uint8_t*>(p);
        v->insert(v->end(), bytes, bytes + size * num);
        return num;
    };
    // Frees only the stream; the vector belongs to the caller, who reads it after the close.
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    return rw;
}

bool Valid(const Image& image) {
    // A 2 by 3 image must hold exactly 24 bytes. The encoders read the buffer by width and height,
    // so a shorter one would be read past its end.
    return !image.Empty() && image.rgba.size() == size_t(image.width) * image.height * 4;
}

// A surface viewing the image's pixels (not copied; the encoders only read them).
SDL_Surface* SurfaceOf(const Image& image) {
    // The pitch is width * 4 because rows are stored without padding. RGBA32 means the bytes lie
    // in memory as R, G, B, A on any byte order. The surface must not outlive the image.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                              image.height, 32, image.width * 4,
                                              SDL_PIXELFORMAT_RGBA32);
}

std::vector<uint8_t> Encode(const Image& image, Format format, int quality) {
    std::vector<uint8_t> out;
    if (!Valid(image)) {
        Log::Error("cannot encode an empty or inconsistent image");
        return out;
    }
    EnsureImageLib();
    SDL_Surface* surface = SurfaceOf(image);
    SDL_RWops* rw = surface ? VectorWriter(out) : nullptr;
    // Stays -1 when the surface or the stream could not be made, so those cases share the error
    // branch below.
    int rc = -1;
    // The 1 gives the stream to the library, which closes it. Quality matters only for JPEG and is
    // held within 1 to 100.
    if (rw)
        rc = format == Format::Png ? IMG_SavePNG_RW(surface, rw, 1)
                                   : IMG_SaveJPG_RW(surface, rw, 1, std::clamp(quality, 1, 100));
    if (rc != 0) {
        Log::Error(std::string("cannot encode image: ") + SDL_GetError());
        // An encoder that fails midway may have appended bytes already; callers take an empty
        // vector as the failure sign.
        out.clear();
    }
    // Accepts null, and leaves the pixels alone because the surface only borrowed them.
    SDL_FreeSurface(surface);
    return out;
}

} // namespace

Image Image::Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Image img;
    if (w <= 0 || h <= 0)
        return img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = a;
    }
    return img;
}

std::optional<Image> DecodeImage(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        Log::Error("cannot decode an empty image");
        return std::nullopt;
    }
    EnsureImageLib();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 makes the library close the stream, whether or not the decode succeeds.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        Log::Error(std::string("cannot decode image: ") + IMG_GetError());
        return std::nullopt;
    }
    // The decoded surface may be paletted or lack alpha; converting it leaves a single layout to
    // copy.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Error(std::string("cannot convert image: ") + SDL_GetError());
        return std::nullopt;
    }
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(size_t(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because the surface's pitch may be larger than width * 4; one block copy
    // would then shift each following row.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.Pixel(0, y), static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    size_t(img.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

std::optional<Image> LoadImageFile(const std::string& path) {
    FileRead file = ReadWholeFile(path);
    if (!file.ok) {
        Log::Error("cannot read image " + path + ": " + file.error);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(file.bytes.begin(), file.bytes.end());
    auto img = DecodeImage(bytes);
    if (!img)
        Log::Error("image " + path + " is not a readable PNG or JPEG");
    return img;
}

std::vector<uint8_t> EncodePng(const Image& image) {
    return Encode(image, Format::Png, 0);
}

std::vector<uint8_t> EncodeJpeg(const Image& image, int quality) {
    return Encode(image, Format::Jpeg, quality);
}

bool SaveImageFile(const Image& image, const std::string& path, int jpegQuality) {
    Format format = FormatOf(path);
    if (format == Format::Unknown) {
        Log::Error("cannot save image " + path + ": the name does not end in .png, .jpg or .jpeg");
        return false;
    }
    std::vector<uint8_t> bytes = Encode(image, format, jpegQuality);
    if (bytes.empty())
        return false;
    return WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace plat
