// A text label: plain or with markup (colour, bold, italic, links), wrapped to its width, with
// its preferred size for the layout (the width it needs unwrapped, the height it needs at its
// current width).
#pragma once

#include "platform/render/text/RichText.h"
#include "platform/render/text/TextLayout.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"

#include <memory>
#include <optional>
#include <string>

namespace plat {
class TextEngine;
}

namespace plat::ui {

class Text : public Graphic {
public:
    float fontSize = 28; // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;
    bool bold = false;
    bool italic = false;
    float lineSpacing = 1;

    Text() { color = Colour::Black(); }
    explicit Text(std::string t, float size = 28) : fontSize(size), text(std::move(t)) {
        color = Colour::Black();
    }
    std::unique_ptr<Widget> Clone() const override;

    const std::string& GetText() const { return text; }
    void SetText(std::string t);
    void SetFontSize(float size);
    // The markup read into text and spans (the plain text when rich text is off).
    const RichText& Rich() const;

    // The height the text needs at the given width, and the width it needs on one line (per
    // paragraph), in canvas units.
    float PreferredHeightFor(float width) const;
    Vec2 PreferredSizeUnbounded() const;
    // The link under a canvas point, if the text has one there.
    std::optional<std::string> LinkAt(Vec2 canvasPoint) const;
    // The layout as drawn at the node's current width (window units).
    std::shared_ptr<const TextLayout> CurrentLayout() const;

    bool IsLayoutElement() const override { return true; }
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float PreferredWidth() const override { return preferredWidth; }
    float PreferredHeight() const override { return preferredHeight; }
    float MinWidth() const override { return 0; }
    float MinHeight() const override { return 0; }
    void Draw(DrawContext& ctx) const override;
    void PrepareDraw(DrawContext& ctx) const override;
    // The style its layout is made in (the canvas's scale applied).
    TextStyle DrawStyle() const { return StyleFor(Scale()); }

private:
    TextStyle StyleFor(float scale) const;
    float Scale() const;
    Vec2 LayoutOrigin(const TextLayout& layout, const Rect& world) const;

    std::string text;
    mutable std::optional<RichText> rich;
    // Measurements of the current text, kept until the text, its style or the width changes:
    // a relayout of a long list asks every text again.
    struct Measured {
        bool valid = false;
        const TextEngine* engine = nullptr;
        TextStyle style;
        float width = 0;
        Vec2 size;
    };
    mutable Measured unbounded, wrapped;
    mutable bool parsedRich = true;
    float preferredWidth = 0;
    float preferredHeight = 0;
};

} // namespace plat::ui
