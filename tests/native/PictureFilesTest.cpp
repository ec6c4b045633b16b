// Pictures as the native pages hand them on: fitted to the longest side, and the gallery's
// thumbnails kept while their file is unchanged.
#include "NativeFixture.h"

#include "phone/native/GalleryPageCtrler.h"
#include "phone/native/PictureFiles.h"
#include "platform/ui/Graphic.h"

namespace ghostline::nativetest {
namespace {

TEST(PictureFiles, FitsTheLongestSideAndNeverEnlarges) {
    struct Case {
        int w, h, limit, outW, outH;
    };
    const Case cases[] = {
        {1600, 1200, 1024, 1024, 768}, // a camera picture
        {1200, 1600, 1024, 768, 1024}, // held upright
        {4000, 10, 1024, 1024, 3},     // a strip keeps at least its shape
        {1024, 500, 1024, 1024, 500},  // already small enough
        {300, 200, 1024, 300, 200},    // never enlarged
        {5000, 1, 1024, 1024, 1},      // never below one pixel
    };
    for (const Case& c : cases) {
        plat::Image out =
            PictureFiles::FitLongestSide(plat::Image::Filled(c.w, c.h, 10, 20, 30), c.limit);
        EXPECT_EQ(out.width, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(out.height, c.outH) << c.w << "x" << c.h;
        EXPECT_EQ(out.Pixel(out.width / 2, out.height / 2)[1], 20);
    }
}

TEST_F(NativeTest, GalleryThumbnailsAreKeptUntilTheirFileChanges) {
    std::string path = WritePicture("pics/a.png", plat::Image::Filled(40, 40, 255, 0, 0));
    host->gallery->folders = {(dir / "pics").string()};
    auto thumb = [&] {
        return host->gallery->ItemNode(0)
            ->Find("Picture")
            ->GetWidget<plat::ui::Image>()
            ->sprite.texture;
    };
    Services().PickImage("image/*", nullptr);
    auto first = thumb();
    host->gallery->Cancel();
    Services().PickImage("image/*", nullptr);
    EXPECT_EQ(thumb(), first) << "not decoded again";
    host->gallery->Cancel();

    WritePicture("pics/a.png", plat::Image::Filled(40, 40, 0, 0, 255));
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                               std::chrono::seconds(5));
    Services().PickImage("image/*", nullptr);
    ASSERT_NE(thumb(), first);
    EXPECT_EQ(thumb()->Pixels().Pixel(5, 5)[2], 255) << "the new picture";
}

} // namespace
} // namespace ghostline::nativetest
