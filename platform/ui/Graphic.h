// Widgets that draw: the base colour and raycast flag, plain and textured images.
#pragma once

#include "platform/render/RenderTypes.h"
#include "platform/ui/Texture.h"
#include "platform/ui/Widget.h"

namespace plat::ui {

class Graphic : public Widget {
public:
    Colour color = Colour::White();
    bool raycastTarget = true;
    // Multiplies the colour; the controls' colour-tint transition sets it.
    Colour tint = Colour::White();

    bool IsRaycastTarget() const override { return raycastTarget; }
    void SetColor(const Colour& c) { color = c; }
    const Colour& GetColor() const { return color; }
};

// A sprite (or a plain colour without one), stretched over the rect or fitted inside it.
class Image : public Graphic {
public:
    Sprite sprite;
    bool preserveAspect = false;

    Image() = default;
    explicit Image(const Colour& c) { color = c; }
    std::unique_ptr<Widget> Clone() const override { return CloneAs<Image>(); }

    void SetSprite(Sprite s) {
        sprite = std::move(s);
        SetLayoutDirty();
    }
    // The rect the picture covers in canvas space (smaller than the node's when aspect-fitted).
    Rect DrawRect() const;
    // Makes the node as big as the sprite's pixels (at the current anchors).
    void SetNativeSize();

    bool IsLayoutElement() const override { return true; }
    float PreferredWidth() const override { return sprite ? sprite.Size().x : 0; }
    float PreferredHeight() const override { return sprite ? sprite.Size().y : 0; }
    // Places a one-coloured sprite beside the glyphs before the frame draws: an upload into
    // the text's page between draws would wait for the draws before it.
    void PrepareDraw(DrawContext& ctx) const override;
    void Draw(DrawContext& ctx) const override;
};

// A texture shown through a uv rect: a UI texture, or a renderer texture made elsewhere
// (video frames, the camera).
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    TextureId externalTexture;     // used when texture is null
    plat::Rect uvRect{0, 0, 1, 1}; // y down
    // The picture turned clockwise by 90 degrees this many times inside the rect (the tree
    // has no rotation; a turned video is sized to its turned shape).
    int quarterTurns = 0;

    std::unique_ptr<Widget> Clone() const override { return CloneAs<RawImage>(); }
    void Draw(DrawContext& ctx) const override;
};

// Clips the drawing and the hits of its node's descendants to the node's rect (viewports).
class RectMask : public Widget {
public:
    std::unique_ptr<Widget> Clone() const override { return CloneAs<RectMask>(); }
    bool ClipsChildren() const override { return true; }
};

} // namespace plat::ui
