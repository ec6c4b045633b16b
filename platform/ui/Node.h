// A node of the retained UI tree: a rectangle laid out against its parent (the rect-transform
// model), an active flag, an ordered list of children, and widgets.
//
// Rect model, per axis: the anchors (anchorMin, anchorMax, 0..1 of the parent's rect) pick a
// reference span in the parent; the node's rect is that span grown by offsetMin / offsetMax.
// anchoredPosition is the pivot's position relative to the anchor point (the anchors
// interpolated at the pivot); sizeDelta is the size beyond the anchor span. Local scale acts
// around the pivot.
//
// Rects are computed from the parent chain and cached per node. Invariant: a cached value is
// used only while no layout value of any node has changed since it was computed; every
// setter, every change of the tree and every canvas resize bumps one shared counter
// (InvalidateTransforms), so a steady frame computes each rect once however often it is asked.
//
// Ownership: a node owns its children and widgets. A node created free (Node::Create) is owned
// by whoever holds the unique_ptr until it is added under a parent.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Widget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ui {

enum class Edge { Left, Right, Top, Bottom };

class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::unique_ptr<Node> Create(std::string name) {
        return std::make_unique<Node>(std::move(name));
    }

    // --- identity ---
    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string t) { tag = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag == t; }

    // --- tree ---
    Node* Parent() const { return parent; }
    Canvas* GetCanvas() const;
    size_t ChildCount() const { return children.size(); }
    Node* Child(size_t i) const { return i < children.size() ? children[i].get() : nullptr; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children; }
    Node& CreateChild(std::string childName);
    // Adds a free node as the last child; returns it.
    Node& AddChild(std::unique_ptr<Node> child);
    // Moves this node under newParent as its last child. With worldPositionStays the node keeps
    // its place on screen (its anchored position is recomputed); without, it keeps its local
    // layout values. Fails (error line, false) for a free node, a null parent or a cycle.
    bool SetParent(Node* newParent, bool worldPositionStays = false);
    // Takes this node out of its parent; the caller owns it.
    std::unique_ptr<Node> Detach();
    int SiblingIndex() const;
    // Clamped to the valid range, as the engine does.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(int(1u << 30)); }
    bool IsChildOf(const Node* ancestor) const;
    // A descendant by a path of names "a/b/c", or nullptr.
    Node* Find(std::string_view path) const;
    // The first descendant of that name, depth first.
    Node* FindDeep(std::string_view childName) const;

    // --- activity ---
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // --- rect transform ---
    Vec2 AnchorMin() const { return anchorMin; }
    Vec2 AnchorMax() const { return anchorMax; }
    Vec2 Pivot() const { return pivot; }
    Vec2 AnchoredPosition() const { return anchoredPosition; }
    Vec2 SizeDelta() const { return sizeDelta; }
    Vec2 LocalScale() const { return localScale; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 mn, Vec2 mx);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v) {
        anchoredPosition = v;
        InvalidateTransforms();
    }
    void SetAnchoredPosition(int axis, float v) {
        anchoredPosition[axis] = v;
        InvalidateTransforms();
    }
    void SetSizeDelta(Vec2 v);
    void SetLocalScale(Vec2 v);
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Fills the parent: anchors 0..1, offsets 0 (or the given insets).
    void StretchToParent(float left = 0, float right = 0, float top = 0, float bottom = 0);
    // Anchors and pivot at one point of the parent, with a fixed size and position.
    void Place(Vec2 anchorAndPivot, Vec2 position, Vec2 size);

    // The rect in this node's own space (origin at the pivot).
    Rect LocalRect() const;
    Vec2 Size() const { return LocalRect().Size(); }
    void SetSizeWithCurrentAnchors(int axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // The pivot's position in the parent's space (origin at the parent's pivot).
    Vec2 LocalPosition() const;
    // Scale from this node's space to canvas space.
    Vec2 WorldScale() const;
    // The pivot in canvas space.
    Vec2 WorldPosition() const;
    // The rect in canvas space (scales applied).
    Rect WorldRect() const;
    Vec2 WorldToLocal(Vec2 canvasPoint) const;
    Vec2 LocalToWorld(Vec2 localPoint) const;

    // --- widgets ---
    template <class T, class... Args> T& AddWidget(Args&&... args) {
        auto w = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *w;
        AttachWidget(std::move(w));
        return ref;
    }
    template <class T> T* GetWidget() const {
        for (const auto& w : widgets)
            if (auto* t = dynamic_cast<T*>(w.get()))
                return t;
        return nullptr;
    }
    template <class T> T* GetWidgetInChildren(bool includeInactive = false) const {
        if (T* t = GetWidget<T>())
            return t;
        for (const auto& c : children)
            if (includeInactive || c->activeSelf)
                if (T* t = c->GetWidgetInChildren<T>(includeInactive))
                    return t;
        return nullptr;
    }
    template <class T> T* GetWidgetInParent() const {
        for (const Node* n = this; n; n = n->parent)
            if (T* t = n->GetWidget<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Widget>>& Widgets() const { return widgets; }
    size_t WidgetIndex(const Widget* w) const;

    // A deep copy of this subtree (widgets included, references inside it re-pointed), free.
    std::unique_ptr<Node> Clone() const;

    // Tells the canvas that sizes must be laid out again before the next draw.
    void MarkLayoutDirty() const;
    // Every cached rect of every tree is stale (a layout value or the canvas size changed).
    static void InvalidateTransforms() { ++transformGeneration; }

private:
    friend class Canvas;
    void AttachWidget(std::unique_ptr<Widget> w);
    std::unique_ptr<Node> CloneInto(CloneMap& map) const;
    void RemapAll(const CloneMap& map);
    Vec2 ParentSize() const;

    std::string name;
    std::string tag;
    Node* parent = nullptr;
    Canvas* canvas = nullptr; // set on a canvas's root only
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Widget>> widgets;
    bool activeSelf = true;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 localScale{1, 1};

    struct TransformCache {
        uint64_t generation = 0; // of transformGeneration; 0: never computed
        Rect localRect;
        Vec2 worldScale, worldPosition;
    };
    void UpdateCache() const;
    mutable TransformCache cache;
    static inline uint64_t transformGeneration = 1;
};

} // namespace plat::ui
