/*
 * Stores the raw layout values of a tree of rectangles and turns them into rects, scales and
 * positions on demand. A layout setter writes its value and then makes the cached results stale;
 * the next reader goes through UpdateCache, which recomputes from the top of the parent chain
 * down. Changes that can affect sizes also go through MarkLayoutDirty, which finds the canvas by
 * walking up the parents, so that link must be intact when it is called. Cloning takes two passes,
 * first copying nodes and widgets, then re-pointing references. The widget base at the end reaches
 * activity and layout through its node.
 */
#include "platform/ui/Node.h"

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"

#include <algorithm>

namespace plat::ui {

Node::Node(std::string name) : name(std::move(name)) {}

Node::~Node() {
    // The canvas is told first, while the nodes and widgets of the subtree still exist and the
    // parent chain still leads to it.
    if (Canvas* c = GetCanvas())
        c->ForgetSubtree(*this);
    // Children first, so that widgets can still see their ancestors while they go.
    children.clear();
    widgets.clear();
}

// The canvas pointer sits on the root, so the walk goes to the top of the tree. A tree that
// belongs to no canvas gives null.
Canvas* Node::GetCanvas() const {
    const Node* n = this;
    while (n->parent)
        n = n->parent;
    return n->canvas;
}

Node& Node::CreateChild(std::string childName) {
    return AddChild(Create(std::move(childName)));
}

Node& Node::AddChild(std::unique_ptr<Node> child) {
    Node& ref = *child;
    child->parent = this;
    children.push_back(std::move(child));
    MarkLayoutDirty();
    return ref;
}

std::unique_ptr<Node> Node::Detach() {
    if (!parent)
        return nullptr;
    // Both this call and ForgetSubtree find the canvas through the parent chain, so they must run
    // before the parent link is cleared.
    MarkLayoutDirty();
    if (Canvas* c = GetCanvas())
        c->ForgetSubtree(*this);
    auto& list = parent->children;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == this; });
    // Ownership leaves the list before the erase; erasing the slot while it still held the node
    // would destroy it.
    std::unique_ptr<Node> self = std::move(*it);
    list.erase(it);
    parent = nullptr;
    // The first invalidation ran with the old parent still linked. This one covers values cached
    // between then and the unlinking.
    InvalidateTransforms();
    return self;
}

bool Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (!newParent || !parent) {
        Log::Error("ui node " + name + " cannot be re-parented: it has no parent or no target");
        return false;
    }
    // Moving a node under itself or its own descendant would make a loop, and every walk up the
    // parents would then run forever.
    if (newParent->IsChildOf(this) || newParent == this) {
        Log::Error("ui node " + name + " cannot be re-parented under its own descendant");
        return false;
    }
    // Read before detaching, since the position depends on the old parent chain.
    Vec2 worldPos = WorldPosition();
    auto self = Detach();
    newParent->AddChild(std::move(self));
    if (worldPositionStays) {
        Vec2 s = newParent->WorldScale();
        // Turns the canvas position into the new parent's space; a zero scale divides by 1
        // instead. With the parent at x 100, scale 2 and the node at x 300, the wanted local x is
        // 100; if LocalPosition gives 30, anchoredPosition.x grows by 70. Only the pivot's place
        // is kept: localScale and sizeDelta stay, so the size on screen can change.
        Vec2 wantLocal = {(worldPos.x - newParent->WorldPosition().x) / (s.x == 0 ? 1 : s.x),
                          (worldPos.y - newParent->WorldPosition().y) / (s.y == 0 ? 1 : s.y)};
        anchoredPosition += wantLocal - LocalPosition();
        InvalidateTransforms();
    }
    return true;
}

