#include "app/FieldWalker.h"

#include <algorithm>
#include <cmath>

#include "app/Session.h"
#include "field/Hero.h"
#include "field/MapScene.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

namespace {

// Actors the hero cannot walk through: a way goes around them.
bool Blocks(const Node& n) {
    static const char* const kSolid[] = {"NPC",           "ShopNPC",           "BossObject",      "SoubiDropItem",
                                         "TaisenBossImage", "TaisenPlayerImage", "MyBossObject"};
    for (const char* t : kSolid)
        if (n.tag == t) return true;
    return false;
}

// The field's objects are its children and theirs (an opponent slot holds
// its character and its boss); positions are in the field's space.
template <class Fn> void ForEachObject(const Node& field, Fn&& fn) {
    for (const auto& c : field.children()) {
        fn(*c);
        for (const auto& g : c->children()) fn(*g);
    }
}

Vec2 Centre(const Node& n) {
    Vec2 p = n.pos + n.size * 0.5f;
    // One level down the parent's position adds; the field itself stays at 0.
    if (const Node* parent = n.parent(); parent && parent->name != field::kFieldNode) p = p + parent->pos;
    return p;
}

float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The hero (a circle a little under half a tile) against a one-tile actor.
bool Touching(Vec2 hero, const Node& target) {
    const Vec2 c = Centre(target), half = target.size * 0.5f;
    const float dx = std::max(0.0f, std::abs(hero.x - c.x) - half.x), dy = std::max(0.0f, std::abs(hero.y - c.y) - half.y);
    return std::hypot(dx, dy) < 0.3f;
}

// The free band of the screen between the battle panel and the footer: a
// finger there is over the field and nothing else.
constexpr float kBandTop = 962, kBandBottom = 1478;

constexpr int kLookAhead = 2;          // straight cells aimed past the next one
constexpr float kReached = 0.1f;       // world units: a waypoint is passed
constexpr float kStuckSeconds = 1.5f;  // no progress this long: plan again
constexpr int kMaxReplans = 3;
constexpr size_t kNoWayKept = 16;  // a map has a few unreachable objects at most

}  // namespace

Node* FieldWalker::Field() const {
    Node* root = engine_.scenes().SceneRoot(engine_.scenes().ActiveScene());
    return root ? root->ChildByName(field::kFieldNode) : nullptr;
}

std::vector<Node*> FieldWalker::Objects(const std::string& type) const {
    std::vector<Node*> out;
    FirstObject(type, [&](Node& n) {
        out.push_back(&n);
        return false;
    });
    return out;
}

bool FieldWalker::WalkTo(Node& target) {
    Stop();
    scene_ = engine_.scenes().ActiveScene();
    target_ = &target;
    detour_.reset();
    replans_ = 0;
    if (!Plan()) {
        target_ = nullptr;
        return false;
    }
    walking_ = true;
    AppState::Current().fingerBusy = true;
    return true;
}

bool FieldWalker::TargetAlive() const {
    // The target is looked for among the field's objects, never dereferenced
    // first: a picked-up object or a replaced scene frees it.
    if (!target_ || engine_.scenes().ActiveScene() != scene_) return false;
    Node* root = engine_.scenes().SceneRoot(scene_);
    Node* field = root ? root->ChildByName(field::kFieldNode) : nullptr;
    if (!field) return false;
    bool found = false;
    ForEachObject(*field, [&](const Node& n) { found = found || &n == target_; });
    return found && Live(target_);
}

bool FieldWalker::Plan() {
    Hero* hero = Hero::s_hero;
    const field::TiledMap* map = field::LoadFieldMap(engine_, scene_);
    if (!hero || !hero->touchPoint || !map || !TargetAlive()) return false;
    if (map != gridMap_ || scene_ != gridScene_) {
        walls_ = field::MakeWalkGrid(*map);
        gridMap_ = map;
        gridScene_ = scene_;
        noWay_.clear();
    }
    // The grid searched is the walls, then the blockers' cells closed, then
    // the hero's cell opened, then the target's when the walk goes into it.
    NoWay q;
    Node* root = engine_.scenes().SceneRoot(scene_);
    if (Node* fieldNode = root ? root->ChildByName(field::kFieldNode) : nullptr)
        ForEachObject(*fieldNode, [&](const Node& c) {
            if (&c != target_ && Blocks(c) && Live(&c)) q.closed.push_back(field::CellOf(*map, Centre(c)));
        });
    const Vec2 at = hero->touchPoint->Position();
    q.from = field::CellOf(*map, at);
    q.to = field::CellOf(*map, Centre(*target_));
    std::optional<field::WalkGrid> grid;
    const auto makeGrid = [&] {
        grid = walls_;
        for (const field::Cell c : q.closed) grid->Set(c, false);
        grid->Set(q.from, true);
    };
    if (!detour_ && Touching(at, *target_)) {
        makeGrid();
        // The nearest open cell two steps or more from the target.
        for (const field::Cell c : field::FloodFill(*grid, q.from))
            if (std::max(std::abs(c.x - q.to.x), std::abs(c.y - q.to.y)) >= 2) {
                detour_ = c;
                break;
            }
    }
    q.toOpened = !detour_;
    q.goal = detour_ ? *detour_ : q.to;
    if (std::find(noWay_.begin(), noWay_.end(), q) != noWay_.end()) {
        path_.clear();
    } else {
        if (!grid) makeGrid();
        if (q.toOpened) grid->Set(q.to, true);
        path_ = field::FindPath(*grid, q.from, q.goal);
        if (path_.empty()) {
            if (noWay_.size() >= kNoWayKept) noWay_.erase(noWay_.begin());
            noWay_.push_back(q);
        }
    }
    next_ = path_.size() > 1 ? 1 : 0;
    sinceProgress_ = 0;
    bestDistance_ = 1e9f;
    return !path_.empty();
}

