/*
 * Measures, lays out and draws a label through the text engine of its canvas, or the shared one
 * without a canvas. The engine works in window units, so sizes are multiplied by Scale() on the
 * way in and divided by it on the way out. The parsed text and two measurements, one unwrapped and
 * one at a width, are cached in mutable members and refreshed on demand by const methods.
 */
#include "platform/ui/Text.h"

#include "platform/render/text/TextEngine.h"
#include "platform/ui/Canvas.h"

namespace plat::ui {

std::unique_ptr<Widget> Text::Clone() const {
    return CloneAs<Text>();
}

void Text::SetText(std::string t) {
    if (t == text)
        return;
    text = std::move(t);
    rich.reset();
    // The text is not among the values the cached measurements are compared by, so they must be
    // dropped here. SetFontSize need not do so, because the font size is part of the compared
    // style.
    unbounded.valid = wrapped.valid = false;
    SetLayoutDirty();
}

void Text::SetFontSize(float size) {
    fontSize = size;
    SetLayoutDirty();
}

const RichText& Text::Rich() const {
    // The richText field can be set directly, so the mode of the last parse is compared here as
    // well.
    if (!rich || parsedRich != richText) {
        rich = richText ? RichText::Parse(text) : RichText(text);
        parsedRich = richText;
        unbounded.valid = wrapped.valid = false;
    }
    return *rich;
}

float Text::Scale() const {
    Canvas* c = GetNode().GetCanvas();
    return c ? c->ScaleFactor() : 1.f;
}

TextStyle Text::StyleFor(float scale) const {
    TextStyle s;
    s.fontSize = fontSize * scale;
    s.colour = color; // spans may override it
    s.bold = bold;
    s.italic = italic;
    // The alignment counts row by row, three columns to a row: a value of 5 is column 2, right,
    // and row 1, the middle.
    int column = int(alignment) % 3;
    s.align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    s.lineSpacing = lineSpacing;
    s.wrap = wrap;
    if (Canvas* c = GetNode().GetCanvas())
        s.pixelScale = c->DevicePixelScale(); // sizes here are already window units
    return s;
}

namespace {
TextEngine* EngineOf(const Node& n) {
    Canvas* c = n.GetCanvas();
    return c ? &c->GetTextEngine() : &TextEngine::Shared();
}
} // namespace

float Text::PreferredHeightFor(float width) const {
    if (text.empty())
        return 0;
    float s = Scale();
    float w = wrap ? width * s : kUnboundedWidth;
    TextStyle style = StyleFor(s);
    TextEngine* engine = EngineOf(GetNode());
    // Must come before the cache check, since a new parse invalidates the measurements.
    const RichText& r = Rich();
    if (!(wrapped.valid && wrapped.engine == engine && wrapped.style == style &&
          wrapped.width == w)) {
        plat::Vec2 v = engine->PreferredSize(r, style, w);
        wrapped = {true, engine, style, w, {v.x / s, v.y / s}};
    }
    return wrapped.size.y;
}

Vec2 Text::PreferredSizeUnbounded() const {
    if (text.empty())
        return {0, 0};
    float s = Scale();
    TextStyle style = StyleFor(s);
    TextEngine* engine = EngineOf(GetNode());
    const RichText& r = Rich();
    if (!(unbounded.valid && unbounded.engine == engine && unbounded.style == style)) {
        plat::Vec2 v = engine->PreferredSize(r, style, kUnboundedWidth);
        unbounded = {true, engine, style, 0, {v.x / s, v.y / s}};
    }
    return unbounded.size;
}

void Text::CalculateLayoutInputHorizontal() {
    preferredWidth = PreferredSizeUnbounded().x;
}

void Text::CalculateLayoutInputVertical() {
    // Uses the node's width as it is now, so the horizontal layout has to be settled first.
    preferredHeight = PreferredHeightFor(GetNode().Size().x);
}

std::shared_ptr<const TextLayout> Text::CurrentLayout() const {
    if (text.empty())
        return nullptr;
    float s = Scale();
    float w = wrap ? GetNode().Size().x * s : kUnboundedWidth;
    return EngineOf(GetNode())->Layout(Rich(), StyleFor(s), w);
}

Vec2 Text::LayoutOrigin(const TextLayout& layout, const Rect& world) const {
    // Top-left of the text box in canvas space, with the vertical alignment applied.
    float s = Scale();
    float h = layout.height / s;
    int row = int(alignment) / 3;
    // Canvas y points up, so the box is lowered from the top edge by none, half or all of the
    // spare height. A text 40 high in a rect of 100 starts 30 below the top in the middle row.
    float top = world.YMax() - (world.height - h) * 0.5f * float(row);
    float left = world.x;
    if (!wrap) {
        // Unwrapped text aligns its widest line inside the rect.
        float w = layout.boxWidth / s;
        int column = int(alignment) % 3;
        left += (world.width - w) * 0.5f * float(column);
    }
    return {left, top};
}

std::optional<std::string> Text::LinkAt(Vec2 canvasPoint) const {
    auto layout = CurrentLayout();
    if (!layout)
        return std::nullopt;
    Rect world = GetNode().WorldRect();
    Vec2 origin = LayoutOrigin(*layout, world);
    float s = Scale();
    // The layout counts from its top left with y down, in window units, hence the flipped y and
    // the scale.
    return HitTestLink(*layout,
                       plat::Vec2{(canvasPoint.x - origin.x) * s, (origin.y - canvasPoint.y) * s});
}

void Text::PrepareDraw(DrawContext& ctx) const {
    if (text.empty() || color.a * tint.a * ctx.alpha <= 0)
        return;
    if (auto layout = CurrentLayout())
        ctx.renderer.PrepareText(*layout);
}

void Text::Draw(DrawContext& ctx) const {
    if (text.empty() || color.a * tint.a * ctx.alpha <= 0)
        return;
    auto layout = CurrentLayout();
    if (!layout)
        return;
    Rect world = GetNode().WorldRect();
    Vec2 origin = LayoutOrigin(*layout, world);
    plat::Vec2 screen = ctx.canvas.CanvasToScreen(origin);
    // The tint goes in at draw time and is not part of the layout's style, unlike the text's own
    // colour.
    ctx.renderer.DrawText(*layout, screen, ctx.ToColour(tint));
    ++ctx.stats.graphicsDrawn;
}

} // namespace plat::ui
