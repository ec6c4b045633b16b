/*
 * Paints the discs and mark rows of the phone's pages pixel by pixel, and wraps loaded pictures as
 * textures. Discs and picture textures are remembered through weak pointers in function-local
 * maps, so a repeated request shares a texture while somebody still holds it and makes a new one
 * otherwise. The maps have no lock, so calls must not overlap on two threads. A portrait without a
 * picture is a disc with the name's first character written on it.
 */
#include "phone/theme/Theme.h"

#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ghostline::theme {

namespace {

// Clamping first keeps a value outside 0..1 from wrapping, and adding 0.5 rounds to the nearest
// byte: 0.5 becomes 128.
uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.f, 1.f) * 255 + 0.5f);
}

// Coverage of a pixel by a ring or disc around (cx, cy), with a one-pixel soft edge.
float Coverage(float d, float outer, float inner) {
    // Alpha falls from 1 to 0 across one pixel at the edge: with outer 10, d 9.5 gives 1, d 10
    // gives 0.5 and d 10.5 gives 0.
    float a = std::clamp(outer - d + 0.5f, 0.f, 1.f);
    if (inner > 0)
        a = std::min(a, std::clamp(d - inner + 0.5f, 0.f, 1.f));
    return a;
}

} // namespace

std::shared_ptr<plat::ui::Texture> DiscTexture(const Colour& c, int size) {
    // Shared per colour and size: every badge and status dot uses the same few.
    static std::map<std::tuple<uint8_t, uint8_t, uint8_t, uint8_t, int>,
                    std::weak_ptr<plat::ui::Texture>>
        cache;
    // Colours that round to the same bytes share one texture.
    auto key = std::make_tuple(Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a), size);
    if (auto hit = cache[key].lock())
        return hit;
    auto tex = plat::ui::Texture::PaintedInOneColour(size, size, c, [c, size] {
        plat::Image img = plat::Image::Filled(size, size, 0, 0, 0, 0);
        float r = size / 2.f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
                uint8_t* p = img.Pixel(x, y);
                // The clear pixels get the colour too; only the alpha draws the shape.
                p[0] = Byte(c.r);
                p[1] = Byte(c.g);
                p[2] = Byte(c.b);
                // The radius is cut by half a pixel so that the soft edge ends at the image
                // border: size 64 puts the edge at 31.5 and alpha reaches 0 at 32.
                p[3] = Byte(c.a * Coverage(d, r - 0.5f, 0));
            }
        return img;
    });
    cache[key] = tex;
    return tex;
}

std::shared_ptr<plat::ui::Texture> MarkRowTexture(int n, int maxMarks, int spacing) {
    int w = std::max(1, maxMarks * spacing), h = spacing;
    return plat::ui::Texture::Painted(w, h, [n, w, h, spacing] {
        plat::Image img = plat::Image::Filled(w, h, 0, 0, 0, 0);
        float cy = h / 2.f, r = spacing * 0.32f;
        // Centres the n marks: with maxMarks 5, spacing 20 and n 3 the strip is 100 wide and the
        // centres lie at 30, 50 and 70.
        float first = w / 2.f - (n - 1) * spacing / 2.f;
        for (int i = 0; i < n; ++i) {
            float cx = first + i * spacing;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The ring is two pixels thick; when r is 2 or less there is no hole and the
                    // mark is a full disc.
                    float a = Coverage(std::hypot(x + 0.5f - cx, y + 0.5f - cy), r, r - 2);
                    uint8_t* p = img.Pixel(x, y);
                    // Only a stronger alpha is written, so the empty surroundings of a later mark
                    // do not erase an earlier one.
                    if (a > p[3] / 255.f) {
                        p[0] = 150;
                        p[1] = 154;
                        p[2] = 168;
                        p[3] = Byte(a);
                    }
                }
        }
        return img;
    });
}

std::shared_ptr<plat::ui::Texture> FallbackPortrait(int actorId) {
    static const Colour kTones[] = {Colour::Rgba8(240, 140, 100), Colour::Rgba8(110, 160, 230),
                                    Colour::Rgba8(130, 200, 150), Colour::Rgba8(200, 140, 220),
                                    Colour::Rgba8(240, 196, 90),  Colour::Rgba8(120, 200, 210)};
    // An actor keeps the same tone on every call: id 8 takes tone 2, and negative ids share tone
    // 0.
    return DiscTexture(kTones[unsigned(actorId < 0 ? 0 : actorId) % 6], 96);
}

std::string FirstChar(const std::string& text) {
    if (text.empty())
        return {};
    auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte tells the length, so 0xC3 gives 2 and 0xE4 gives 3. A stray continuation byte
    // counts as one, and the min below covers a text cut off inside a character.
    size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.substr(0, std::min(n, text.size()));
}

void SetInitial(plat::ui::Node& portrait, const std::string& name, bool hasPicture) {
    plat::ui::Node* n = portrait.Find("Initial");
    if (!n)
        return;
    auto* t = n->GetWidget<plat::ui::Text>();
    std::string want = hasPicture ? std::string() : FirstChar(name);
    if (t && t->GetText() != want)
        t->SetText(want);
}

std::shared_ptr<plat::ui::Texture> TextureFor(const std::shared_ptr<plat::Image>& image) {
    if (!image || image->width <= 0)
        return nullptr;
    // The texture shares the picture (no second copy of its pixels) and lives as long as a
    // view shows it.
    static std::map<const plat::Image*,
                    std::pair<std::weak_ptr<plat::Image>, std::weak_ptr<plat::ui::Texture>>>
        cache;
    // A new picture may get the address of a freed one, so the slot also remembers its picture
    // weakly and counts as a hit only if that is still the same object.
    auto& slot = cache[image.get()];
    if (auto texture = slot.second.lock(); texture && slot.first.lock() == image)
        return texture;
    auto texture = plat::ui::Texture::Share(image);
    slot = {image, texture};
    return texture;
}

} // namespace ghostline::theme
