#pragma once
// Object pools of the battle panel and the short-lived objects they hand out:
// floating numbers (DamageTextObject), tap bursts (TapEffect) and the
// skill-2 flash (Skill2Effect).
//
// An instance is free while its object is inactive and in use while active;
// whatever deactivates the object gives it back. Instances are made on demand
// from a template resource and live until a trimming pass or the pool's own
// destruction. GetInstance never throws and never grows a pool past maxCount:
// a full pool yields nothing and the caller shows nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "battle/BattleState.h"
#include "platform/JsonFwd.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/Routine.h"

namespace qv {

class Engine;
class Pool;

// A template's own animation, read from the "anim" key of its JSON:
//   {"seconds": 0.8, "move": [0, -140], "linear": false, "fadeStart": 0.5,
//    "popFrom": 1.4, "popSeconds": 0.12, "growTo": 1.0}
// It replays each time its object becomes active and ends in the owner's
// close call. seconds 0 means no animation (the object stays until closed).
struct TemplateMotion {
    float seconds = 0;
    Vec2 move{};            // displacement over the whole animation, design pixels
    // The move at a steady speed instead of slowing down towards its end:
    // numbers that follow one another a fraction of a second apart then keep
    // their distance instead of catching up with the one before.
    bool linear = false;
    float fadeStart = 1;    // fraction of the time after which alpha falls to 0
    float popFrom = 1;      // scale factor at the start, eased to 1 over popSeconds
    float popSeconds = 0;
    float growTo = 1;       // scale factor reached at the end
    static TemplateMotion FromJson(const Json* templateJson);
};

// Base of every pooled object: tells its pool when it has been destroyed from
// outside, and plays its template's motion while active.
class PoolMember : public Component {
public:
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    TemplateMotion motion;

    void Update(float dt) override;
    void OnDestroy() override { *alive = false; }
    // Where the object stands on screen, given its own world transform: its
    // whole rectangle unless the kind says otherwise (a floating number's glyphs).
    virtual Rect ScreenRect(const Transform& world) const { return node().RectOf(world); }

protected:
    // The end of the motion: the concrete member's close call.
    virtual void OnMotionEnd() { node().SetActive(false); }
    // Ends a running motion and puts back the placement and alpha it began from.
    void StopMotion();

private:
    struct Faded {
        Color* color;
        float from;          // alpha, as the fade multiplies it every frame
        std::uint8_t alpha;  // put back at the end
    };
    void BeginMotion();
    bool running_ = false;
    std::uint64_t lastFrame_ = 0;
    float t_ = 0;
    Vec2 basePos_{}, baseScale_{1, 1};
    std::vector<Faded> faded_;
};

// A generic pooled object (Pool's instances).
class PooledObject final : public PoolMember {};

// One floating number.
class DamageTextObject final : public PoolMember {
public:
    Node* damageText = nullptr;  // the node with the text widget (the object itself by default)

    void SetText(const std::string& amount);
    void SetText(std::string_view amount);
    // The outline colour (glyph colour belongs to the template).
    void SetColor(Color c);
    // Deactivates the object; the end of its own rise-and-fade.
    void SetClose();
    // The part of the screen its glyphs cover, estimated from the text's
    // length and size (the rules know no font): most numbers are much
    // narrower than the box, which is made for the longest.
    Rect TextRect() const { return TextRect(node().WorldTransform()); }
    // The same, given the object's own world transform.
    Rect TextRect(const Transform& world) const;
    Rect ScreenRect(const Transform& world) const override { return TextRect(world); }

protected:
    void OnMotionEnd() override { SetClose(); }
};

// The tap burst; its animation ends in SelfClose.
class TapEffect final : public PoolMember {
public:
    void SelfClose();

protected:
    void OnMotionEnd() override { SelfClose(); }
};

// The skill-2 flash; despite the name SelfDestroy only deactivates it, so the
// effect can show again on the next use.
class Skill2Effect final : public PoolMember {
public:
    void SelfDestroy();

protected:
    void OnMotionEnd() override { SelfDestroy(); }
};

// What the three pool classes share. The list holds instances in creation
// order; entries destroyed from outside are dropped at the next GetInstance.
class ObjectPoolBase : public Component {
public:
    static constexpr int kDefaultMaxCount = 100;

    int maxCount = kDefaultMaxCount;
    int prepareCount = 0;

    int Interval() const { return interval_; }
    // A new value restarts the trimming routine (none when 0 or less); the
    // current value changes nothing.
    void SetInterval(int seconds);

    // Destroys free instances beyond max, oldest first; instances in use stay.
    void RemoveObject(int max);

    size_t Count() const { return pooledObjectList.size(); }
    size_t CountInUse() const;
    // Appends where the instances in use stand on screen (PoolMember::
    // ScreenRect), all but `except`: the glyphs of a floating number, the
    // whole rectangle of anything else.
    void RectsInUse(std::vector<Rect>& out, const Node* except = nullptr) const;

