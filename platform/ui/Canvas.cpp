/*
 * Runs a tree of nodes and widgets: scales it to the screen, ticks it, lays it out, draws it and
 * routes pointer, wheel and keyboard events into it. Changes set layoutDirty, and drawing and
 * pointer presses call EnsureLayout before they read rectangles. Canvases share two process-wide
 * lists, one of canvases and one of ticking widgets. Canvas units have y growing upwards from the
 * bottom edge while screen pixels have y growing downwards from the top, so positions must be
 * converted at the border between the two.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/text/TextEngine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GlyphWarmUp.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/Texture.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

// --- tick registry ---------------------------------------------------------------------------

namespace {
// Shared by all canvases and not owning: a widget has to be taken out before it dies. Entries may
// be null while a tick runs.
std::vector<Widget*>& TickList() {
    static std::vector<Widget*> list;
    return list;
}
std::vector<Canvas*>& CanvasList() {
    static std::vector<Canvas*> list;
    return list;
}
} // namespace

namespace detail {
void TickRegistryAdd(Widget* w) {
    TickList().push_back(w);
}
void TickRegistryRemove(Widget* w) {
    auto& list = TickList();
    // Erasing here would shift the later entries down, and a tick in progress would skip the next
    // widget.
    if (auto it = std::find(list.begin(), list.end(), w); it != list.end())
        *it = nullptr; // compacted after the current tick
}
} // namespace detail

// --- scaler ------------------------------------------------------------------------------------

float CanvasScaler::ScaleFor(Vec2 screen) const {
    // A missing size gives scale 1, which keeps zero out of the logarithms and out of the
    // divisions by the scale.
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1;
    // Blending logarithms treats doubling and halving as equal and opposite. A screen twice the
    // reference width and half its height, at match 0.5, gives 1 and -1, so the scale is 1; a
    // plain average would give 1.25.
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    return std::exp2(Lerp(logW, logH, Clamp01(matchWidthOrHeight)));
}

// --- draw context ----------------------------------------------------------------------------

plat::Rect DrawContext::ToScreen(const Rect& r) const {
    // The rectangle's top edge becomes the screen y. At scale 2 on a screen 1000 high, y 100 with
    // height 50 gives 1000 - 300 = 700, with height 100.
    float s = canvas.ScaleFactor();
    float screenH = canvas.ScreenSize().y;
    return plat::Rect{r.x * s, screenH - (r.y + r.height) * s, r.width * s, r.height * s};
}

plat::Colour DrawContext::ToColour(const Colour& c) const {
    return c.WithAlpha(c.a * alpha);
}

TextureId DrawContext::TextureFor(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0)
        return TextureId{};
    // The cache is keyed by address, which a new texture can reuse after the old one dies. The
    // expired check catches that, and it also holds for an entry just created here.
    auto& entry = canvas.textures[texture.get()];
    if (entry.renderer == &renderer && !entry.texture.expired() &&
        entry.version == texture->Version())
        return entry.id;
    const plat::Image& pixels = texture->PixelsForUpload();
    if (pixels.Empty())
        return TextureId{};
    // A changed texture on the same renderer keeps its id and only gets new pixels. In the other
    // cases a new id is made, and an id that came from another renderer is left alone because this
    // one cannot destroy it.
    if (entry.renderer == &renderer && entry.id.value != 0 && !entry.texture.expired()) {
        renderer.UpdateTexture(entry.id, pixels);
    } else {
        if (entry.renderer && entry.id.value != 0 && entry.renderer == &renderer)
            renderer.DestroyTexture(entry.id);
        entry.id = renderer.CreateTexture(pixels);
    }
    texture->Uploaded();
    entry.texture = texture;
    entry.version = texture->Version();
    entry.renderer = &renderer;
    return entry.id;
}

std::optional<Renderer::ShapePlace> DrawContext::ShapeFor(const std::shared_ptr<Texture>& texture) {
    if (!texture || !texture->OneColour())
        return std::nullopt;
    auto& entry = canvas.shapes[texture.get()];
    const uint64_t epoch = renderer.ShapeEpoch(), room = renderer.ShapeRoom();
    // Refusals are cached as well. An entry without a place is good until the renderer's room
    // changes, so a shape that did not fit is not tried again each frame; a new epoch makes every
    // entry stale.
    if (entry.renderer == &renderer && !entry.texture.expired() &&
        entry.version == texture->Version() && entry.epoch == epoch &&
        (entry.place || entry.room == room))
        return entry.place;
    entry.texture = texture;
    entry.version = texture->Version();
    entry.renderer = &renderer;
    entry.epoch = epoch;
    entry.room = room;
    // Cleared first, so that empty pixels leave no place from an earlier version behind.
    entry.place.reset();
    const plat::Image& pixels = texture->PixelsForUpload();
    if (!pixels.Empty())
        entry.place = renderer.PlaceShape(pixels);
    // Painted again should the atlas start again; the texture upload, if refused here, keeps them.
    if (entry.place)
        texture->Uploaded();
    return entry.place;
}

// --- canvas ------------------------------------------------------------------------------------

Canvas::Canvas() : root(Node::Create("Canvas")) {
    root->canvas = this;
    Node::InvalidateTransforms();
    root->SetAnchors({0, 0}, {1, 1});
    root->SetPivot({0, 0});
    root->SetSizeDelta({0, 0});
    CanvasList().push_back(this);
}

Canvas::~Canvas() {
    // Leaves the list first, so that nothing called during the teardown finds this canvas through
    // All. Focus is dropped while the tree still exists, because SetFocus calls the old field's
    // OnFocusLost.
    std::erase(CanvasList(), this);
    SetFocus(nullptr);
    pointers.clear();
    root->canvas = nullptr; // the tree goes without telling a canvas that is going too
    Node::InvalidateTransforms();
    root.reset();
}

const std::vector<Canvas*>& Canvas::All() {
    return CanvasList();
}

void Canvas::SetScreenSizeAll(plat::Vec2 size, float pixelScale) {
    for (Canvas* c : CanvasList())
        c->SetScreenSize(size, pixelScale);
}

bool Canvas::IsLive() const {
    // An unattached canvas counts as live without Owner() being asked.
    if (!attached)
        return true;
    return !Owner().IsDestroyPending() && IsActiveAndEnabled();
}

void Canvas::SetScreenSize(plat::Vec2 size, float pixelScale) {
    float newScale = scaler.ScaleFor({size.x, size.y});
    // Compares the scale as well as the size, since the scaler's settings can change while the
    // screen does not. Returning here saves a full layout when nothing changed.
    if (size == screenSize && newScale == scale && pixelScale == devicePixelScale)
        return;
    devicePixelScale = pixelScale > 0 ? pixelScale : 1;
    screenSize = size;
    scale = newScale;
    // The size in canvas units: 1080 pixels at scale 1.5 are 720 units.
    canvasSize = {size.x / scale, size.y / scale};
    layoutDirty = true;
    Node::InvalidateTransforms();
}

Vec2 Canvas::ScreenToCanvas(plat::Vec2 p) const {
    // On a screen 1000 high at scale 2, pixel (100, 200) becomes (50, 400). CanvasToScreen is the
    // exact inverse.
    return {p.x / scale, (screenSize.y - p.y) / scale};
}

plat::Vec2 Canvas::CanvasToScreen(Vec2 p) const {
    return plat::Vec2{p.x * scale, screenSize.y - p.y * scale};
}

void Canvas::SetTextEngine(TextEngine* engine) {
    textEngine = engine;
    // Another engine may measure text differently, so sizes have to be worked out again.
    layoutDirty = true;
}

TextEngine& Canvas::GetTextEngine() const {
    return textEngine ? *textEngine : TextEngine::Shared();
}

void Canvas::LateUpdate() {
    // Unscaled time keeps the interface moving at its normal pace when game time is slowed or
    // stopped.
    Tick(float(GetEngine().Time().unscaledDeltaTime));
}

void Canvas::Tick(float dt) {
    // Widgets may add or remove ticking widgets while they tick: walk by index, skip holes.
    auto& list = TickList();
    // The size is read again on each turn, so a widget added during the tick can still be ticked
    // in this same pass.
    for (size_t i = 0; i < list.size(); ++i) {
        Widget* w = list[i];
        // The registry holds widgets of all canvases; Holds lets each canvas tick just its own
        // active ones.
        if (w && w->IsEnabled() && w->HasNode() && Holds(w->GetNode()))
            w->Tick(dt);
    }
    std::erase(list, nullptr);
    // Comes after the widgets have ticked, so that their changes are laid out in the same frame.
    EnsureLayout();
}

// Active in the hierarchy and under this canvas, in one walk up (every canvas walks the whole
// list of ticking widgets each frame).
bool Canvas::Holds(const Node& node) const {
    const Node* n = &node;
    for (; n->parent; n = n->parent)
        if (!n->activeSelf)
            return false;
    // The loop stops at the topmost node without testing it, so its active flag is checked here.
    // Only a root has its canvas pointer set by the constructor, which is why the comparison waits
    // until the walk ends.
    return n->activeSelf && n->canvas == this;
}

void Canvas::EnsureLayout() {
    if (layoutDirty)
        ForceLayout();
}

void Canvas::ForceLayout() {
    // The horizontal axis is finished before the vertical one starts, so heights that depend on
    // width, such as those of wrapped text, can use final widths. The dirty flag is cleared last,
    // which also drops marks set during these passes.
    inLayout = true;
    Layout(*root, 0, true);
    Layout(*root, 0, false);
    Layout(*root, 1, true);
    Layout(*root, 1, false);
    inLayout = false;
    layoutDirty = false;
}

// calculate: children first (sizes flow up); set: parents first (rects flow down).
void Canvas::Layout(Node& node, int axis, bool calculate) {
    // An inactive node is skipped with its whole subtree, in both directions.
    if (!node.activeSelf)
        return;
    if (calculate) {
        for (auto& c : node.children)
            Layout(*c, axis, true);
        for (auto& w : node.widgets)
            if (w->IsEnabled() && w->IsLayoutElement()) {
                if (axis == 0)
                    w->CalculateLayoutInputHorizontal();
                else
                    w->CalculateLayoutInputVertical();
            }
        return;
    }
    // Pass 0 runs the controllers that size their own node, pass 1 those that arrange children.
    // The children are then placed inside a parent that already has its final size.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& w : node.widgets)
            if (w->IsEnabled() && w->IsLayoutController() && w->ControlsSelf() == (pass == 0)) {
                if (axis == 0)
                    w->SetLayoutHorizontal();
                else
                    w->SetLayoutVertical();
            }
    for (auto& c : node.children)
        Layout(*c, axis, false);
}

// --- drawing -----------------------------------------------------------------------------------

void Canvas::WarmUpGlyphs(const Text& like, std::string_view text) {
    if (text.empty())
        return;
    if (!warmUp)
        warmUp = std::make_unique<GlyphWarmUp>();
    // Only queues the text; Draw works the queue off in portions, and only with a renderer that
    // prepares text.
    warmUp->Add(like.DrawStyle(), text);
}

size_t Canvas::PendingWarmUpGlyphs() const {
    return warmUp ? warmUp->Pending() : 0;
}

DrawStats Canvas::Draw(Renderer& renderer) {
    EnsureLayout();
    // Such a renderer gets two walks over the tree: the first calls PrepareDraw on the widgets the
    // second will draw. Warm-up comes after it, so the glyphs this frame needs go first.
    if (renderer.PreparesText()) {
        DrawContext prepare(*this, renderer);
        prepare.preparing = true;
        DrawNode(*root, prepare);
        if (warmUp)
            warmUp->Run(GetTextEngine(), renderer, glyphWarmUpPerFrame);
    }
    DrawContext ctx(*this, renderer);
    DrawNode(*root, ctx);
    // Forget renderer copies of textures nobody holds any more.
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.texture.expired()) {
            // An id means something only to the renderer that made it, so an entry from another
            // renderer is dropped without a destroy call.
            if (it->second.renderer == &renderer && it->second.id.value != 0)
                renderer.DestroyTexture(it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(shapes, [](const auto& entry) { return entry.second.texture.expired(); });
    return ctx.stats;
}

void Canvas::DrawAll(Renderer& renderer) {
    // Works on a copy, so the shared list keeps its creation order and a canvas created or
    // destroyed while drawing does not disturb the loop's iterators.
    auto list = CanvasList();
    std::stable_sort(list.begin(), list.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : list)
        if (c->IsLive())
            c->Draw(renderer);
}

void Canvas::DrawNode(const Node& node, DrawContext& ctx) {
    if (!node.activeSelf)
        return;
    ++ctx.stats.nodesVisited;
    // The context is shared by the whole walk, so alpha and clip are saved here and put back
    // before returning; otherwise they would leak into the node's siblings.
    float savedAlpha = ctx.alpha;
    if (auto* group = node.GetWidget<CanvasGroup>(); group && group->IsEnabled())
        ctx.alpha = group->ignoreParentGroups ? group->alpha : ctx.alpha * group->alpha;
    // A fully transparent group ends the walk here, so a descendant with ignoreParentGroups is not
    // drawn either. Otherwise alphas multiply: 0.5 inside 0.5 gives 0.25.
    if (ctx.alpha <= 0) {
        ctx.alpha = savedAlpha;
        return;
    }
    bool clips = false;
    for (const auto& w : node.widgets) {
        if (!w->IsEnabled())
            continue;
        if (ctx.preparing)
            w->PrepareDraw(ctx);
        else
            w->Draw(ctx);
        // The clip takes effect only below, so the node's own widgets are drawn without it.
        clips = clips || w->ClipsChildren();
    }
    if (!node.children.empty()) {
        bool savedHasClip = ctx.hasClip;
        Rect savedClip = ctx.clip;
        bool visible = true;
        if (clips) {
            Rect r = node.WorldRect();
            // Nested clips can only shrink. If nothing is left, the children are skipped and no
            // clip is pushed.
            ctx.clip = ctx.hasClip ? ctx.clip.Intersect(r) : r;
            ctx.hasClip = true;
            visible = ctx.clip.width > 0 && ctx.clip.height > 0;
            if (visible && !ctx.preparing)
                ctx.renderer.PushClip(ctx.ToScreen(ctx.clip));
        }
        if (visible)
            DrawChildren(node, ctx);
        // Must test the same conditions as PushClip above, or the renderer's clip stack gets out
        // of balance.
        if (clips && visible && !ctx.preparing)
            ctx.renderer.PopClip();
        ctx.hasClip = savedHasClip;
        ctx.clip = savedClip;
    }
    ctx.alpha = savedAlpha;
}

namespace {
bool OutsideClip(const Node& child, const DrawContext& ctx) {
    Rect r = child.WorldRect();
    // A node without area may still hold visible children; only nodes with area are culled.
    if (r.width <= 0 || r.height <= 0)
        return false;
    return !r.Overlaps(ctx.clip);
}
} // namespace

void Canvas::DrawChildren(const Node& node, DrawContext& ctx) {
    if (!ctx.hasClip) {
        for (const auto& c : node.children)
            DrawNode(*c, ctx);
        return;
    }
    // A stacked list under a clip: find the visible run by binary search, so a long list
    // costs what its visible part costs.
    auto* group = node.GetWidget<HorizontalOrVerticalLayoutGroup>();
    // The search is usable only when the group lists all active children, since a child outside
    // its list would never be drawn. Otherwise the plain loop at the end tests them one by one.
    if (group && group->IsEnabled() && group->CoversAllActiveChildren() &&
        !group->RectChildren().empty()) {
        const auto& list = group->RectChildren();
        bool vertical = group->IsVertical();
        // Items run top to bottom (vertical) or left to right (horizontal).
        auto before = [&](const Node* n) {
            Rect r = n->WorldRect();
            // Canvas y grows upwards, so the first items of a vertical list have the largest y.
            // With a clip from y 100 to 300, an item starting at 320 comes before it and one
            // ending at 90 comes after.
            return vertical ? r.y > ctx.clip.YMax() : r.XMax() < ctx.clip.x;
        };
        auto after = [&](const Node* n) {
            Rect r = n->WorldRect();
            return vertical ? r.YMax() < ctx.clip.y : r.x > ctx.clip.XMax();
        };
        // Items entirely before the clip come first; find the first that is not.
        size_t lo = 0, hi = list.size();
        // With 8 items of which the first 5 lie before the clip: mid 4 moves lo to 5, mid 6 moves
        // hi to 6, mid 5 moves hi to 5, and the walk starts at item 5.
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (before(list[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        for (size_t i = lo; i < list.size(); ++i) {
            // The items are in order, so everything after this one is past the clip too.
            if (after(list[i]))
                break;
            if (!OutsideClip(*list[i], ctx))
                DrawNode(*list[i], ctx);
        }
        return;
    }
    for (const auto& c : node.children)
        if (c->activeSelf && !OutsideClip(*c, ctx))
            DrawNode(*c, ctx);
}

// --- raycasting --------------------------------------------------------------------------------

Node* Canvas::Raycast(Vec2 p) const {
    return RaycastNode(*root, p, false, Rect());
}

Node* Canvas::RaycastNode(const Node& node, Vec2 p, bool hasClip, const Rect& clip) const {
    if (!node.activeSelf)
        return nullptr;
    // A group that does not block raycasts hides its whole subtree from the pointer, whatever the
    // groups inside it say.
    if (auto* group = node.GetWidget<CanvasGroup>();
        group && group->IsEnabled() && !group->blocksRaycasts)
        return nullptr;
    Rect r = node.WorldRect();
    bool clips = false;
    for (const auto& w : node.widgets)
        if (w->IsEnabled() && w->ClipsChildren())
            clips = true;
    if (clips) {
        // Children of a clipping node cannot be hit outside its rectangle. Without clipping they
        // can, so the walk goes on into them even when the point misses the parent.
        if (!r.Contains(p))
            return nullptr;
    }
    // Goes in reverse drawing order, last child first and the node's own widgets after its
    // children, so that the hit is what was drawn on top.
    for (size_t i = node.children.size(); i-- > 0;)
        if (Node* hit = RaycastNode(*node.children[i], p, hasClip || clips, clip))
            return hit;
    for (const auto& w : node.widgets)
        if (w->IsEnabled() && w->IsRaycastTarget() && r.Contains(p))
            return const_cast<Node*>(&node);
    return nullptr;
}

// --- pointer routing ---------------------------------------------------------------------------

namespace {
Widget* FindHandler(Node* hit, bool drag) {
    // Climbs from the hit node to the nearest ancestor that can respond, so a press on a label
    // inside a button reaches the button.
    for (Node* n = hit; n; n = n->Parent())
        for (const auto& w : n->Widgets())
            if (w->IsActiveAndEnabled() && (drag ? w->HandlesDrag() : w->HandlesPointer()))
                return w.get();
    return nullptr;
}
} // namespace

Canvas::PointerState& Canvas::Pointer(int id) {
    return pointers[id];
}

PointerEvent Canvas::MakeEvent(const PointerState& s, int id, Vec2 p) const {
    PointerEvent e;
    e.pointerId = id;
    e.position = p;
    e.pressPosition = s.pressPosition;
    // The movement since the last handled event; pressPosition gives the distance from the start.
    e.delta = p - s.lastPosition;
    return e;
}

void Canvas::PointerDownAt(Vec2 p, int id) {
    EnsureLayout();
    PointerState& s = Pointer(id);
    // A press starts from a clean state, so nothing is left of an earlier press with the same id.
    s = PointerState{};
    s.down = true;
    s.pressPosition = s.lastPosition = p;
    Node* hit = Raycast(p);
    s.press = FindHandler(hit, false);
    // Looked up separately from the press handler: a button in a scrolling list takes the press
    // while the list takes the drag.
    s.drag = FindHandler(hit, true);
    // Pressing anywhere else ends text editing.
    if (focused && (!s.press || s.press != static_cast<Widget*>(focused)))
        SetFocus(nullptr);
    if (s.press)
        s.press->OnPointerDown(MakeEvent(s, id, p));
}

void Canvas::PointerMoveAt(Vec2 p, int id) {
    auto it = pointers.find(id);
    if (it == pointers.end() || !it->second.down)
        return;
    PointerState& s = it->second;
    // The distance is measured from the press point in canvas units, so slow movement adds up and
    // the threshold scales with the interface.
    if (!s.dragging && s.drag && (p - s.pressPosition).Length() >= dragThreshold) {
        s.dragging = true;
        s.drag->OnBeginDrag(MakeEvent(s, id, p));
        if (s.press && s.press != s.drag) {
            // The drag takes the pointer over: the pressed control lets go without a click.
            s.press->OnPointerUp(MakeEvent(s, id, p));
            s.press = nullptr;
        }
    }
    // The move that begins a drag also delivers its first OnDrag, so the movement up to the
    // threshold is not lost.
    if (s.dragging && s.drag)
        s.drag->OnDrag(MakeEvent(s, id, p));
    s.lastPosition = p;
}

void Canvas::PointerUpAt(Vec2 p, int id) {
    auto it = pointers.find(id);
    if (it == pointers.end() || !it->second.down)
        return;
    PointerState s = it->second;
    pointers.erase(it);
    PointerEvent e = MakeEvent(s, id, p);
    if (s.press)
        s.press->OnPointerUp(e);
    if (s.dragging && s.drag)
        s.drag->OnEndDrag(e);
    // A click needs the release to land on the same handler as the press; sliding off before
    // letting go cancels it. It comes after OnPointerUp.
    if (s.press && FindHandler(Raycast(p), false) == s.press)
        s.press->OnPointerClick(e);
}

void Canvas::ClickAt(Vec2 p) {
    // Without a move in between no drag can start, so this is a press, a release and a click.
    PointerDownAt(p, 0);
    PointerUpAt(p, 0);
}

void Canvas::PointerDown(plat::Vec2 screen, int id) {
    PointerDownAt(ScreenToCanvas(screen), id);
}
void Canvas::PointerMove(plat::Vec2 screen, int id) {
    PointerMoveAt(ScreenToCanvas(screen), id);
}
void Canvas::PointerUp(plat::Vec2 screen, int id) {
    PointerUpAt(ScreenToCanvas(screen), id);
}

void Canvas::Wheel(plat::Vec2 screen, plat::Vec2 delta) {
    EnsureLayout();
    Node* hit = Raycast(ScreenToCanvas(screen));
    for (Node* n = hit; n; n = n->Parent())
        for (const auto& w : n->Widgets())
            if (w->IsActiveAndEnabled() && w->HandlesScroll()) {
                // The nearest scrolling widget takes the whole delta; its ancestors do not see it.
                w->OnScroll({delta.x, delta.y});
                return;
            }
}

void Canvas::ForgetSubtree(const Node& node) {
    auto inside = [&](Widget* w) {
        return w && (&w->GetNode() == &node || w->GetNode().IsChildOf(&node));
    };
    // The pointer stays down but loses its target, so later moves and the release no longer reach
    // widgets in this subtree. The dragging flag goes with the drag target.
    for (auto& [id, s] : pointers) {
        if (inside(s.press))
            s.press = nullptr;
        if (inside(s.drag)) {
            s.drag = nullptr;
            s.dragging = false;
        }
    }
    if (inside(focused))
        SetFocus(nullptr);
}

// --- keyboard and text -------------------------------------------------------------------------

void Canvas::SetFocus(InputField* field) {
    if (field == focused)
        return;
    InputField* old = focused;
    // Set before the callbacks run, so a handler that asks for the same focus again returns at
    // once instead of recursing.
    focused = field;
    if (old)
        old->OnFocusLost();
    if (focusInput) {
        // Stops the input object that text entry was started on, which need not be the current one
        // any more.
        focusInput->StopTextInput();
        focusInput = nullptr;
    }
    if (focused) {
        focused->OnFocusGained();
        if (Input* in = Input::Current()) {
            Rect caret = focused->GetNode().WorldRect();
            // The top left corner in canvas units, since the screen rectangle starts at its top.
            // The rectangle covers the whole field.
            Vec2 tl = {caret.x, caret.YMax()};
            plat::Vec2 s = CanvasToScreen(tl);
            in->StartTextInput(plat::Rect{s.x, s.y, caret.width * scale, caret.height * scale});
            focusInput = in;
        }
    }
}

void Canvas::ProcessInput(Input& input) {
    for (const InputEvent& ev : input.Events()) {
        if (auto* p = std::get_if<plat::PointerEvent>(&ev)) {
            switch (p->phase) {
            case PointerPhase::Down:
                PointerDown(p->position, p->id);
                break;
            case PointerPhase::Move:
                PointerMove(p->position, p->id);
                break;
            case PointerPhase::Up:
            case PointerPhase::Cancel:
                PointerUp(p->position, p->id);
                break;
            }
        } else if (auto* w = std::get_if<WheelEvent>(&ev)) {
            Wheel(w->position, w->delta);
        } else if (focused) {
            // Text, composition and key events matter only to a focused field, and of the keys
            // only presses are passed on.
            if (auto* t = std::get_if<TextInputEvent>(&ev))
                focused->InsertText(t->text);
            else if (auto* c = std::get_if<TextEditingEvent>(&ev))
                focused->SetComposition(c->composition);
            else if (auto* k = std::get_if<KeyEvent>(&ev); k && k->down)
                focused->OnKey(k->key, k->ctrl);
        }
    }
}

void Canvas::ProcessInputAll(Input& input) {
    // Pointer presses go to the topmost canvas with something under the pointer; the others
    // still see moves and releases of pointers they own (they ignore unknown ones).
    auto list = CanvasList();
    std::stable_sort(list.begin(), list.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
    for (const InputEvent& ev : input.Events()) {
        if (auto* p = std::get_if<plat::PointerEvent>(&ev); p && p->phase == PointerPhase::Down) {
            for (Canvas* c : list)
                if (c->IsLive() && c->Raycast(c->ScreenToCanvas(p->position))) {
                    c->PointerDown(p->position, p->id);
                    break;
                }
            // The loop below treats each pointer event other than a move as a release, so a press
            // must not reach it.
            continue;
        }
        for (Canvas* c : list) {
            if (!c->IsLive())
                continue;
            if (auto* p = std::get_if<plat::PointerEvent>(&ev)) {
                if (p->phase == PointerPhase::Move)
                    c->PointerMove(p->position, p->id);
                else
                    c->PointerUp(p->position, p->id);
            } else if (auto* w = std::get_if<WheelEvent>(&ev)) {
                if (c->Raycast(c->ScreenToCanvas(w->position))) {
                    c->Wheel(w->position, w->delta);
                    // The wheel goes to the first canvas hit, even when nothing under the pointer
                    // there scrolls.
                    break;
                }
            } else if (c->focused) {
                if (auto* t = std::get_if<TextInputEvent>(&ev))
                    c->focused->InsertText(t->text);
                else if (auto* e = std::get_if<TextEditingEvent>(&ev))
                    c->focused->SetComposition(e->composition);
                else if (auto* k = std::get_if<KeyEvent>(&ev); k && k->down)
                    c->focused->OnKey(k->key, k->ctrl);
            }
        }
    }
}

} // namespace plat::ui
