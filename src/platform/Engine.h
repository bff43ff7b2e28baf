#pragma once
// platform/ owns the engine and the device: the node tree, layouts, scenes,
// routines, tweens, input routing, the preference store, resources, the
// session mechanism, and one interface per platform service, with the
// backends (headless, SDL, curl, Box2D) beside it. It knows no game rule.
//
// The engine: owns the node tree's scenes, the frame clock, routines, tweens,
// input routing and the services the backend provides. One frame is
// Frame(dt): input, component updates, physics steps, routines, tweens, HTTP
// delivery, then the sweep of destroyed nodes and, between frames, scene
// loads, and last the frame-end hook. Drawing is the backend's business and
// happens after Frame returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Http.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/TextInput.h"
#include "platform/Tween.h"

namespace qv {

struct FrameClock {
    float deltaTime = 0;               // game seconds of the last frame
    double time = 0;                   // game seconds since start
    double realtimeSinceStartup = 0;   // wall seconds since start (the backend's clock)
    float fixedDeltaTime = 0.02f;      // physics step
    int targetFrameRate = 60;
    std::uint64_t frameCount = 0;
};

// What the engine's creator lends it: the backend's services and those the
// composition root picks (store, HTTP, physics). Every reference must outlive
// the engine. An engine without a field map can take a NullPhysics.
struct Services {
    IResources& resources;
    IPreferenceStore& prefs;
    IAudio& audio;
    IHttpClient& http;
    IDevice& device;
    IAdService& ads;
    IRewardedVideo& rewardedVideo;
    IPhysics2D& physics;
};

class Engine {
public:
    Engine(Services services, std::uint64_t seed);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    FrameClock& time() { return clock_; }
    SceneManager& scenes() { return *scenes_; }
    RoutineRunner& routines() { return routines_; }
    TweenRunner& tweens() { return tweens_; }
    Random& random() { return random_; }
    IPhysics2D& physics() { return s_.physics; }
    Camera& camera() { return camera_; }
    const TouchState& touch() const { return touch_; }
    IResources& resources() { return s_.resources; }
    IPreferenceStore& prefs() { return s_.prefs; }
    IAudio& audio() { return s_.audio; }
    IHttpClient& http() { return s_.http; }
    IDevice& device() { return s_.device; }
    IAdService& ads() { return s_.ads; }
    IRewardedVideo& rewardedVideo() { return s_.rewardedVideo; }

    // Runs one frame of dt game seconds; realNow is the backend's wall clock.
    void Frame(float dt, double realNow);

    // Called once at the end of every frame, after its scene loads, and right
    // after the pause and quit broadcasts: the point where the game serves
    // the saves that the frame's work asked for. `settle` is true after a
    // pause, the quit and a frame that loaded a scene: what the hook hands on
    // must then be durable before it returns (the process may be killed next,
    // and a scene change ends what its rules saved for). Empty: nothing runs.
    using FrameEndHook = std::function<void(bool settle)>;
    void SetFrameEndHook(FrameEndHook hook) { frameEnd_ = std::move(hook); }

    // Input from the backend, in design pixels, applied at the start of the next frame.
    enum class TouchPhase { Down, Move, Up };
    void PushTouch(TouchPhase phase, Vec2 pos);
    // The mouse wheel turned by notches at pos: positive away from the user
    // (the view moves up, towards the start of a list), as SDL counts them. It
    // goes to the component that takes the wheel (WheelComponent::TakesWheel) on
    // the topmost node under pos that takes a touch or the wheel, or on the
    // nearest of that node's ancestors that has one; nothing when none does.
    void PushWheel(Vec2 pos, float notches);
    // Typed into the focused text input, up to its maxLength in characters;
    // bytes that are not UTF-8 are dropped.
    void PushText(const std::string& utf8);
    void PushTextCommit();                   // Enter: ends editing
    // Text-input events (platform/TextInput.h) for the focused input, applied
    // in order at the start of the next frame, after the touches; dropped when
    // no input is focused. PushText and PushTextCommit are a Commit and an
    // Enter. A Paste takes the device's clipboard text when it is applied. An
    // Enter that ends editing (and losing focus) clears the composition,
    // unfocuses the input and runs its onEndEdit; so does the input being
    // hidden or destroyed, at the next frame.
    void PushTextInput(TextInputEvent e);
    // The focused text input's node, or nullptr.
    Node* FocusedInput() const { return focusedInput_; }
    // Focuses n's text input as a press on it would, ending the editing of
    // the one focused before; nullptr (or a node without an input) only ends it.
    void FocusInput(Node* n);
    // A key went down (repeat: made by the system's key repeat). Delivered at
    // the start of the next frame, after the touches, as that frame's keys().
    void PushKey(Key key, bool repeat = false);
    // The keys delivered this frame, in the order they came; empty in most
    // frames. Components read them in their updates; reading changes nothing.
    const std::vector<KeyPress>& keys() const { return keys_; }