int Node::SiblingIndex() const {
    if (!parent)
        return 0;
    const auto& list = parent->children;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return int(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent)
        return;
    auto& list = parent->children;
    int from = SiblingIndex();
    int to = std::clamp(index, 0, int(list.size()) - 1);
    if (from == to)
        return;
    // The target index counts positions after the removal. Moving A from 0 to 2 in A, B, C leaves
    // B, C and inserts at the end, giving B, C, A.
    auto self = std::move(list[size_t(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
    MarkLayoutDirty();
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = parent; n; n = n->parent)
        if (n == ancestor)
            return true;
    return false;
}

// Each step takes the first child with a matching name and does not go back to try a later sibling
// of the same name. An empty path returns this node itself.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& c : cur->children)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next)
            return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur);
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct second child.
Node* Node::FindDeep(std::string_view childName) const {
    for (const auto& c : children) {
        if (c->name == childName)
            return c.get();
        if (Node* n = c->FindDeep(childName))
            return n;
    }
    return nullptr;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent)
        if (!n->activeSelf)
            return false;
    return true;
}

void Node::SetActive(bool active) {
    if (activeSelf == active)
        return;
    activeSelf = active;
    if (!active)
        if (Canvas* c = GetCanvas())
            c->ForgetSubtree(*this); // a pressed or focused widget inside loses its pointer
    MarkLayoutDirty();
}

// --- rect transform --------------------------------------------------------------------------

void Node::SetAnchorMin(Vec2 v) {
    anchorMin = v;
    MarkLayoutDirty();
}
void Node::SetAnchorMax(Vec2 v) {
    anchorMax = v;
    MarkLayoutDirty();
}
void Node::SetAnchors(Vec2 mn, Vec2 mx) {
    anchorMin = mn;
    anchorMax = mx;
    MarkLayoutDirty();
}
void Node::SetPivot(Vec2 v) {
    pivot = v;
    MarkLayoutDirty();
}
void Node::SetSizeDelta(Vec2 v) {
    // Writing the same size again leaves the layout untouched, so code that sets sizes during
    // layout does not keep asking for another pass.
    if (sizeDelta == v)
        return;
    sizeDelta = v;
    MarkLayoutDirty();
}
void Node::SetLocalScale(Vec2 v) {
    localScale = v;
    // Scale does not enter LocalRect, so sizes stay valid and only the cached transforms go stale.
    InvalidateTransforms();
}

// Distance from the low anchor corner to the rect's low corner. With anchoredPosition 20,
// sizeDelta 100 and pivot 0.5, OffsetMin is -30 and OffsetMax is 70.
Vec2 Node::OffsetMin() const {
    return anchoredPosition - sizeDelta.Scale(pivot);
}
Vec2 Node::OffsetMax() const {
    return anchoredPosition + sizeDelta.Scale(Vec2{1, 1} - pivot);
}
void Node::SetOffsetMin(Vec2 v) {
    // Moves the low edge and keeps the high one. From offsets -30 and 70 with pivot 0.5, setting
    // -10 gives an offset of 20, so sizeDelta becomes 80 and anchoredPosition 30, and OffsetMax is
    // still 70.
    Vec2 offset = v - OffsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset.Scale(Vec2{1, 1} - pivot);
    MarkLayoutDirty();
}
void Node::SetOffsetMax(Vec2 v) {
    // The mirror case: the size grows by the offset and the pivot moves by its share of it, which
    // leaves OffsetMin unchanged.
    Vec2 offset = v - OffsetMax();
    sizeDelta += offset;
    anchoredPosition += offset.Scale(pivot);
    MarkLayoutDirty();
}

void Node::StretchToParent(float left, float right, float top, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // Insets shrink the rect, hence the minus signs. Left 10 and right 30 give sizeDelta.x -40 and
    // anchoredPosition.x -10, which is OffsetMin 10 and OffsetMax -30.
    sizeDelta = {-(left + right), -(top + bottom)};
    anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
    MarkLayoutDirty();
}

void Node::Place(Vec2 anchorAndPivot, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = pivot = anchorAndPivot;
    anchoredPosition = position;
    sizeDelta = size;
    MarkLayoutDirty();
}

