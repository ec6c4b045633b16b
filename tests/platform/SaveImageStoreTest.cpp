/*
 * Saves pictures to a temporary folder through the image store, loads them back and compares the
 * pixels, then checks how bad names, missing files and unusable pictures are turned down. PNG has
 * to come back byte for byte, JPEG only nearly so and without its transparency. Refusals are
 * checked twice, by the false or empty answer and by the log lines caught while a LogCapture is
 * alive.
 */
#include "platform/save/ImageStore.h"

#include "platform/core/Log.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace plat;
using savetest::TempDir;

namespace {

// A picture with distinct colours per pixel, including transparency, so that a round trip
// that swaps channels, flips rows or drops alpha shows.
Image Gradient(int w, int h) {
    Image img = Image::Filled(w, h, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.Pixel(x, y);
            // Dividing by w - 1 makes the last column exactly 255 (36 * 255 / 36 for a width of
            // 37), so both sides must be at least 2 or this divides by zero.
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            p[2] = uint8_t(128);
            // Alpha stays between 192 and 255, so a picture that lost it differs from the
            // original.
            p[3] = uint8_t(255 - (x + y) % 64);
        }
    return img;
}

// Compares the first channels bytes of each four-byte pixel, so 3 leaves alpha out. It indexes b
// by the size of a, so the caller must have checked that the two sizes match.
int MaxChannelError(const Image& a, const Image& b, int channels) {
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (int(i % 4) < channels)
            worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return worst;
}

} // namespace

TEST(SaveImageStoreTest, PngComesBackExactly) {
    TempDir dir;
    ImageStore store(dir.Path());
    Image img = Gradient(37, 21);
    ASSERT_TRUE(store.Save(img, "ZAVPlayerPortrait.png"));
    EXPECT_TRUE(store.Exists("ZAVPlayerPortrait.png"));
    auto back = store.Load("ZAVPlayerPortrait.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 21);
    EXPECT_EQ(back->rgba, img.rgba);
    // The listing also shows that saving left no temporary file behind.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"ZAVPlayerPortrait.png"}));
}

TEST(SaveImageStoreTest, JpegComesBackCloseAndOpaque) {
    TempDir dir;
    ImageStore store(dir.Path());
    Image img = Gradient(64, 48);
    ASSERT_TRUE(store.Save(img, "bookShelf.jpg"));
    ASSERT_TRUE(store.Save(img, "Shelf.JPEG")); // extensions are matched without case
    for (const char* name : {"bookShelf.jpg", "Shelf.JPEG"}) {
        SCOPED_TRACE(name);
        auto back = store.Load(name);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width, 64);
        ASSERT_EQ(back->height, 48);
        EXPECT_LE(MaxChannelError(img, *back, 3), 24); // lossy, but the same picture
        // Starts at the first alpha byte and goes pixel by pixel. JPEG stores no alpha, so the
        // gradient's 192 to 255 comes back as 255.
        for (size_t i = 3; i < back->rgba.size(); i += 4)
            ASSERT_EQ(back->rgba[i], 255);
    }
    // The bytes really are JPEG (SOI marker), not PNG under a .jpg name.
    std::string bytes = savetest::ReadText(dir / "bookShelf.jpg");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xD8);
}

TEST(SaveImageStoreTest, NamesOutsideTheStoreAreRefused) {
    TempDir dir;
    // This subfolder does not exist yet, so the empty listing at the end also proves that a
    // refused save does not create it.
    ImageStore store(dir.Path() + "/images");
    Image img = Image::Filled(2, 2, 1, 2, 3);
    struct Case {
        std::string name;
        const char* why;
    };
    // The last name is built with its length, 7, because a plain literal would end at the NUL and
    // pass as "a".
    const Case cases[] = {
        {"", "the name is empty"},
        {"../escape.png", "the name holds a folder separator"},
        {"sub/pic.png", "the name holds a folder separator"},
        {"/tmp/abs.png", "the name holds a folder separator"},
        {"..\\win.png", "the name holds a folder separator"},
        {"..png", "the name holds \"..\""},
        {"SaveData.json", "the name does not end in .png, .jpg or .jpeg"},
        {"noext", "the name does not end in .png, .jpg or .jpeg"},
        {std::string("a\0b.png", 7), "the name holds a NUL character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(store.Save(img, c.name));
        EXPECT_FALSE(store.Exists(c.name));
        EXPECT_FALSE(store.Load(c.name));
        EXPECT_FALSE(store.Delete(c.name));
        // The four calls above add up to four errors; the capture is new for each name, so nothing
        // carries over.
        EXPECT_EQ(log.Count(LogLevel::Error), 4u);
        EXPECT_TRUE(log.Contains("image store: save refused for \"" + c.name + "\": " + c.why));
        EXPECT_TRUE(log.Contains("image store: delete refused for \"" + c.name + "\""));
    }
    EXPECT_TRUE(dir.Files().empty()); // nothing was written anywhere, not even the folder
}

TEST(SaveImageStoreTest, DeleteRemovesOnlyThatPictureAndAMissingOneIsNeutral) {
    TempDir dir;
    ImageStore store(dir.Path());
    Image img = Image::Filled(3, 3, 9, 9, 9);
    ASSERT_TRUE(store.Save(img, "a.png"));
    ASSERT_TRUE(store.Save(img, "b.png"));
    EXPECT_TRUE(store.Delete("a.png"));
    EXPECT_FALSE(store.Exists("a.png"));
    EXPECT_TRUE(store.Exists("b.png"));
    // Deleting a missing picture answers false without an error, while loading one does log.
    LogCapture log;
    EXPECT_FALSE(store.Delete("a.png"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(store.Load("a.png"));
    EXPECT_TRUE(log.Contains("cannot read image " + dir / "a.png"));
}

TEST(SaveImageStoreTest, UndecodableAndEmptyPicturesAreErrors) {
    TempDir dir;
    ImageStore store(dir.Path());
    savetest::WriteText(dir / "broken.png", "not a png at all");
    LogCapture log;
    EXPECT_FALSE(store.Load("broken.png"));
    EXPECT_TRUE(log.Contains("image " + dir / "broken.png" + " is not a readable PNG or JPEG"));
    EXPECT_FALSE(store.Save(Image{}, "empty.png"));
    EXPECT_TRUE(log.Contains("cannot encode an empty or inconsistent image"));
    Image torn = Image::Filled(4, 4, 0, 0, 0);
    // A 4 by 4 picture needs 64 bytes of RGBA; with 10 left, its size and its data disagree.
    torn.rgba.resize(10);
    EXPECT_FALSE(store.Save(torn, "torn.png"));
    EXPECT_FALSE(store.Exists("empty.png"));
    EXPECT_FALSE(store.Exists("torn.png"));
}

TEST(SaveImageStoreTest, EncodeAndDecodeInMemory) {
    Image img = Gradient(8, 5);
    auto png = DecodeImage(EncodePng(img));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->rgba, img.rgba);
    auto jpg = DecodeImage(EncodeJpeg(img, 95));
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg->width, 8);
}
