// The base of everything attached to a UI node: graphics, controls, layout groups, fitters and
// the behaviours of pages and entries.
//
// A widget may take part in five things, each through virtual methods with neutral defaults:
// layout (as an element that reports sizes, or as a controller that sets sizes), drawing,
// raycasting (being hit by the pointer), pointer events, and a per-frame tick.
#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <unordered_map>

namespace plat::ui {

class Node;
class Canvas;
class DrawContext;
class Widget;

// Old node -> new node while a subtree is copied; widgets use it to point their references at
// the copies of nodes inside the copied subtree (references outside it stay as they are).
using CloneMap = std::unordered_map<const Node*, Node*>;

struct PointerEvent {
    int pointerId = 0;
    Vec2 position;      // canvas units
    Vec2 pressPosition; // canvas units, where the press began
    Vec2 delta;         // canvas units since the last event
};

class Widget {
public:
    Widget() = default;
    virtual ~Widget();
    Widget(const Widget& other) : enabled(other.enabled) {
        if (other.ticks)
            RegisterTick();
    }
    Widget& operator=(const Widget&) = delete;

    Node& GetNode() const { return *node; }
    bool HasNode() const { return node != nullptr; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on);
    // Enabled and its node active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // --- copying (templates, the object pool) ---
    // A copy of this widget's settings; references are fixed afterwards by RemapRefs.
    virtual std::unique_ptr<Widget> Clone() const = 0;
    virtual void RemapRefs(const CloneMap& /*map*/) {}

    // --- layout element: -1 means "no opinion" ---
    virtual bool IsLayoutElement() const { return false; }
    virtual int LayoutPriority() const { return 0; }
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return -1; }
    virtual float PreferredWidth() const { return -1; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return -1; }
    virtual float PreferredHeight() const { return -1; }
    virtual float FlexibleHeight() const { return -1; }
    virtual bool IgnoreLayout() const { return false; }

    // --- layout controller: sets its own node's size or its children's rects ---
    virtual bool IsLayoutController() const { return false; }
    // Controllers of their own node's size run before those that place the children.
    virtual bool ControlsSelf() const { return false; }
    virtual void SetLayoutHorizontal() {}
    virtual void SetLayoutVertical() {}

    // --- drawing and raycasting ---
    virtual void Draw(DrawContext& /*ctx*/) const {}
    // Before a frame's drawing, for renderers that prepare resources ahead (glyphs): what
    // Draw will need, without drawing.
    virtual void PrepareDraw(DrawContext& /*ctx*/) const {}
    virtual bool IsRaycastTarget() const { return false; }
    // A node with a clipping widget clips its descendants to its rect (drawing and hits).
    virtual bool ClipsChildren() const { return false; }

    // --- pointer events, routed by the canvas ---
    virtual bool HandlesPointer() const { return false; } // down, up, click
    virtual bool HandlesDrag() const { return false; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual void OnScroll(Vec2 /*wheel*/) {}
    virtual bool HandlesScroll() const { return false; }

    // --- per-frame work (scroll inertia, animations): call RegisterTick() to receive it ---
    virtual void Tick(float /*unscaledDt*/) {}

protected:
    // Something this widget reports to the layout changed.
    void SetLayoutDirty() const;
    // Registers this widget for Tick while its node is active under a canvas.
    void RegisterTick();
    // Widgets whose copy needs no reference fixing use this in Clone().
    template <class T> std::unique_ptr<Widget> CloneAs() const {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    // Re-points a widget reference at its copy inside a copied subtree.
    template <class T> static void Remap(T*& ref, const CloneMap& map);
    static void RemapNode(Node*& ref, const CloneMap& map);
    static Widget* RemapWidget(Widget* ref, const CloneMap& map);

private:
    friend class Node;
    Node* node = nullptr;
    bool enabled = true;
    bool ticks = false;
};

template <class T> void Widget::Remap(T*& ref, const CloneMap& map) {
    if (ref)
        ref = static_cast<T*>(RemapWidget(ref, map));
}

// The registry of ticking widgets (small: scroll views, animations, input fields).
namespace detail {
void TickRegistryAdd(Widget* w);
void TickRegistryRemove(Widget* w);
} // namespace detail

} // namespace plat::ui
