#include "UiFixture.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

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

    // A renderer of its own for each window; all stay alive, so none is taken for another.
    UploadRecorder& NewRenderer() {
        return *renderers.emplace_back(std::make_unique<UploadRecorder>());
    }
    std::vector<std::unique_ptr<UploadRecorder>> renderers;

    Node& Show(const std::shared_ptr<Texture>& texture) {
        Node& node = Root().CreateChild("picture");
        node.SetSizeDelta({60, 40});
        node.AddWidget<Image>().SetSprite(Sprite{texture});
        canvas->EnsureLayout();
        return node;
    }
};

// Pictures that can be made again are not kept beside the renderer's copy, yet a second
// renderer (a window built again) still gets them: read from their file, or painted again.
TEST_F(TexturePixelsTest, PicturesThatCanBeMadeAgainAreNotKeptAndANewRendererStillGetsThem) {
    const std::string file = (dir / "cover.png").string();
    ASSERT_TRUE(plat::SaveImageFile(plat::Image::Filled(6, 4, 200, 10, 10, 255), file));
    int paints = 0;
    struct Case {
        const char* name;
        std::shared_ptr<Texture> texture;
        int red;
    } cases[] = {
        {"file", Texture::FromFile(file), 200},
        {"painted",
         Texture::Painted(6, 4,
                          [&paints] {
                              ++paints;
                              return plat::Image::Filled(6, 4, 120, 0, 0, 255);
                          }),
         120},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.texture);
        Node& shown = Show(c.texture);
        EXPECT_TRUE(c.texture->Pixels().Empty()) << "nothing held before it is drawn";
        EXPECT_EQ(c.texture->Width(), 6);
        EXPECT_EQ(c.texture->Height(), 4);

        UploadRecorder& first = NewRenderer();
        Draw(first);
        Draw(first);
        EXPECT_EQ(first.uploads, std::vector<int>{c.red}) << "uploaded once";
        EXPECT_TRUE(c.texture->Pixels().Empty());

        UploadRecorder& second = NewRenderer();
        Draw(second);
        EXPECT_EQ(second.uploads, std::vector<int>{c.red});
        EXPECT_TRUE(c.texture->Pixels().Empty());
        shown.SetActive(false);
    }
    EXPECT_EQ(paints, 2) << "painted for the first renderer and for the second";

    // Pixels set in code have nothing to be made again from: they stay.
    auto texture = cases[0].texture;
    Show(texture);
    texture->SetPixels(plat::Image::Filled(2, 2, 90, 0, 0, 255));
    UploadRecorder& third = NewRenderer();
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
    Show(texture);
    UploadRecorder& r = NewRenderer();
    Draw(r);
    EXPECT_EQ(r.uploads, std::vector<int>{70});
    EXPECT_EQ(&texture->Pixels(), picture.get());
}

} // namespace plat::ui::test
