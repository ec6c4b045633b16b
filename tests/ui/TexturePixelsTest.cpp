#include "UiFixture.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"

#include <unistd.h>

#include <filesystem>

namespace plat::ui::test {

namespace {

// Keeps the first pixel of every picture uploaded to it.
class UploadRecorder : public HeadlessRenderer {
public:
    UploadRecorder() : HeadlessRenderer(plat::Vec2{720, 1280}) {}
    using HeadlessRenderer::CreateTexture;
    TextureId CreateTexture(const plat::Image& image, TextureFilter filter) override {
        uploads.push_back(image.Empty() ? -1 : int(image.Pixel(0, 0)[0]));
        return HeadlessRenderer::CreateTexture(image, filter);
    }
    std::vector<int> uploads;
};

} // namespace

class TexturePixelsTest : public UiTest {
protected:
    void Draw(Renderer& r) {
        r.BeginFrame(plat::Colour{});
        canvas->Draw(r);
        r.EndFrame();
    }
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("ghostline-texture-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

// A picture read from a file is not kept beside the renderer's copy, yet a second renderer (a
// window built again) still gets it, read from the file again.
TEST_F(TexturePixelsTest, AFilePictureLetsItsPixelsGoAndIsReadAgainForANewRenderer) {
    const std::string file = (dir / "cover.png").string();
    ASSERT_TRUE(plat::SaveImageFile(plat::Image::Filled(6, 4, 200, 10, 10, 255), file));
    auto texture = Texture::FromFile(file);
    ASSERT_TRUE(texture);
    Node& cover = Root().CreateChild("cover");
    cover.SetSizeDelta({60, 40});
    cover.AddWidget<Image>().SetSprite(Sprite{texture});
    canvas->EnsureLayout();

    UploadRecorder first;
    Draw(first);
    Draw(first);
    EXPECT_EQ(first.uploads, std::vector<int>{200}) << "uploaded once";
    EXPECT_TRUE(texture->Pixels().Empty());
    EXPECT_EQ(texture->Width(), 6);
    EXPECT_EQ(texture->Height(), 4);

    UploadRecorder second;
    Draw(second);
    EXPECT_EQ(second.uploads, std::vector<int>{200});
    EXPECT_TRUE(texture->Pixels().Empty());

    // Pixels set in code have nowhere to be read again from: they stay.
    texture->SetPixels(plat::Image::Filled(2, 2, 90, 0, 0, 255));
    UploadRecorder third;
    Draw(third);
    EXPECT_EQ(third.uploads, std::vector<int>{90});
    EXPECT_FALSE(texture->Pixels().Empty());
}

// A shared picture is drawn from the one copy its owner keeps.
TEST_F(TexturePixelsTest, ASharedPictureIsShownWithoutACopy) {
    auto picture = std::make_shared<plat::Image>(plat::Image::Filled(3, 3, 70, 0, 0, 255));
    auto texture = Texture::Share(picture);
    EXPECT_EQ(&texture->Pixels(), picture.get());
    EXPECT_EQ(texture->Width(), 3);
    Node& portrait = Root().CreateChild("portrait");
    portrait.SetSizeDelta({30, 30});
    portrait.AddWidget<Image>().SetSprite(Sprite{texture});
    canvas->EnsureLayout();
    UploadRecorder r;
    Draw(r);
    EXPECT_EQ(r.uploads, std::vector<int>{70});
    EXPECT_EQ(&texture->Pixels(), picture.get());
}

} // namespace plat::ui::test
