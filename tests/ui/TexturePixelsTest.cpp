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

namespace plat::ui::test {

namespace {

// Places one-coloured pictures on a page of its own while it has room, as the GL renderer
// places them beside the glyphs.
class ShapePlacer : public UploadRecorder {
public:
    std::optional<ShapePlace> PlaceShape(const plat::Image& pixels) override {
        placed.push_back(pixels.Empty() ? -1 : int(pixels.Pixel(0, 0)[3]));
        if (!room)
            return std::nullopt;
        return ShapePlace{kPage, plat::Rect{0.5f, 0.25f, 0.125f, 0.0625f}};
    }
    uint64_t ShapeEpoch() const override { return epoch; }
    uint64_t ShapeRoom() const override { return room; }

    static constexpr TextureId kPage{9000};
    uint64_t epoch = 1, room = 0;
    std::vector<int> placed; // the first pixel's alpha of each picture offered
};

const plat::DrawCommand* QuadOf(const Renderer& r) {
    for (const plat::DrawCommand& c : *r.RecordedCommands())
        if (c.kind == plat::DrawCommand::Kind::Quad)
            return &c;
    return nullptr;
}

} // namespace

// An icon of one colour is drawn from its place beside the text's glyphs, tinted with its
// colour, once the renderer has room; a new generation of the pages paints it again.
TEST_F(TexturePixelsTest, OneColouredPicturesAreDrawnFromThePlaceTheRendererGivesThem) {
    int paints = 0;
    const plat::Colour red = plat::Colour::Rgba8(200, 40, 20);
    auto icon = Texture::PaintedInOneColour(8, 8, red, [&paints] {
        ++paints;
        return plat::Image::Filled(8, 8, 200, 40, 20, 77);
    });
    Node& node = Show(icon);
    auto& image = *node.GetWidget<Image>();
    image.SetColor(plat::Colour{1, 1, 1, 0.5f});
    image.sprite.uv = plat::Rect{0.5f, 0, 0.5f, 1};
    ShapePlacer r;

    // No room: the icon's own texture, and it is not offered again while the room is the same.
    Draw(r);
    Draw(r);
    EXPECT_EQ(r.placed, std::vector<int>{77});
    EXPECT_EQ(r.uploads, std::vector<int>{200});
    ASSERT_TRUE(QuadOf(r));
    EXPECT_NE(QuadOf(r)->texture, ShapePlacer::kPage);

    r.room = 1;
    Draw(r);
    Draw(r);
    EXPECT_EQ(r.placed, (std::vector<int>{77, 77})) << "offered again once there is room, once";
    const plat::DrawCommand* quad = QuadOf(r);
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->texture, ShapePlacer::kPage);
    // The sprite's right half of the place.
    EXPECT_FLOAT_EQ(quad->uv.x, 0.5625f);
    EXPECT_FLOAT_EQ(quad->uv.y, 0.25f);
    EXPECT_FLOAT_EQ(quad->uv.w, 0.0625f);
    EXPECT_FLOAT_EQ(quad->uv.h, 0.0625f);
    EXPECT_FLOAT_EQ(quad->colour.r, red.r);
    EXPECT_FLOAT_EQ(quad->colour.g, red.g);
    EXPECT_FLOAT_EQ(quad->colour.b, red.b);
    EXPECT_FLOAT_EQ(quad->colour.a, 0.5f) << "the picture's alpha stays in the page";
    EXPECT_TRUE(icon->Pixels().Empty()) << "placed: the pixels are let go";

    ++r.epoch; // the pages started again empty
    Draw(r);
    EXPECT_EQ(r.placed.size(), 3u);
    EXPECT_EQ(QuadOf(r)->texture, ShapePlacer::kPage);
    EXPECT_EQ(paints, 3) << "for its own texture, its first place and its place after the reset";

    // Pictures of many colours never ask for a place.
    auto bands = Texture::Painted(8, 8, [] { return plat::Image::Filled(8, 8, 5, 6, 7, 255); });
    image.SetSprite(Sprite{bands});
    Draw(r);
    EXPECT_EQ(r.placed.size(), 3u);
    EXPECT_NE(QuadOf(r)->texture, ShapePlacer::kPage);
}

} // namespace plat::ui::test
