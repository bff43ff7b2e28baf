#include "battle/Pools.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "battle/BattleConfig.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace qv {

// ---- positions ----

Vec2 WorldPosition(const Node& n) { return n.WorldRect().Center(); }

void SetWorldPosition(Node& n, Vec2 world) { SetWorldPosition(n, world, n.ParentWorldTransform()); }

void SetWorldPosition(Node& n, Vec2 world, const Transform& parent) {
    const Vec2 s{parent.scale.x != 0 ? parent.scale.x : 1, parent.scale.y != 0 ? parent.scale.y : 1};
    const Vec2 local{(world.x - parent.offset.x) / s.x, (world.y - parent.offset.y) / s.y};
    n.pos = local - n.size * 0.5f;
}

void KeepOnScreen(Node& n, float margin) { KeepOnScreen(n, margin, n.ParentWorldTransform()); }

void KeepOnScreen(Node& n, float margin, const Transform& parentWorld) {
    const Rect r = n.RectOf(n.TransformUnder(parentWorld));
    auto shift = [margin](float start, float length, float screen) {
        if (length > screen - 2 * margin) return (screen - length) * 0.5f - start;
        if (start < margin) return margin - start;
        if (start + length > screen - margin) return screen - margin - (start + length);
        return 0.0f;
    };
    const Vec2 d{shift(r.x, r.w, kDesignWidth), shift(r.y, r.h, kDesignHeight)};
    if (d.x != 0 || d.y != 0) SetWorldPosition(n, r.Center() + d, parentWorld);
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::optional<Vec2> FreeSpot(Vec2 want, Vec2 size, const std::vector<Rect>& taken, const Rect& area, float gap) {
    auto freeAt = [&](Vec2 c) {
        const Rect r{c.x - size.x * 0.5f - gap, c.y - size.y * 0.5f - gap, size.x + 2 * gap, size.y + 2 * gap};
        return std::none_of(taken.begin(), taken.end(), [&r](const Rect& t) { return Overlap(r, t); });
    };
    if (freeAt(want)) return want;
    // A nearest free centre, if there is one, has each of its coordinates
    // either as wanted or just clear of a side of some taken rectangle. Of
    // equally near free centres the one whose coordinates come first (want,
    // then `taken` order; x before y) wins. The search takes the x
    // coordinates nearest first and, for each, the y coordinates nearest
    // first, so it stops at the first free y of an x and at the first x
    // farther than the best centre found; only the rectangles across an x's
    // column are tried against its centres, and none when one of them spans
    // every y there is to try.
    //
    // A coordinate's sort key is its squared distance from the wanted one
    // above its order among the candidates: a square is never negative, so
    // its bits order as the number does, and one integer comparison orders
    // by distance and then by order.
    const size_t most = 2 * taken.size() + 1;
    thread_local std::vector<std::uint64_t> xKeys, yKeys;
    thread_local std::vector<float> xValues, yValues;  // by order
    thread_local std::vector<const Rect*> acrossBuffer;
    if (xKeys.size() < most) {
        for (auto* keys : {&xKeys, &yKeys}) keys->resize(most);
        for (auto* values : {&xValues, &yValues}) values->resize(most);
        acrossBuffer.resize(taken.size());
    }
    std::uint64_t* const xs = xKeys.data();
    std::uint64_t* const ys = yKeys.data();
    float* const xv = xValues.data();
    float* const yv = yValues.data();
    const Rect** const across = acrossBuffer.data();
    size_t nx = 0, ny = 0;
    // A coordinate outside the area puts every centre it is part of outside it.
    auto add = [](std::uint64_t* keys, float* values, size_t& count, float v, float wanted, float lo, float hi) {
        if (!(v >= lo && v <= hi)) return;
        const float d = v - wanted;
        values[count] = v;
        keys[count] = std::uint64_t{std::bit_cast<std::uint32_t>(d * d)} << 32 | count;
        ++count;
    };
    const Vec2 half = size * 0.5f;
    const float right = area.x + area.w, bottom = area.y + area.h;
    add(xs, xv, nx, want.x, want.x, area.x, right);
    add(ys, yv, ny, want.y, want.y, area.y, bottom);
    for (const Rect& t : taken) {
        add(xs, xv, nx, t.x - gap - half.x, want.x, area.x, right);
        add(xs, xv, nx, t.x + t.w + gap + half.x, want.x, area.x, right);
        add(ys, yv, ny, t.y - gap - half.y, want.y, area.y, bottom);
        add(ys, yv, ny, t.y + t.h + gap + half.y, want.y, area.y, bottom);
    }
    if (ny == 0) return std::nullopt;
    std::sort(xs, xs + nx);
    std::sort(ys, ys + ny);
    auto squared = [](std::uint64_t key) { return std::bit_cast<float>(static_cast<std::uint32_t>(key >> 32)); };
    auto order = [](std::uint64_t key) { return static_cast<std::uint32_t>(key); };
    // The same sides as freeAt's rectangle, split by axis. The tops of the
    // rectangles tried grow with their centres, so one rectangle that meets
    // the lowest and the highest top meets every one.
    const float w = size.x + 2 * gap, h = size.y + 2 * gap;
    const auto [lowY, highY] = std::minmax_element(yv, yv + ny);
    const float lowTop = *lowY - size.y * 0.5f - gap, highTop = *highY - size.y * 0.5f - gap;
    std::optional<Vec2> best;
    float bestDistance = 0;  // squared: only the order matters
    std::uint32_t bestX = 0, bestY = 0;
    for (size_t a = 0; a < nx; ++a) {
        const float xSquared = squared(xs[a]);
        // A distance never falls below its x part, so no later x comes nearer.
        if (best && xSquared > bestDistance) break;
        const std::uint32_t xOrder = order(xs[a]);
        const float left = xv[xOrder] - size.x * 0.5f - gap;
        size_t acrossCount = 0;
        bool blocked = false;
        for (const Rect& t : taken) {
            if (!(left < t.x + t.w && t.x < left + w)) continue;
            if (highTop < t.y + t.h && t.y < lowTop + h) {
                blocked = true;
                break;
            }
            across[acrossCount++] = &t;
        }
        if (blocked) continue;
        for (size_t b = 0; b < ny; ++b) {
            const float distance = xSquared + squared(ys[b]);
            if (best && distance > bestDistance) break;  // the rest of this column is farther
            const std::uint32_t yOrder = order(ys[b]);
            if (best && distance == bestDistance && (xOrder > bestX || (xOrder == bestX && yOrder > bestY))) continue;
            const float top = yv[yOrder] - size.y * 0.5f - gap;
            const bool clear = std::none_of(across, across + acrossCount,
                                            [&](const Rect* t) { return top < t->y + t->h && t->y < top + h; });
            if (!clear) continue;
            best = Vec2{xv[xOrder], yv[yOrder]};
            bestDistance = distance;
            bestX = xOrder;
            bestY = yOrder;
        }
    }
    return best;
}

Vec2 TapTextLanes::Next() {
    const bool left = count_ % 2 == 0;
    count_ = (count_ + 1) % 2;
    return {left ? -kSide : kSide, 0};
}

// ---- motion ----

TemplateMotion TemplateMotion::FromJson(const Json* t) {
    TemplateMotion m;
    if (!t || !t->is_object()) return m;
    auto it = t->find("anim");
    if (it == t->end() || !it->is_object()) return m;
    const Json& a = *it;
    auto num = [&a](const char* key, float def) {
        auto v = a.find(key);
        return v != a.end() && v->is_number() ? v->get<float>() : def;
    };
    m.seconds = std::max(0.0f, num("seconds", 0));
    if (auto mv = a.find("move"); mv != a.end() && mv->is_array() && mv->size() == 2 && (*mv)[0].is_number() &&
                                  (*mv)[1].is_number())
        m.move = {(*mv)[0].get<float>(), (*mv)[1].get<float>()};
    if (auto l = a.find("linear"); l != a.end() && l->is_boolean()) m.linear = l->get<bool>();
    m.fadeStart = std::clamp(num("fadeStart", 1), 0.0f, 1.0f);
    m.popFrom = num("popFrom", 1);
    m.popSeconds = std::max(0.0f, num("popSeconds", 0));
    m.growTo = num("growTo", 1);
    return m;
}

void PoolMember::BeginMotion() {
    Node& n = node();
    running_ = true;
    t_ = 0;
    basePos_ = n.pos;
    baseScale_ = n.scale;
    faded_.clear();
    if (motion.fadeStart >= 1) return;
    auto collect = [this](Node& x) {
        auto fade = [this](Color& c) { faded_.push_back({&c, static_cast<float>(c.a), c.a}); };
        if (x.image) fade(x.image->color);
        if (x.text) {
            fade(x.text->color);
            fade(x.text->outlineColor);
        }
    };
    collect(n);
    for (const auto& c : n.children()) collect(*c);
}

void PoolMember::StopMotion() {
    if (!running_) return;
    running_ = false;
    Node& n = node();
    n.pos = basePos_;
    n.scale = baseScale_;
    for (auto& f : faded_) f.color->a = f.alpha;
}

void PoolMember::Update(float dt) {
    if (motion.seconds <= 0) return;
    // A frame without an update means the object was switched off and on by
    // someone else: that is a new use, so the motion starts over.
    const std::uint64_t frame = engine().time().frameCount;
    if (!running_ || frame != lastFrame_ + 1) [[unlikely]] {
        StopMotion();
        BeginMotion();
    }
    lastFrame_ = frame;
    t_ += dt;
    // The fraction done, min(1, t / seconds): the motion ends where that is 1,
    // which is wherever the quotient is not below 1.
    const float k = t_ / motion.seconds;
    if (!(k < 1)) {
        StopMotion();
        OnMotionEnd();
        return;
    }
    Node& n = node();
    const float e = motion.linear ? k : 1 - (1 - k) * (1 - k);
    n.pos = basePos_ + motion.move * e;
    float f = 1 + (motion.growTo - 1) * k;
    if (t_ < motion.popSeconds && motion.popSeconds > 0)  // the pop is over in most frames
        f *= motion.popFrom + (1 - motion.popFrom) * (t_ / motion.popSeconds);
    n.scale = baseScale_ * f;
    if (k > motion.fadeStart) {
        const float a = (1 - k) / (1 - motion.fadeStart);
        for (auto& fd : faded_) fd.color->a = static_cast<std::uint8_t>(fd.from * a);
    }
}

// ---- pooled objects ----

void DamageTextObject::SetText(std::string_view amount) {
    Node* t = damageText ? damageText : &node();
    if (t->text) t->text->content.assign(amount.data(), amount.size());
}
void DamageTextObject::SetText(const std::string& amount) { SetText(std::string_view(amount)); }

void DamageTextObject::SetColor(Color c) {
    Node* t = damageText ? damageText : &node();
    if (t->text) t->text->outlineColor = c;
}

namespace {
// Widths of a bold face in ems, by byte: the numbers of every hit are
// measured again whenever another one is placed.
constexpr std::array<float, 256> kEms = [] {
    std::array<float, 256> ems{};
    for (int ch = 0; ch < 256; ++ch) {
        if (ch >= '0' && ch <= '9') ems[ch] = 0.58f;
        else if (ch == '.' || ch == ',' || ch == ' ') ems[ch] = 0.28f;
        else if (ch == 'M' || ch == 'W' || ch == 'm' || ch == 'w') ems[ch] = 0.86f;
        else if (ch >= 'A' && ch <= 'Z') ems[ch] = 0.66f;
        else if (ch >= 'a' && ch <= 'z') ems[ch] = 0.56f;
        else if (ch >= 0x80) ems[ch] = 0.35f;  // part of a wider character
        else ems[ch] = 0.6f;
    }
    return ems;
}();
}  // namespace

Rect DamageTextObject::TextRect(const Transform& world) const {
    const Node* t = damageText ? damageText : &node();
    const Rect box = t == &node()             ? t->RectOf(world)
                     : t->parent() == &node() ? t->RectOf(t->TransformUnder(world))
                                              : t->WorldRect();
    if (!t->text) return box;
    const TextWidget& w = *t->text;
    float ems = 0;
    for (unsigned char ch : w.content) ems += kEms[ch];
    const float scale = box.w / std::max(1.0f, t->size.x);
    const float size = static_cast<float>(w.fontSize) * scale;
    const float outline = static_cast<float>(w.outlineWidth) * scale;
    const float width = std::min(box.w, ems * size + 2 * outline);
    const float height = std::min(box.h, size * 0.9f + 2 * outline);
    float x = box.x + (box.w - width) * 0.5f;
    if (w.align == TextWidget::Align::Left) x = box.x;
    else if (w.align == TextWidget::Align::Right) x = box.x + box.w - width;
    return {x, box.y + (box.h - height) * 0.5f, width, height};
}

void DamageTextObject::SetClose() {
    StopMotion();
    node().SetActive(false);
}

void TapEffect::SelfClose() {
    StopMotion();
    node().SetActive(false);
}

void Skill2Effect::SelfDestroy() {
    StopMotion();
    node().SetActive(false);
}

// ---- pools ----

void ObjectPoolBase::Start() {
    started_ = true;
    if (interval_ > 0) engine().routines().Start(this, RemoveObjectCheck());
}

void ObjectPoolBase::SetInterval(int seconds) {
    if (seconds == interval_) return;
    interval_ = seconds;
    if (!started_) return;
    engine().routines().StopAll(this);
    if (interval_ > 0) engine().routines().Start(this, RemoveObjectCheck());
}

Routine ObjectPoolBase::RemoveObjectCheck() {
    for (;;) {
        RemoveObject(prepareCount);
        co_await WaitSeconds{static_cast<double>(interval_)};
    }
}

size_t ObjectPoolBase::CountInUse() const {
    return static_cast<size_t>(std::count_if(pooledObjectList.begin(), pooledObjectList.end(), [](const Entry& e) {
        return *e.alive && e.member->node().ActiveSelf();
    }));
}

void ObjectPoolBase::RectsInUse(std::vector<Rect>& out, const Node* except) const {
    // The members mostly share one parent: its placement is worked out once.
    const Node* lastParent = nullptr;
    Transform parentWorld;
    for (const Entry& e : pooledObjectList) {
        if (!*e.alive) continue;
        const Node& n = e.member->node();
        if (!n.ActiveSelf() || &n == except || n.IsDestroyed()) continue;
        if (const Node* up = n.parent(); up != lastParent || !lastParent) {
            lastParent = up;
            parentWorld = n.ParentWorldTransform();
        }
        out.push_back(e.member->ScreenRect(n.TransformUnder(parentWorld)));
    }
}

PoolMember* ObjectPoolBase::Acquire(Node& parent) {
    std::erase_if(pooledObjectList, [](const Entry& e) { return !*e.alive || e.member->node().IsDestroyed(); });
    for (const Entry& e : pooledObjectList) {
        Node& n = e.member->node();
        if (!n.ActiveSelf()) {
            n.SetActive(true);
            return e.member;
        }
    }
    if (static_cast<int>(pooledObjectList.size()) >= maxCount) return nullptr;
    PoolMember* m = MakeInstance(parent);
    if (!m) return nullptr;
    m->node().SetActive(true);
    pooledObjectList.push_back({m, m->alive});
    return m;
}

void ObjectPoolBase::RemoveObject(int max) {
    if (static_cast<int>(pooledObjectList.size()) <= max) return;
    int excess = static_cast<int>(pooledObjectList.size()) - max;
    const auto snapshot = pooledObjectList;
    for (const Entry& e : snapshot) {
        if (excess <= 0) break;
        if (!*e.alive || e.member->node().ActiveSelf()) continue;
        std::erase_if(pooledObjectList, [&e](const Entry& x) { return x.member == e.member; });
        e.member->node().Destroy();
        --excess;
    }
}

void ObjectPoolBase::OnDestroy() {
    for (const Entry& e : pooledObjectList)
        if (*e.alive) e.member->node().Destroy();
    pooledObjectList.clear();
}

void ObjectPoolBase::ForgetHolder(Node*& holder) {
    if (!holder) return;
    int pools = 0;
    for (const auto& c : holder->components())
        if (dynamic_cast<Pool*>(c.get())) ++pools;
    if (pools == 1) holder = nullptr;
}

template <class M> M* ObjectPoolBase::Build(const std::string& templatePath, Node& parent) {
    Node* n = engine().Instantiate(templatePath, parent);
    if (!n) {
        Log::Warn("pool template {} is missing; nothing is shown", templatePath);
        return nullptr;
    }
    auto& m = n->AddComponent<M>();
    m.motion = TemplateMotion::FromJson(engine().resources().Template(templatePath));
    return &m;
}

PoolMember* Pool::MakeInstance(Node& parent) {
    // Built at the template's own placement in screen space, then moved under
    // parent keeping where it stands on screen.
    Node& top = engine().scenes().Persistent();
    PooledObject* m = Build<PooledObject>(prefab, top);
    if (!m) return nullptr;
    Node& n = m->node();
    const Vec2 world = WorldPosition(n);
    n.SetParent(parent);
    SetWorldPosition(n, world);
    return m;
}

PoolMember* EffectPool::MakeInstance(Node& parent) { return Build<TapEffect>(effectObject, parent); }

PoolMember* DamageTextPool::MakeInstance(Node& parent) {
    DamageTextObject* m = Build<DamageTextObject>(textPrefab, parent);
    if (!m) return nullptr;
    Node& n = m->node();
    m->damageText = n.text ? &n : n.ChildByName("Text");
    if (!m->damageText) m->damageText = &n;
    return m;
}

Node* Pool::GetInstance() { return GetInstance(node()); }
Node* Pool::GetInstance(Node& parent) {
    PoolMember* m = Acquire(parent);
    return m ? &m->node() : nullptr;
}
Node* EffectPool::GetInstance() { return GetInstance(node()); }
Node* EffectPool::GetInstance(Node& parent) {
    PoolMember* m = Acquire(parent);
    return m ? &m->node() : nullptr;
}
DamageTextObject* DamageTextPool::GetInstance() { return GetInstance(node()); }
DamageTextObject* DamageTextPool::GetInstance(Node& parent) {
    return static_cast<DamageTextObject*>(Acquire(parent));
}

namespace {
Pool* FindPoolIn(Node& n, const std::string& templatePath) {
    for (const auto& c : n.components())
        if (auto* p = dynamic_cast<Pool*>(c.get()); p && p->prefab == templatePath) return p;
    for (const auto& ch : n.children())
        if (Pool* p = FindPoolIn(*ch, templatePath)) return p;
    return nullptr;
}
}  // namespace

Pool* ObjectPoolBase::FindOrAddPool(Engine& engine, Node*& holder, const std::string& templatePath) {
    if (!holder) {
        holder = engine.Find("ObjectPool");
        if (!holder) holder = &engine.scenes().Persistent().AddChild("ObjectPool");
    }
    for (const auto& c : holder->components())
        if (auto* p = dynamic_cast<Pool*>(c.get()); p && p->prefab == templatePath) return p;
    for (Node* root : engine.scenes().Roots())
        if (Pool* p = FindPoolIn(*root, templatePath)) return p;
    auto& p = holder->AddComponent<Pool>();
    p.prefab = templatePath;
    return &p;
}

namespace {
template <class P> P* AddPool(Node* n, const char* templatePath, const PoolConfig& cfg) {
    if (!n) return nullptr;
    auto& p = n->AddComponent<P>();
    if constexpr (std::is_same_v<P, EffectPool>) p.effectObject = templatePath;
    else p.textPrefab = templatePath;
    p.maxCount = cfg.maxCount;
    p.prepareCount = cfg.prepareCount;
    p.SetInterval(cfg.interval);
    return &p;
}
}  // namespace

BattlePools AddBattlePools(const std::function<Node*(std::string_view)>& find) {
    BattlePools p;
    p.damageText = AddPool<DamageTextPool>(find("DamageTextPool"), "Effect/DamageText", kDamageTextPool);
    p.criticalDamageText =
        AddPool<DamageTextPool>(find("CriticalDamageTextPool"), "Effect/CriticalDamageText", kCriticalTextPool);
    p.friendDamageText = AddPool<DamageTextPool>(find("FriendDamageTextPool"), "Effect/FriendDamageText", kFriendTextPool);
    p.goldText = AddPool<DamageTextPool>(find("GoldTextPool"), "Effect/GoldText", kGoldTextPool);
    p.tapEffect = AddPool<EffectPool>(find("TapEffectPool"), "Effect/TapEffect", kTapEffectPool);
    return p;
}

}  // namespace qv
