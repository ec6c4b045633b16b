// The root of a UI tree: scales a 720x1280 reference layout to the window, lays the tree out
// when something changed, draws it through the renderer, and routes input to it.
//
// A Canvas is an engine component, so a page controller (another component) reaches its UI
// through plain Node / widget pointers set up when the scene is built. Each frame, in
// LateUpdate, the canvas ticks its animated widgets (scroll inertia, page animations) and lays
// out what changed; the app loop feeds input before the engine frame (ProcessInput) and draws
// after it (Draw, or DrawAll for every canvas by sort order). Without a window the same tree
// is laid out and tested headless.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Node.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {
class Input;
class TextEngine;
} // namespace plat

namespace plat::ui {

class GlyphWarmUp;
class Text;

class InputField;
class Texture;

// How the reference resolution maps onto the screen (the familiar canvas scaler).
struct CanvasScaler {
    Vec2 referenceResolution{720, 1280};
    // 0 matches the width, 1 the height, between them a logarithmic blend.
    float matchWidthOrHeight = 0;
    // Scale from canvas units to screen (window logical) units.
    float ScaleFor(Vec2 screenSize) const;
};

struct DrawStats {
    size_t nodesVisited = 0; // nodes the draw walked into (culled subtrees are not visited)
    size_t graphicsDrawn = 0;
};

// State handed down the draw walk.
class DrawContext {
public:
    DrawContext(Canvas& canvas, Renderer& renderer) : canvas(canvas), renderer(renderer) {}
    Canvas& canvas;
    Renderer& renderer;
    float alpha = 1;
    // The walk before drawing (Widget::PrepareDraw): the same nodes, nothing drawn.
    bool preparing = false;
    bool hasClip = false;
    Rect clip; // canvas space
    DrawStats stats;

    // Canvas space (y up) to the renderer's logical units (y down).
    plat::Rect ToScreen(const Rect& r) const;
    // A colour faded by the alpha of the enclosing canvas groups.
    plat::Colour ToColour(const Colour& c) const;
    // A renderer texture for a UI texture, created on first use.
    TextureId TextureFor(const std::shared_ptr<Texture>& texture);
    // A one-coloured texture's place beside the text's glyphs, found on first use; none when
    // the renderer keeps no such place for it (then it is drawn from its own texture).
    std::optional<Renderer::ShapePlace> ShapeFor(const std::shared_ptr<Texture>& texture);
};

class Canvas : public Component {
public:
    Canvas();
    ~Canvas() override;

    Node& Root() { return *root; }
    const Node& Root() const { return *root; }

    // --- scaling ---
    CanvasScaler& Scaler() { return scaler; }
    // Window logical size and its device pixels per logical unit (high-DPI: text is
    // rasterised at that density); headless default 720x1280 (scale 1).
    void SetScreenSize(plat::Vec2 size, float devicePixelScale = 1);
    // The same for every live canvas (the window was resized).
    static void SetScreenSizeAll(plat::Vec2 size, float devicePixelScale = 1);
    float DevicePixelScale() const { return devicePixelScale; }
    plat::Vec2 ScreenSize() const { return screenSize; }
    float ScaleFactor() const { return scale; }
    // The root's size in canvas units.
    Vec2 CanvasSize() const { return canvasSize; }
    Vec2 ScreenToCanvas(plat::Vec2 screen) const;
    plat::Vec2 CanvasToScreen(Vec2 canvasPoint) const;

    // Canvases draw in ascending sort order; the higher one gets input first.
    int sortOrder = 0;

    // --- text ---
    // The text engine of this canvas's Text widgets (TextEngine::Shared() unless set).
    void SetTextEngine(TextEngine* engine);
    TextEngine& GetTextEngine() const;
    // Characters of `text` made ready ahead in the style of `like`, at most
    // glyphWarmUpPerFrame a frame before the frame is drawn (renderers that prepare text only).
    void WarmUpGlyphs(const Text& like, std::string_view text);
    size_t PendingWarmUpGlyphs() const;
    size_t glyphWarmUpPerFrame = 16;