Vec2 FieldWalker::Goal(const field::TiledMap& map) const {
    return detour_ ? field::CellCentre(map, *detour_) : Centre(*target_);
}

void FieldWalker::Stop() {
    if (fingerDown_) {
        engine_.PushTouch(Engine::TouchPhase::Up, engine_.touch().position);
        fingerDown_ = false;
    }
    walking_ = false;
    target_ = nullptr;
    detour_.reset();
    path_.clear();
    AppState::Current().fingerBusy = false;
}

void FieldWalker::BeforeFrame(float dt) {
    if (!walking_) return;
    Hero* hero = Hero::s_hero;
    const field::TiledMap* map = field::LoadFieldMap(engine_, scene_);
    if (!hero || !hero->touchPoint || !map || !TargetAlive() || !TouchPoint::isHeroMoveEnable) {
        Stop();
        return;
    }
    const Vec2 at = hero->touchPoint->Position();
    while (next_ + 1 < path_.size() && Distance(at, field::CellCentre(*map, path_[next_])) < kReached) {
        ++next_;
        bestDistance_ = 1e9f;  // a new waypoint: progress is measured to it
    }
    // Aim past the next cell while the way runs straight, so the walk does
    // not stop at every cell.
    size_t aim = next_;
    while (aim + 1 < path_.size() && aim < next_ + kLookAhead) {
        const field::Cell a = path_[aim - (aim > 0 ? 1 : 0)], b = path_[aim], c = path_[aim + 1];
        if (aim > 0 && (c.x - b.x != b.x - a.x || c.y - b.y != b.y - a.y)) break;
        ++aim;
    }
    const Vec2 goal = aim + 1 == path_.size() ? Goal(*map) : field::CellCentre(*map, path_[aim]);
    Vec2 screen = engine_.camera().WorldToScreen(goal);
    screen.x = std::clamp(screen.x, 2.0f, 898.0f);
    screen.y = std::clamp(screen.y, kBandTop, kBandBottom);

    // At the detour cell: now into the target.
    if (detour_ && next_ + 1 >= path_.size() && Distance(at, Goal(*map)) < kReached) {
        detour_.reset();
        if (!Plan()) Stop();
        return;
    }
    // Arrived: at the target (a solid one stops the hero at its side).
    const float left = Distance(at, Centre(*target_));
    if (!detour_ && next_ + 1 >= path_.size() && left < 0.62f && sinceProgress_ > 0.3f) {
        Stop();
        return;
    }
    const float toWaypoint = Distance(at, next_ + 1 >= path_.size() ? Goal(*map) : field::CellCentre(*map, path_[next_]));
    if (toWaypoint < bestDistance_ - 0.01f) {
        bestDistance_ = toWaypoint;
        sinceProgress_ = 0;
    } else if ((sinceProgress_ += dt) > kStuckSeconds) {
        if (fingerDown_) {
            engine_.PushTouch(Engine::TouchPhase::Up, screen);
            fingerDown_ = false;
        }
        if (++replans_ > kMaxReplans || !Plan()) {
            Log::Info("scripted walk in {} gave up short of {}", scene_, target_->Path());
            Stop();
        }
        return;
    }
    if (!fingerDown_) {
        // A finger that comes down on an interface (an open menu) would press it.
        if (engine_.HitTest(screen)) {
            Stop();
            return;
        }
        engine_.PushTouch(Engine::TouchPhase::Down, screen);
        fingerDown_ = true;
    } else {
        engine_.PushTouch(Engine::TouchPhase::Move, screen);
    }
}

}  // namespace qv
