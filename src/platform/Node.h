#pragma once
// The node tree: every on-screen object is a Node with a name, an active flag,
// a rectangle in its parent's space, optional widgets and optional components.
// Destroy() is deferred: the node stays valid (but inactive for input and
// updates) until the engine sweeps destroyed nodes at the end of the frame, so
// nothing is freed while someone iterates over it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/Math.h"

#if defined(__SSE2__)
#include <cstring>
#include <emmintrin.h>
#endif

namespace qv {

class Engine;
class Node;

struct ImageWidget {
    enum class Fill { None, Horizontal, Vertical };
    std::string sprite;       // resource path; empty draws a flat rectangle of `color`
    Color color{};            // tint (multiplies the sprite)
    Fill fillMethod = Fill::None;
    float fillAmount = 1.0f;  // 0..1, for bars and cool-down covers
    int slice = 0;            // nine-slice border in source pixels; 0 stretches
    bool preserveAspect = false;
};

struct TextWidget {
    enum class Align { Left, Center, Right };
    std::string content;
    Color color{};
    Color outlineColor{0, 0, 0, 255};
    int outlineWidth = 0;  // pixels at design resolution; 0 = none
    int fontSize = 36;
    bool bold = false;
    Align align = Align::Center;
};

struct ButtonWidget {
    bool pressable = true;  // a button that is not pressable still catches the touch
    std::function<void()> onPress;
};

struct TextInputWidget {
    std::string text;
    std::string placeholder;
    int maxLength = 16;
    bool focused = false;
    std::function<void(const std::string&)> onEndEdit;
    // The input method's text not committed yet, drawn marked after `text`,
    // and its caret in code points (platform/TextInput.h).
    std::string composition;
    int compositionCursor = 0;
    // Which committed characters the input keeps; empty keeps every one that
    // is not a control character.
    std::function<bool(char32_t)> accepts;
};

// A grid of tiles from one tileset picture, drawn over the node's rectangle
// row by row from the top (the field map's tile layers). Only the tiles inside
// the clip are drawn; the picture is one texture.
struct TileGridWidget {
    std::string tileset;      // sprite path of the tileset picture ("Tiles/meadow")
    int columns = 0;          // tiles per row of the picture
    int tilePixels = 0;       // a tile's side in the picture
    int width = 0, height = 0;  // the grid, in tiles
    std::vector<int> tiles;   // width * height local tile ids, -1 = empty
    float opacity = 1;
};

// An affine map from a node's local space to screen (design pixels).
struct Transform {
    Vec2 offset{};
    Vec2 scale{1, 1};
    Vec2 Apply(Vec2 p) const { return offset + p * scale; }
};

#if defined(__SSE2__)
// Pairs and transforms in the low lanes of a register, the rest zero.
namespace simd {
inline __m128 Load(Vec2 v) {
    double d;
    std::memcpy(&d, &v, sizeof d);
    return _mm_castpd_ps(_mm_set_sd(d));
}
inline __m128 Load(const Transform& t) {
    float f[4];
    std::memcpy(f, &t, sizeof f);
    return _mm_loadu_ps(f);
}
inline Transform Store(__m128 v) {
    static_assert(sizeof(Transform) == 4 * sizeof(float));
    float f[4];
    _mm_storeu_ps(f, v);
    Transform t;
    std::memcpy(&t, f, sizeof t);
    return t;
}
}  // namespace simd
#endif

// Behaviour attached to a node. The engine calls Start once before the first
// Update, Update once per frame while the node is active in the hierarchy,
// FixedUpdate once per physics step, and OnDestroy when the node is swept.
// A component's routines stop when it is destroyed.
class Component {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& node() const { return *node_; }
    Engine& engine() const;