    // --- frame ---
    // Ticks animated widgets by dt real seconds, then lays out. LateUpdate calls it.
    void Tick(float unscaledDt);
    void SetLayoutDirty() {
        if (!inLayout)
            layoutDirty = true;
    }
    bool IsLayoutDirty() const { return layoutDirty; }
    // Lays the tree out now if anything changed since the last layout.
    void EnsureLayout();
    // Lays out even when nothing is marked changed.
    void ForceLayout();

    DrawStats Draw(Renderer& renderer);
    // Draws every live canvas in sort order.
    static void DrawAll(Renderer& renderer);

    // --- input ---
    // Routes this frame's events of the input (pointers, keys, text, IME, wheel).
    void ProcessInput(Input& input);
    // Routes the frame's events to the canvases, topmost first: a pointer press goes to the
    // highest canvas whose tree it hits.
    static void ProcessInputAll(Input& input);
    // Direct feeding in screen units (y down), for tests and tools.
    void PointerDown(plat::Vec2 screen, int pointerId = 0);
    void PointerMove(plat::Vec2 screen, int pointerId = 0);
    void PointerUp(plat::Vec2 screen, int pointerId = 0);
    void Wheel(plat::Vec2 screen, plat::Vec2 delta);
    // The same in canvas units (y up).
    void PointerDownAt(Vec2 canvasPoint, int pointerId = 0);
    void PointerMoveAt(Vec2 canvasPoint, int pointerId = 0);
    void PointerUpAt(Vec2 canvasPoint, int pointerId = 0);
    // A press and release at one point.
    void ClickAt(Vec2 canvasPoint);
    // The deepest, topmost raycast target under the point, or nullptr.
    Node* Raycast(Vec2 canvasPoint) const;
    // Press-to-drag distance in canvas units.
    float dragThreshold = 10;

    // --- keyboard focus (input fields) ---
    InputField* Focused() const { return focused; }
    void SetFocus(InputField* field);

    static const std::vector<Canvas*>& All();

    // Called by Node when a subtree leaves this canvas or goes inactive.
    void ForgetSubtree(const Node& node);

protected:
    void Awake() override { attached = true; }
    void LateUpdate() override;

private:
    friend class Node;
    void Layout(Node& node, int axis, bool calculate);
    bool Holds(const Node& node) const;
    void DrawNode(const Node& node, DrawContext& ctx);
    void DrawChildren(const Node& node, DrawContext& ctx);
    Node* RaycastNode(const Node& node, Vec2 p, bool hasClip, const Rect& clip) const;
    struct PointerState {
        bool down = false;
        bool dragging = false;
        Vec2 pressPosition;
        Vec2 lastPosition;
        Widget* press = nullptr;
        Widget* drag = nullptr;
    };
    PointerState& Pointer(int id);
    PointerEvent MakeEvent(const PointerState& s, int id, Vec2 p) const;

    // Drawn and fed input: attached and active, or a free-standing canvas (tests, tools).
    bool IsLive() const;

    std::unique_ptr<Node> root;
    CanvasScaler scaler;
    bool attached = false;
    float devicePixelScale = 1;
    plat::Vec2 screenSize{720, 1280};
    float scale = 1;
    Vec2 canvasSize{720, 1280};
    TextEngine* textEngine = nullptr;
    std::unique_ptr<GlyphWarmUp> warmUp;
    bool layoutDirty = true;
    bool inLayout = false;
    InputField* focused = nullptr;
    Input* focusInput = nullptr;
    std::unordered_map<int, PointerState> pointers;
    struct TextureEntry {
        std::weak_ptr<Texture> texture;
        TextureId id;
        uint64_t version = 0;
        Renderer* renderer = nullptr;
    };
    std::unordered_map<const Texture*, TextureEntry> textures;
    struct ShapeEntry {
        std::weak_ptr<Texture> texture;
        uint64_t version = 0;
        Renderer* renderer = nullptr;
        uint64_t epoch = 0, room = 0;
        std::optional<Renderer::ShapePlace> place;
    };
    std::unordered_map<const Texture*, ShapeEntry> shapes;
    friend class DrawContext;
};

} // namespace plat::ui