    void Start() override;
    void OnDestroy() override;

protected:
    // Forgets the class's holder when it carries exactly one generic pool.
    static void ForgetHolder(Node*& holder);
    // The lookup behind every class's GetObjectPool, with that class's holder.
    // The holder is made under the persistent root so the reference never
    // outlives its object when a scene is replaced.
    static Pool* FindOrAddPool(Engine& engine, Node*& holder, const std::string& templatePath);
    struct Entry {
        PoolMember* member;
        std::shared_ptr<bool> alive;
    };
    // An active instance: a free one as it was left, else a new one under
    // parent; nullptr when full or when the template is missing.
    PoolMember* Acquire(Node& parent);
    virtual PoolMember* MakeInstance(Node& parent) = 0;
    // Builds the template under parent and attaches a member of type M.
    template <class M> M* Build(const std::string& templatePath, Node& parent);

    std::vector<Entry> pooledObjectList;

private:
    Routine RemoveObjectCheck();
    int interval_ = 1;
    bool started_ = false;  // the trimming routine runs from Start on
};

class Pool;
class EffectPool;
class DamageTextPool;

// What each pool class has once: its holder of generic pools for
// GetObjectPool (kept in the running game's BattleState), forgotten when the
// last generic pool on it goes.
template <class Derived> class PoolClass : public ObjectPoolBase {
public:
    // A generic pool for the template: the one on the holder object
    // "ObjectPool", else the first one anywhere in the loaded scenes, else a
    // new one on the holder (which is created when the scenes have none).
    static Pool* GetObjectPool(Engine& engine, const std::string& templatePath) {
        return ObjectPoolBase::FindOrAddPool(engine, poolAttachedObject(), templatePath);
    }
    static Node*& poolAttachedObject() {
        constexpr BattleState::PoolKind kind = std::is_same_v<Derived, Pool>         ? BattleState::kPool
                                               : std::is_same_v<Derived, EffectPool> ? BattleState::kEffectPool
                                                                                     : BattleState::kDamageTextPool;
        return BattleState::Current().poolHolders[kind];
    }

    void OnDestroy() override {
        ForgetHolder(poolAttachedObject());
        ObjectPoolBase::OnDestroy();
    }
};

// Plain scene objects made from `prefab` at the template's own placement and
// then moved under the requested parent keeping their screen placement.
class Pool final : public PoolClass<Pool> {
public:
    std::string prefab;  // template resource path

    Node* GetInstance();
    Node* GetInstance(Node& parent);

protected:
    PoolMember* MakeInstance(Node& parent) override;
};

// Bursts made from `effectObject` directly under the requested parent.
class EffectPool final : public PoolClass<EffectPool> {
public:
    std::string effectObject;

    Node* GetInstance();
    Node* GetInstance(Node& parent);

protected:
    PoolMember* MakeInstance(Node& parent) override;
};

// Floating numbers made from `textPrefab` directly under the requested parent.
class DamageTextPool final : public PoolClass<DamageTextPool> {
public:
    std::string textPrefab;

    DamageTextObject* GetInstance();
    DamageTextObject* GetInstance(Node& parent);

protected:
    PoolMember* MakeInstance(Node& parent) override;
};

// The centre of a node on screen, and placing a node's centre at a screen point.
Vec2 WorldPosition(const Node& n);
void SetWorldPosition(Node& n, Vec2 world);
// Moves a node the least distance that puts its rectangle on screen (design
// pixels), `margin` from each edge; one wider than that is centred.
void KeepOnScreen(Node& n, float margin);
// The same two, given n's Node::ParentWorldTransform(), so that placing one
// node several times works its parent's placement out once; the results are
// the same to the bit.
void SetWorldPosition(Node& n, Vec2 world, const Transform& parentWorld);
void KeepOnScreen(Node& n, float margin, const Transform& parentWorld);

// Whether two rectangles share any area.
bool Overlap(const Rect& a, const Rect& b);
// The centre nearest to `want`, within `area` (a rectangle of centres), at
// which a rectangle of `size` keeps `gap` away from every one of `taken`
// (`want` itself when it is free); nothing when there is no such centre.
std::optional<Vec2> FreeSpot(Vec2 want, Vec2 size, const std::vector<Rect>& taken, const Rect& area, float gap);

// Where the next tap number starts, as an offset from its anchor. Taps come
// several a second and their numbers live most of a second: numbers that all
// start at the anchor pile up there, over the opponent's face. They take turns
// on the left and the right of it instead, so at eight taps a second each side
// gets one every quarter second, which a steady rise keeps a line apart.
class TapTextLanes {
public:
    static constexpr float kSide = 215;  // from the anchor to either side's centre
    Vec2 Next();

private:
    int count_ = 0;
};

// The floating-number and tap-effect pools of a battle panel (the battle's
// and the PvP fight's), each on the child that `find` gives by its name;
// null for a child that is missing.
struct BattlePools {
    DamageTextPool* damageText = nullptr;
    DamageTextPool* criticalDamageText = nullptr;
    DamageTextPool* friendDamageText = nullptr;
    DamageTextPool* goldText = nullptr;
    EffectPool* tapEffect = nullptr;
};
BattlePools AddBattlePools(const std::function<Node*(std::string_view)>& find);

}  // namespace qv