// A root measures against its canvas. A free node has a parent size of zero, so its size is just
// sizeDelta.
Vec2 Node::ParentSize() const {
    if (parent)
        return parent->LocalRect().Size();
    if (canvas)
        return canvas->CanvasSize();
    return {0, 0};
}

// Parents first, so each node of the chain computes its values once per generation.
void Node::UpdateCache() const {
    if (cache.generation == transformGeneration)
        return;
    if (parent)
        parent->UpdateCache();
    // The anchor span of the parent plus sizeDelta. A parent 400 wide with anchors 0 to 1 and
    // sizeDelta -40 gives 360; with pivot 0.5 the local rect then starts at -180.
    Vec2 size = ParentSize().Scale(anchorMax - anchorMin) + sizeDelta;
    Vec2 mn = -size.Scale(pivot);
    cache.localRect = {mn.x, mn.y, size.x, size.y};
    cache.worldScale = parent ? localScale.Scale(parent->cache.worldScale) : localScale;
    // LocalPosition reads the parent's rect and not this node's cache, so calling it before the
    // generation is stamped does not recurse back here.
    cache.worldPosition =
        parent ? parent->cache.worldPosition + parent->cache.worldScale.Scale(LocalPosition())
               : LocalPosition();
    cache.generation = transformGeneration;
}

Rect Node::LocalRect() const {
    UpdateCache();
    return cache.localRect;
}

void Node::SetSizeWithCurrentAnchors(int axis, float size) {
    float parentSize = ParentSize()[axis];
    Vec2 sd = sizeDelta;
    // Solves the size formula of UpdateCache for sizeDelta. For 250 in a parent of 400 with an
    // anchor span of 0.5, the result is 50.
    sd[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
    SetSizeDelta(sd);
}

void Node::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    // Y points up, so the top is the far end of its axis, like the right edge.
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchorValue = end ? 1.f : 0.f;
    anchorMin[axis] = anchorValue;
    anchorMax[axis] = anchorValue;
    Vec2 sd = sizeDelta;
    sd[axis] = size;
    sizeDelta = sd;
    // Places the pivot so that the edge lands at the inset. Right edge, inset 10, size 100, pivot
    // 0.5 gives -60, and the rect's right side is then at -10.
    anchoredPosition[axis] = end ? -inset - size * (1 - pivot[axis]) : inset + size * pivot[axis];
    MarkLayoutDirty();
}

Vec2 Node::LocalPosition() const {
    Rect pr;
    if (parent) {
        pr = parent->LocalRect();
    } else {
        Vec2 s = ParentSize();
        pr = Rect(0, 0, s.x, s.y);
    }
    // The anchor point is the anchors interpolated at this node's pivot. Stretched anchors 0 to 1
    // with pivot 0.5 give the parent's middle.
    Vec2 anchorRef = {Lerp(anchorMin.x, anchorMax.x, pivot.x),
                      Lerp(anchorMin.y, anchorMax.y, pivot.y)};
    return pr.Min() + pr.Size().Scale(anchorRef) + anchoredPosition;
}

Vec2 Node::WorldScale() const {
    UpdateCache();
    return cache.worldScale;
}

Vec2 Node::WorldPosition() const {
    UpdateCache();
    return cache.worldPosition;
}

Rect Node::WorldRect() const {
    Rect r = LocalRect();
    Vec2 s = WorldScale();
    Vec2 p = WorldPosition();
    Vec2 mn = p + r.Min().Scale(s);
    Vec2 mx = p + r.Max().Scale(s);
    // A negative scale swaps the corners, so they are sorted again to keep the size positive.
    return Rect::MinMax({std::min(mn.x, mx.x), std::min(mn.y, mx.y)},
                        {std::max(mn.x, mx.x), std::max(mn.y, mx.y)});
}