    virtual void Start() {}
    // The base does nothing and marks the component: a started component
    // with neither an update nor a physics step of its own is passed over
    // without even asking whether its node is active (most are). Defined
    // out of line, so the engine's loop calls it like any other update
    // instead of testing first whether it is this one.
    virtual void Update(float dt);
    // The base does nothing and marks the component so that the engine stops
    // calling it: most components have no physics step, and there are 50 a second.
    virtual void FixedUpdate(float dt);
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

protected:
    Component() = default;

    // Sleep takes the component out of the engine's updates (and physics
    // steps) until Wake, whatever its node's activity: for a component that
    // knows it has nothing to do until one of its own calls gives it work.
    // Woken during the update loop, it updates in this frame when the loop
    // has not passed it yet, just as it would have had it never slept.
    void Sleep();
    void Wake();

private:
    friend class Node;
    friend class Engine;
    friend class WheelComponent;
    // Started, and neither an update nor a physics step of its own.
    bool Idle() const { return started_ && noUpdate_ && noFixedUpdate_; }
    Node* node_ = nullptr;
    std::uint64_t seq_ = 0;  // registration order: the order of updates
    bool listed_ = false;    // in the engine's list of components to update
    bool started_ = false;
    // Started and with an update of its own: the update loop calls it with
    // no other question (the few others take the loop's slower path).
    bool ready_ = false;
    bool dead_ = false;
    bool noUpdate_ = false;
    bool noFixedUpdate_ = false;
    bool asleep_ = false;
    bool wheel_ = false;  // a WheelComponent
};

// A component that takes the mouse wheel: while TakesWheel (asked at each
// turn) says so, it gets the turns made over its node, unless something
// drawn over the node takes the touch there (see Engine::PushWheel). The
// wheel is routed over the nodes that hold one of these.
class WheelComponent : public Component {
public:
    virtual bool TakesWheel() const = 0;
    virtual void OnWheel(float notches) = 0;

protected:
    WheelComponent() { wheel_ = true; }
};

class Node {
public:
    Node(Engine* engine, std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    std::string tag;
    Vec2 pos{};          // top-left in the parent's space
    Vec2 size{};
    Vec2 scale{1, 1};    // about the node's own centre; applies to children too
    bool worldSpace = false;  // top-level only: drawn through the camera (field maps)
    int sortOrder = 0;        // top-level only: higher draws later and is hit first

    std::optional<ImageWidget> image;
    std::optional<TextWidget> text;
    std::optional<ButtonWidget> button;
    std::optional<TextInputWidget> input;
    std::optional<TileGridWidget> tiles;
    bool raycastTarget = false;  // catches touches without being a button (dimmed backgrounds)
    // The node's rectangle clips its descendants: they are drawn only inside
    // it and a touch outside it reaches none of them (scroll windows).
    bool clipChildren = false;

    Engine& engine() const { return *engine_; }
    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

    Node& AddChild(std::string childName);
    // Moves this node under newParent (at the end), keeping its local layout.
    void SetParent(Node& newParent);
    // Index among siblings; SetSiblingIndex moves it (0 = first = drawn first).
    int SiblingIndex() const;
    void SetSiblingIndex(int index);

    // "A/B/C" relative to this node; nullptr when any step is missing. Destroyed
    // nodes are still found until swept.
    Node* Find(std::string_view path);
    Node* ChildByName(std::string_view childName) const;
    std::string Path() const;  // names from the top-level node down, joined by '/'

    // Kept up to date by SetActive, SetParent and Destroy, so asking is free:
    // active itself, every ancestor active, and nothing on the way destroyed.
    bool ActiveInHierarchy() const { return live_; }
    bool ActiveSelf() const { return active_; }
    bool IsDestroyed() const { return doomed_; }
    // Holds a WheelComponent: the wheel's hit test looks only at such nodes
    // (and at those that take a touch).
    bool MayTakeWheel() const { return wheelable_; }
    // May change whether this subtree's components update (the engine is
    // told of each one whose activity in the hierarchy changes).
    void SetActive(bool on);

    // Marks this node and its subtree for removal at the end of the frame.
    void Destroy();

    Transform WorldTransform() const;
    // The parent's world transform (the identity for a root).
    Transform ParentWorldTransform() const { return parent_ ? parent_->WorldTransform() : Transform{}; }
    Rect WorldRect() const;
    // The world transform of this node when its parent's is parentWorld, and
    // the world rectangle for a world transform t: walks over the tree (the
    // hit test) pass these down instead of climbing to the root at every node.
    Transform TransformUnder(const Transform& parentWorld) const {
        // Local point p maps to: pos + size/2 + scale * (p - size/2), in the parent's space.
#if defined(__SSE2__)
        // The scalar steps below two lanes at a time: each lane makes the
        // same operations on the same operands in the same order, so the
        // result is the same to the bit (the hit test and the pools make
        // thousands of these a second).
        using namespace simd;
        const __m128 parent = Load(parentWorld);
        const __m128 parentScale = _mm_movehl_ps(parent, parent);
        const __m128 half = _mm_mul_ps(Load(size), _mm_set1_ps(0.5f));
        const __m128 s = Load(scale);
        const __m128 offset = _mm_sub_ps(_mm_add_ps(Load(pos), half), _mm_mul_ps(half, s));
        return Store(_mm_movelh_ps(_mm_add_ps(parent, _mm_mul_ps(offset, parentScale)), _mm_mul_ps(parentScale, s)));
#else
        const Vec2 half = size * 0.5f;
        const Transform local{pos + half - half * scale, scale};
        return {parentWorld.Apply(local.offset), parentWorld.scale * local.scale};
#endif
    }
    Rect RectOf(const Transform& t) const {
        const Vec2 a = t.Apply({0, 0});
        const Vec2 b = t.Apply(size);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // RectOf(t).Contains(p), to the same bit, without making the rectangle.
    bool RectHolds(const Transform& t, Vec2 p) const {
#if defined(__SSE2__)
        using namespace simd;
        const __m128 world = Load(t);
        const __m128 scale = _mm_movehl_ps(world, world);
        const __m128 a = _mm_add_ps(world, _mm_mul_ps(_mm_setzero_ps(), scale));
        const __m128 b = _mm_add_ps(world, _mm_mul_ps(Load(size), scale));
        const __m128 corner = _mm_min_ps(b, a);  // std::min(a, b) is (b < a) ? b : a
        const __m128 extent = _mm_and_ps(_mm_sub_ps(b, a), _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
        const __m128 q = Load(p);
        const __m128 in = _mm_and_ps(_mm_cmpge_ps(q, corner), _mm_cmplt_ps(q, _mm_add_ps(corner, extent)));
        return (_mm_movemask_ps(in) & 3) == 3;
#else
        return RectOf(t).Contains(p);
#endif
    }

    template <class T, class... A> T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T> T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Removes children marked by Destroy(); called by the engine between frames.
    void SweepDestroyed();

private:
    friend class Engine;  // the hit list's marks below
    void Attach(std::unique_ptr<Component> c);
    // A change of shape at this node (a child added, freed or moved, the
    // children reordered, a wheel taker attached): marks the way up to the
    // root, so that the hit list looks again only along marked ways.
    void HitChanged() {
        for (Node* n = this; n && !n->hitStale_; n = n->parent_) n->hitStale_ = true;
    }
    void MarkSubtree();
    // Sets live_ from the flags and the parent's liveness, and goes down only
    // where it changed.
    void Relive(bool parentLive);

    Engine* engine_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool live_ = true;  // active in the hierarchy
    bool doomed_ = false;
    bool doomedBelow_ = false;  // some descendant awaits the sweep
    bool wheelable_ = false;
    // Kept by the engine's hit list: whether the subtree's shape changed
    // since the list last looked at it (a marked node has marked ancestors),
    // and what it found then, that nothing in it takes a touch or the wheel.
    bool hitStale_ = true;
    bool hitNone_ = false;
};

// Inline: the components ask for it in every update.
inline Engine& Component::engine() const { return node_->engine(); }

}  // namespace qv
