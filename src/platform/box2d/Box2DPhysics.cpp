// Box2D behind IPhysics2D: top-down world (no gravity), contacts reported by tag.
#include <box2d/box2d.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/box2d/Box2DPhysics.h"

// Box2D times each phase of a step into its b2Profile, which nothing here
// reads: a dozen clock reads a step, dearer than the step's own solving on a
// virtual machine's clock. The library calls its timer through its procedure
// table, so these definitions in the binary that links this backend take the
// place of its own, and the profile reads zero.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0; }

namespace qv {
namespace {

class Box2DPhysics final : public IPhysics2D, private b2ContactListener {
public:
    Box2DPhysics() : world_(b2Vec2(0, 0)) {
        world_.SetContactListener(this);
        // Nothing on a field moves far in one step (the hero 0.03 units, a
        // wall is at least a tile of 0.48): the sweep against tunnelling
        // would cost a third of a step for nothing.
        world_.SetContinuousPhysics(false);
    }

    BodyId Create(const BodyDef& def) override {
        b2BodyDef bd;
        bd.type = def.type == BodyDef::Type::Static      ? b2_staticBody
                  : def.type == BodyDef::Type::Kinematic ? b2_kinematicBody
                                                         : b2_dynamicBody;
        bd.position.Set(def.position.x, def.position.y);
        bd.fixedRotation = true;
        const BodyId id = ++lastId_;
        bd.userData.pointer = static_cast<uintptr_t>(id);
        b2Body* body = world_.CreateBody(&bd);
        b2PolygonShape box;
        b2CircleShape circle;
        b2FixtureDef fd;
        fd.isSensor = def.sensor;
        fd.density = 1;
        fd.friction = 0;
        if (!def.boxes.empty()) {
            fd.shape = &box;
            for (const BodyDef::Box& b : def.boxes) {
                box.SetAsBox(b.halfSize.x, b.halfSize.y, b2Vec2(b.centre.x, b.centre.y), 0);
                body->CreateFixture(&fd);
            }
        } else {
            if (def.radius > 0) {
                circle.m_radius = def.radius;
                fd.shape = &circle;
            } else {
                box.SetAsBox(def.halfSize.x, def.halfSize.y);
                fd.shape = &box;
            }
            body->CreateFixture(&fd);
        }
        bodies_[id] = {body, def.tag, {}};
        if (bd.type != b2_staticBody) moving_.push_back(body);
        changed_ = true;
        ++revision_;
        return id;
    }

    void Destroy(BodyId id) override {
        if (stepping_) {
            doomed_.push_back(id);
            return;
        }
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return;
        std::erase(moving_, it->second.body);
        world_.DestroyBody(it->second.body);
        bodies_.erase(it);
        changed_ = true;
        ++revision_;
    }

    void SetVelocity(BodyId id, Vec2 v) override {
        // A body set moving is found by AnyMoving at the next step.
        if (auto* b = Find(id)) b->body->SetLinearVelocity(b2Vec2(v.x, v.y));
    }
    void SetPosition(BodyId id, Vec2 p) override {
        if (auto* b = Find(id)) {
            b->body->SetTransform(b2Vec2(p.x, p.y), 0);
            changed_ = true;
            ++revision_;
        }
    }
    std::uint64_t Revision() const override { return revision_; }
    Vec2 Position(BodyId id) const override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return {};
        const b2Vec2 p = it->second.body->GetPosition();
        return {p.x, p.y};
    }
    void OnContact(BodyId id, ContactFn fn) override {
        if (auto* b = Find(id)) b->onContact = std::move(fn);
    }

    void Step(float dt) override {
        if (bodies_.empty()) return;  // scenes without a field world pay nothing
        // A world where nothing was put, made or removed since the last step,
        // and where no body moves, has no contact to begin:
        // the step is skipped (the hero stands still most of the time).
        if (!changed_ && !AnyMoving()) return;
        changed_ = false;
        stepping_ = true;
        world_.Step(dt, 8, 3);
        ++revision_;
        // Box2D forbids changing the world inside its callbacks: report afterwards.
        auto events = std::move(events_);
        events_.clear();
        for (const auto& e : events) Report(e.a, e.b, e.trigger);
        stepping_ = false;
        for (BodyId id : std::exchange(doomed_, {})) Destroy(id);
    }

    void Clear() override {
        for (auto& [id, b] : bodies_) world_.DestroyBody(b.body);
        bodies_.clear();
        moving_.clear();
        events_.clear();
        changed_ = true;
        ++revision_;
    }

private:
    struct Body {
        b2Body* body;
        std::string tag;
        ContactFn onContact;
    };
    struct Event {
        BodyId a, b;
        bool trigger;
    };

    bool AnyMoving() const {
        for (const b2Body* b : moving_)
            if (b->IsAwake() && b->GetLinearVelocity().LengthSquared() > 0) return true;
        return false;
    }

    Body* Find(BodyId id) {
        auto it = bodies_.find(id);
        return it == bodies_.end() ? nullptr : &it->second;
    }

    void Report(BodyId self, BodyId other, bool trigger) {
        auto a = bodies_.find(self), b = bodies_.find(other);
        if (a == bodies_.end() || b == bodies_.end()) return;
        if (auto fn = a->second.onContact) fn(other, b->second.tag, trigger);
        a = bodies_.find(self);
        b = bodies_.find(other);
        if (a == bodies_.end() || b == bodies_.end()) return;
        if (auto fn = b->second.onContact) fn(self, a->second.tag, trigger);
    }

    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        events_.push_back({static_cast<BodyId>(fa->GetBody()->GetUserData().pointer),
                           static_cast<BodyId>(fb->GetBody()->GetUserData().pointer),
                           fa->IsSensor() || fb->IsSensor()});
    }

    b2World world_;
    std::unordered_map<BodyId, Body> bodies_;
    std::vector<b2Body*> moving_;  // the bodies that are not static
    std::vector<Event> events_;
    std::vector<BodyId> doomed_;
    BodyId lastId_ = 0;
    bool stepping_ = false;
    bool changed_ = true;
    std::uint64_t revision_ = 0;
};

}  // namespace

std::unique_ptr<IPhysics2D> MakeBox2DPhysics() { return std::make_unique<Box2DPhysics>(); }

}  // namespace qv