Vec2 Node::WorldToLocal(Vec2 canvasPoint) const {
    Vec2 s = WorldScale();
    Vec2 d = canvasPoint - WorldPosition();
    // An axis with zero scale cannot be inverted and maps to the pivot, 0.
    return {s.x == 0 ? 0 : d.x / s.x, s.y == 0 ? 0 : d.y / s.y};
}

Vec2 Node::LocalToWorld(Vec2 localPoint) const {
    return WorldPosition() + localPoint.Scale(WorldScale());
}

// --- widgets -----------------------------------------------------------------------------------

void Node::AttachWidget(std::unique_ptr<Widget> w) {
    w->node = this;
    widgets.push_back(std::move(w));
    MarkLayoutDirty();
}

size_t Node::WidgetIndex(const Widget* w) const {
    for (size_t i = 0; i < widgets.size(); ++i)
        if (widgets[i].get() == w)
            return i;
    // The widget count means "not found"; RemapWidget relies on it being out of range.
    return widgets.size();
}

std::unique_ptr<Node> Node::CloneInto(CloneMap& map) const {
    auto copy = Create(name);
    // Records which copy stands for which node. Cloned widgets may still refer to the source tree
    // until RemapAll runs.
    map[this] = copy.get();
    copy->tag = tag;
    copy->activeSelf = activeSelf;
    copy->anchorMin = anchorMin;
    copy->anchorMax = anchorMax;
    copy->pivot = pivot;
    copy->anchoredPosition = anchoredPosition;
    copy->sizeDelta = sizeDelta;
    copy->localScale = localScale;
    // Widgets are copied in order, because RemapWidget finds a counterpart by its index.
    for (const auto& w : widgets) {
        auto wc = w->Clone();
        wc->node = copy.get();
        copy->widgets.push_back(std::move(wc));
    }
    for (const auto& c : children) {
        auto cc = c->CloneInto(map);
        cc->parent = copy.get();
        copy->children.push_back(std::move(cc));
    }
    return copy;
}

void Node::RemapAll(const CloneMap& map) {
    for (auto& w : widgets)
        w->RemapRefs(map);
    for (auto& c : children)
        c->RemapAll(map);
}

std::unique_ptr<Node> Node::Clone() const {
    CloneMap map;
    auto copy = CloneInto(map);
    // Runs after the whole subtree is copied, since a widget may refer to a node that is cloned
    // later than itself.
    copy->RemapAll(map);
    return copy;
}

void Node::MarkLayoutDirty() const {
    InvalidateTransforms();
    if (Canvas* c = GetCanvas())
        c->SetLayoutDirty();
}

// --- Widget ------------------------------------------------------------------------------------

Widget::~Widget() {
    if (ticks)
        detail::TickRegistryRemove(this);
}

void Widget::SetEnabled(bool on) {
    if (enabled == on)
        return;
    enabled = on;
    SetLayoutDirty();
}

bool Widget::IsActiveAndEnabled() const {
    return enabled && node && node->ActiveInHierarchy();
}

void Widget::SetLayoutDirty() const {
    if (node)
        node->MarkLayoutDirty();
}

void Widget::RegisterTick() {
    if (!ticks) {
        ticks = true;
        detail::TickRegistryAdd(this);
    }
}

void Widget::RemapNode(Node*& ref, const CloneMap& map) {
    if (!ref)
        return;
    // A reference to a node outside the cloned subtree is not in the map and keeps its target.
    if (auto it = map.find(ref); it != map.end())
        ref = it->second;
}

Widget* Widget::RemapWidget(Widget* ref, const CloneMap& map) {
    if (!ref || !ref->node)
        return ref;
    auto it = map.find(ref->node);
    if (it == map.end())
        return ref;
    // The second widget of a source node maps to the second widget of its copy. A null, unattached
    // or outside widget is returned as it is.
    size_t index = ref->node->WidgetIndex(ref);
    const auto& list = it->second->Widgets();
    return index < list.size() ? list[index].get() : ref;
}

} // namespace plat::ui