    // Scripted press for tests and tools: a touch down and up at the node's centre,
    // routed by the same hit test as a finger. False when the node is missing,
    // inactive, or something else would take the touch.
    bool Press(const std::string& path);
    // The same for a node at hand (one looked up earlier, still in the tree).
    bool Press(Node& node);
    // The node a touch at pos would press (topmost button or raycast target).
    // The walk keeps a list of the nodes that take touches, made again when
    // the tree changes shape (ShapeVersion) along the ways to the changes: a
    // button, raycast target or input given to a node counts from its build
    // or the next change of shape in its own subtree (a node added, freed,
    // moved or reordered there).
    Node* HitTest(Vec2 pos) const;
    // The component a wheel turn at pos would go to (see PushWheel).
    WheelComponent* WheelTarget(Vec2 pos) const;

    // Looks a node up by path in every loaded root ("Canvas/Footer/Button0").
    Node* Find(const std::string& path) const;

    // Counts changes to the tree's shape: a node made or freed, or moved to
    // another parent or place among its siblings. A renamed node does not
    // count. While the count stands, a node pointer stays valid and a path
    // names the node it named, unless a node on the way was renamed.
    std::uint64_t ShapeVersion() const { return shapeVersion_; }

    // Builds a node from a template resource under parent; nullptr (logged) when missing.
    Node* Instantiate(const std::string& templatePath, Node& parent);

    // Lifecycle broadcast to every live component.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    void Quit();

    // Top-level nodes in draw order (children of every root, stable by sortOrder).
    std::vector<Node*> DrawList() const;

    // Engine-internal bookkeeping, called by Node.
    void RegisterComponent(Component* c);
    void UnregisterComponent(Component* c);
    // The component's node became active in the hierarchy or stopped being.
    void ComponentLiveChanged(Component& c, bool live);
    // Component::Sleep and Wake.
    void SetAsleep(Component& c, bool asleep);
    void NodeGone(Node* n);
    void ShapeChanged() { ++shapeVersion_; }

private:
    struct TouchEvent {
        TouchPhase phase;
        Vec2 pos;
    };
    void ProcessInput();
    void ProcessQueuedInput();  // ProcessInput's share when some input came
    void EndEditing();
    // The draw list into a buffer kept between calls (the hit tests run at every touch).
    void FillDrawList(std::vector<Node*>& list) const;
    void UpdateComponents(float dt);
    void FixedSteps(float dt);

    Services s_;
    FrameClock clock_;
    RoutineRunner routines_;
    TweenRunner tweens_;
    Random random_;
    Camera camera_;
    TouchState touch_;
    struct WheelEvent {
        Vec2 pos;
        float notches;
    };
    std::vector<TouchEvent> touchQueue_;
    std::vector<WheelEvent> wheelQueue_;
    std::vector<TextInputEvent> textQueue_;
    std::vector<KeyPress> keyQueue_;
    std::vector<KeyPress> keys_;  // this frame's
    Node* pressTarget_ = nullptr;
    mutable std::vector<Node*> hitList_;  // the hit tests' draw list; no hit test runs inside another
    // The tree in draw order for the hit test, built again when its shape or
    // the top-level order changed: each node with something that takes a
    // touch in its subtree, its parent's entry and the end of its subtree.
    struct HitEntry {
        Node* node;
        int parent;  // -1: top-level
        int end;
    };
    void RefreshHitList() const;
    // The topmost listed node for which target holds at pos.
    template <class Target> Node* TopmostListed(Vec2 pos, const Target& target) const;
    mutable std::vector<HitEntry> hitEntries_;
    mutable std::vector<HitEntry> hitPrev_;  // the list before, while the new one is made
    struct HitTop {
        Node* node;
        int order;  // its sortOrder when the list was checked
    };
    mutable std::vector<HitTop> hitTops_;
    mutable std::uint64_t hitShape_ = ~std::uint64_t{0};
    mutable std::vector<Transform> hitWorld_;  // world transforms of the last hit test, by entry
    Node* focusedInput_ = nullptr;
    // Every live component, for the broadcasts, in registration order.
    std::vector<Component*> components_;
    // The components that may update: active in the hierarchy and not known
    // to have neither an update nor a physics step, by registration number.
    // A slot that went off keeps its place (and number) until the frame ends,
    // so the list may change while the update loop walks it.
    struct UpdateSlot {
        std::uint64_t seq;
        // While the slot is off, offSlot_: the loop then asks one flag of
        // every slot, its component's ready_, and finds the off ones among
        // the few that are not ready.
        Component* c;
        bool off;
        bool gone;  // unregistered
    };
    struct OffSlot final : Component {};
    OffSlot offSlot_;
    void List(Component& c);
    void Unlist(Component& c, bool gone);
    std::vector<UpdateSlot> updating_;
    const UpdateSlot* updateAt_ = nullptr;  // the slot the update loop is at, while inUpdate_
    std::size_t updateEnd_ = 0;    // the slots of components older than the loop end here
    std::uint64_t updateLimit_ = 0;  // the first number given during the loop
    bool inUpdate_ = false;
    bool slotsMoved_ = false;  // a slot was inserted during the loop: its copies are stale
    bool updatingDirty_ = false;
    std::uint64_t nextSeq_ = 1;
    std::vector<Component*> active_;  // updated this frame and taking physics steps, in update order
    bool componentsDirty_ = false;
    std::uint64_t shapeVersion_ = 0;
    double fixedAccumulator_ = 0;
    bool paused_ = false;
    bool sceneLoaded_ = false;  // since the last frame end
    FrameEndHook frameEnd_;
    std::unique_ptr<SceneManager> scenes_;  // last: its nodes are torn down first
};

}  // namespace qv
