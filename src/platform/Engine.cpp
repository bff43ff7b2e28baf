#include "platform/Engine.h"

#include <algorithm>
#include <utility>

#include "platform/Layout.h"
#include "platform/Log.h"
#include "platform/Utf8.h"

namespace qv {

Engine::Engine(Services services, std::uint64_t seed)
    : s_(services), routines_(&clock_.time), random_(seed), scenes_(std::make_unique<SceneManager>(*this)) {
    scenes_->sceneLoaded.Connect([this](const std::string&) { sceneLoaded_ = true; });
}

Engine::~Engine() { scenes_.reset(); }

void Engine::RegisterComponent(Component* c) {
    components_.push_back(c);
    c->seq_ = nextSeq_++;
    if (c->node().ActiveInHierarchy()) List(*c);
}

void Engine::ComponentLiveChanged(Component& c, bool live) {
    if (!live) Unlist(c, false);
    else if (!c.dead_ && !c.asleep_ && !c.Idle()) List(c);
}

void Engine::SetAsleep(Component& c, bool asleep) {
    if (c.asleep_ == asleep) return;
    c.asleep_ = asleep;
    if (asleep) Unlist(c, false);
    else if (c.node().ActiveInHierarchy() && !c.dead_ && !c.Idle()) List(c);
}

void Engine::List(Component& c) {
    if (c.listed_) return;
    c.listed_ = true;
    // The newest components (pooled objects among them) come and go most:
    // their place is mostly last.
    auto it = updating_.empty() || updating_.back().seq < c.seq_
                  ? updating_.end()
                  : std::lower_bound(updating_.begin(), updating_.end(), c.seq_,
                                     [](const UpdateSlot& s, std::uint64_t seq) { return s.seq < seq; });
    if (it != updating_.end() && it->seq == c.seq_) {
        it->c = &c;
        it->off = false;
        return;
    }
    const UpdateSlot slot{c.seq_, &c, false, false};
    if (inUpdate_) {
        // Behind the loop's slot it moves the loop on by one; a component
        // added during the loop goes last, behind the loop's end.
        std::size_t loopAt = static_cast<std::size_t>(updateAt_ - updating_.data());
        if (static_cast<std::size_t>(it - updating_.begin()) <= loopAt) ++loopAt;
        if (c.seq_ < updateLimit_) ++updateEnd_;
        updating_.insert(it, slot);
        updateAt_ = updating_.data() + loopAt;
        slotsMoved_ = true;
        return;
    }
    updating_.insert(it, slot);
}

void Engine::Unlist(Component& c, bool gone) {
    if (!c.listed_ && !gone) return;
    c.listed_ = false;
    auto it = std::lower_bound(updating_.begin(), updating_.end(), c.seq_,
                               [](const UpdateSlot& s, std::uint64_t seq) { return s.seq < seq; });
    if (it == updating_.end() || it->seq != c.seq_) return;
    it->c = &offSlot_;
    it->off = true;
    it->gone = it->gone || gone;
    updatingDirty_ = true;
}

void Engine::UnregisterComponent(Component* c) {
    routines_.StopAll(c);
    Unlist(*c, true);
    std::erase(active_, c);
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) {
        *it = nullptr;  // compacted after the update loop, which may be iterating
        componentsDirty_ = true;
    }
}

void Engine::NodeGone(Node* n) {
    ShapeChanged();
    tweens_.Kill(n);
    if (pressTarget_ == n) pressTarget_ = nullptr;
    if (focusedInput_ == n) focusedInput_ = nullptr;
}

void Engine::PushTouch(TouchPhase phase, Vec2 pos) { touchQueue_.push_back({phase, pos}); }
void Engine::PushWheel(Vec2 pos, float notches) { wheelQueue_.push_back({pos, notches}); }
void Engine::PushText(const std::string& utf8) { PushTextInput({TextInputEvent::Kind::Commit, utf8}); }
void Engine::PushTextCommit() { PushTextInput({TextInputEvent::Kind::Enter, {}}); }
void Engine::PushTextInput(TextInputEvent e) { textQueue_.push_back(std::move(e)); }
void Engine::PushKey(Key key, bool repeat) { keyQueue_.push_back({key, repeat}); }

void Engine::EndEditing() {
    Node* n = std::exchange(focusedInput_, nullptr);
    if (!n || !n->input) return;
    n->input->focused = false;
    n->input->composition.clear();
    n->input->compositionCursor = 0;
    if (n->input->onEndEdit) n->input->onEndEdit(n->input->text);
}

void Engine::FocusInput(Node* n) {
    if (n && n == focusedInput_) return;
    EndEditing();
    if (!n || !n->input) return;
    focusedInput_ = n;
    n->input->focused = true;
}

std::vector<Node*> Engine::DrawList() const {
    std::vector<Node*> list;
    FillDrawList(list);
    return list;
}

void Engine::FillDrawList(std::vector<Node*>& list) const {
    list.clear();
    scenes_->ForEachRoot([&list](Node& root) {
        for (const auto& c : root.children()) list.push_back(c.get());
    });
    // Stable, in place, and linear on the usual list (a few nodes, in order
    // already): the hit test makes this list at every touch.
    for (std::size_t i = 1; i < list.size(); ++i)
        for (std::size_t j = i; j > 0 && list[j]->sortOrder < list[j - 1]->sortOrder; --j) std::swap(list[j], list[j - 1]);
}

namespace {
bool TakesTouch(const Node& n) { return n.button || n.raycastTarget || n.input; }

WheelComponent* WheelTaker(const Node& n) {
    if (!n.MayTakeWheel()) return nullptr;
    for (const auto& c : n.components())
        if (auto* w = dynamic_cast<WheelComponent*>(c.get()); w && w->TakesWheel()) return w;
    return nullptr;
}
}  // namespace

void Engine::RefreshHitList() const {
    // Unchanged shape and top-level order: the list stands. The tops' order
    // is asked of their sortOrder alone, which may change at any time; the
    // rest of the draw list follows from the shape.
    if (hitShape_ == shapeVersion_) {
        bool same = true;
        for (const HitTop& t : hitTops_) same &= t.node->sortOrder == t.order;
        if (same) return;
    }
    FillDrawList(hitList_);
    const bool sameTops = hitShape_ == shapeVersion_ && hitList_.size() == hitTops_.size() &&
                          std::equal(hitList_.begin(), hitList_.end(), hitTops_.begin(),
                                     [](const Node* n, const HitTop& t) { return n == t.node; });
    hitTops_.clear();
    for (Node* top : hitList_) hitTops_.push_back({top, top->sortOrder});
    if (sameTops) return;
    hitShape_ = shapeVersion_;
    hitPrev_.swap(hitEntries_);
    hitEntries_.clear();
    const std::vector<HitEntry>& prev = hitPrev_;
    // Pre-order is draw order; a subtree with nothing that takes a touch or
    // may take the wheel cannot be hit and is left out. Where the shape did
    // not change since the last list (no mark on the node), that list's
    // entries for the subtree stand, and a subtree it left out is left out
    // again: the walk goes down the marked ways and looks only at the
    // children along them.
    auto listed = [](const Node& n) { return TakesTouch(n) || n.MayTakeWheel(); };
    // n's subtree under the entry `parent`; [k, kEnd) are the last list's
    // entries for n and the siblings after it, in their order then.
    auto flatten = [this, &listed, &prev](auto& self, Node& n, int parent, int& k, int kEnd) -> bool {
        int was = -1;
        if (k < kEnd && prev[static_cast<std::size_t>(k)].node == &n) {
            was = k;
            k = prev[static_cast<std::size_t>(k)].end;
        } else if (!n.hitStale_ && n.hitNone_) {
            return false;  // unchanged, and nothing in it was found to take anything
        }
        const int at = static_cast<int>(hitEntries_.size());
        if (!n.hitStale_ && was >= 0) {
            const int shift = at - was;
            const auto from = prev.begin() + was, to = prev.begin() + prev[static_cast<std::size_t>(was)].end;
            for (auto e = from; e != to; ++e) hitEntries_.push_back({e->node, e->parent + shift, e->end + shift});
            hitEntries_[static_cast<std::size_t>(at)].parent = parent;
            return true;
        }
        hitEntries_.push_back({&n, parent, 0});
        bool any = listed(n);
        int childAt = was + 1;
        const int childEnd = was >= 0 ? prev[static_cast<std::size_t>(was)].end : 0;
        for (const auto& c : n.children()) any = self(self, *c, at, childAt, childEnd) || any;
        n.hitStale_ = false;
        n.hitNone_ = !any;
        if (!any) {
            hitEntries_.resize(static_cast<std::size_t>(at));
            return false;
        }
        hitEntries_[static_cast<std::size_t>(at)].end = static_cast<int>(hitEntries_.size());
        return true;
    };
    int k = 0;
    for (Node* top : hitList_) flatten(flatten, *top, -1, k, static_cast<int>(prev.size()));
}

template <class Target> Node* Engine::TopmostListed(Vec2 pos, const Target& target) const {
    RefreshHitList();
    hitWorld_.resize(hitEntries_.size());
    // Held in locals: the stores into the world transforms would otherwise
    // make the compiler read the vectors' bounds again at every entry.
    const HitEntry* const entries = hitEntries_.data();
    const std::size_t count = hitEntries_.size();
    Transform* const worlds = hitWorld_.data();
    // The last node in draw order for which target holds at pos is the topmost.
    Node* hit = nullptr;
    Vec2 p = pos;
    for (std::size_t i = 0; i < count;) {
        const HitEntry& e = entries[i];
        Node& n = *e.node;
        if (!n.ActiveSelf() || n.IsDestroyed()) {
            i = static_cast<std::size_t>(e.end);
            continue;
        }
        Transform parentWorld;
        if (e.parent < 0) [[unlikely]] {
            p = n.worldSpace ? camera_.ScreenToWorld(pos) : pos;
            if (const Node* up = n.parent()) parentWorld = up->WorldTransform();
        } else {
            parentWorld = worlds[e.parent];
        }
        const Transform world = n.TransformUnder(parentWorld);
        worlds[i] = world;
        if (n.clipChildren && !n.RectHolds(world, p)) {
            i = static_cast<std::size_t>(e.end);  // nothing of it is drawn there
            continue;
        }
        if (target(n) && n.RectHolds(world, p)) hit = &n;
        ++i;
    }
    return hit;
}

Node* Engine::HitTest(Vec2 pos) const {
    return TopmostListed(pos, [](const Node& n) { return TakesTouch(n); });
}

WheelComponent* Engine::WheelTarget(Vec2 pos) const {
    // The topmost thing under the pointer that takes a touch or the wheel; a
    // button in a list passes the wheel on to the list around it, a dialog's
    // background over the list keeps it.
    Node* n = TopmostListed(pos, [](const Node& m) { return TakesTouch(m) || WheelTaker(m); });
    for (; n; n = n->parent())
        if (WheelComponent* c = WheelTaker(*n)) return c;
    return nullptr;
}

Node* Engine::Find(const std::string& path) const {
    Node* found = nullptr;
    scenes_->ForEachRoot([&](Node& root) {
        if (!found) found = root.Find(path);
    });
    return found;
}

bool Engine::Press(const std::string& path) {
    Node* n = Find(path);
    return n && Press(*n);
}

bool Engine::Press(Node& n) {
    if (!n.ActiveInHierarchy()) return false;
    const Vec2 c = n.WorldRect().Center();
    if (HitTest(c) != &n) return false;
    PushTouch(TouchPhase::Down, c);
    PushTouch(TouchPhase::Up, c);
    return true;
}

Node* Engine::Instantiate(const std::string& templatePath, Node& parent) {
    const Json* t = s_.resources.Template(templatePath);
    if (!t) return nullptr;
    return &BuildLayout(*t, parent, s_.resources);
}

inline void Engine::ProcessInput() {
    touch_.began = touch_.ended = false;
    if (touchQueue_.empty() && wheelQueue_.empty() && textQueue_.empty() && keyQueue_.empty()) [[likely]] {
        // Most frames bring no input: only what the steps below do without any.
        if (focusedInput_ && (!focusedInput_->ActiveInHierarchy() || focusedInput_->IsDestroyed())) EndEditing();
        keys_.clear();
        return;
    }
    ProcessQueuedInput();
}

void Engine::ProcessQueuedInput() {
    // Where the last down was hit when nothing has run since: an up at the
    // same point then hits the same node (a tap is a down and an up at once).
    std::optional<Vec2> untouchedDown;
    for (const auto& e : touchQueue_) {
        touch_.position = e.pos;
        const std::optional<Vec2> downAt = std::exchange(untouchedDown, std::nullopt);
        switch (e.phase) {
            case TouchPhase::Down: {
                touch_.down = touch_.began = true;
                pressTarget_ = HitTest(e.pos);
                touch_.overInterface = pressTarget_ != nullptr;
                if (focusedInput_ && focusedInput_ != pressTarget_) {
                    EndEditing();
                } else {
                    untouchedDown = e.pos;
                }
                break;
            }
            case TouchPhase::Move: break;
            case TouchPhase::Up: {
                touch_.down = false;
                touch_.ended = true;
                Node* target = std::exchange(pressTarget_, nullptr);
                const bool sameHit = downAt && *downAt == e.pos;
                // A press counts when the finger lifts on the node it went down on.
                if (target && (sameHit || HitTest(e.pos) == target) && target->ActiveInHierarchy()) {
                    if (target->input) {
                        FocusInput(target);
                    } else if (target->button && target->button->pressable && target->button->onPress) {
                        auto fn = target->button->onPress;  // the handler may destroy its own button
                        fn();
                    }
                }
                break;
            }
        }
    }
    touchQueue_.clear();
    // Each turn finds its taker when it is applied: an earlier one may have
    // scrolled something else under the pointer.
    auto wheels = std::move(wheelQueue_);
    wheelQueue_.clear();
    for (const auto& w : wheels)
        if (WheelComponent* c = WheelTarget(w.pos)) c->OnWheel(w.notches);
    // A hidden input takes no typing (its dialog closed under it).
    if (focusedInput_ && (!focusedInput_->ActiveInHierarchy() || focusedInput_->IsDestroyed())) EndEditing();
    // Events after the one that ended editing find no focused input: dropped.
    auto texts = std::move(textQueue_);
    textQueue_.clear();
    for (auto& e : texts) {
        if (!focusedInput_ || !focusedInput_->input) break;
        if (e.kind == TextInputEvent::Kind::Paste) e.text = s_.device.GetClipboardText();
        if (ApplyTextInput(*focusedInput_->input, e)) EndEditing();
    }
    keys_.swap(keyQueue_);  // last frame's keys are dropped, the buffers kept
    keyQueue_.clear();
}

void Engine::UpdateComponents(float dt) {
    // Components added during the loop first update next frame: their
    // numbers are the highest, so they sit behind updateEnd_. One that
    // becomes active ahead of the loop updates in this frame, as it would in
    // a walk over all of them. Those that updated and have a physics step are
    // remembered for the steps, so activity is tested once.
    active_.clear();
    inUpdate_ = true;
    updateLimit_ = nextSeq_;
    updateEnd_ = updating_.size();
    // The loop's slot and its end stay in registers: only a component
    // listed during the loop moves the slots (List raises slotsMoved_), and
    // then they are read again from the members List keeps up to date.
    slotsMoved_ = false;
    const UpdateSlot* at = updating_.data();
    const UpdateSlot* end = at + updateEnd_;
    auto reload = [&] {
        slotsMoved_ = false;
        at = updateAt_;
        end = updating_.data() + updateEnd_;
    };
    for (; at < end; ++at) {
        Component* c = at->c;
        updateAt_ = at;
        if (!c->ready_) [[unlikely]] {
            if (at->off) continue;  // hidden, destroyed or gone since the frame began
            if (c->started_) {
                // Nothing to update, ever: it leaves the list for good, or
                // stays for its physics steps alone.
                if (c->noFixedUpdate_) Unlist(*c, false);
                else active_.push_back(c);
                continue;
            }
            c->started_ = true;
            c->ready_ = !c->noUpdate_;
            c->Start();
            if (slotsMoved_) reload();
            if (at->gone) continue;  // freed by its own start
        }
        c->Update(dt);
        if (!c->noFixedUpdate_) active_.push_back(c);
        if (slotsMoved_) [[unlikely]] reload();
    }
    inUpdate_ = false;
}

void Engine::FixedSteps(float dt) {
    fixedAccumulator_ += dt;
    // At most a few steps per frame, so a long stall never snowballs.
    int steps = 0;
    while (fixedAccumulator_ >= clock_.fixedDeltaTime && steps < 5) {
        fixedAccumulator_ -= clock_.fixedDeltaTime;
        ++steps;
        s_.physics.Step(clock_.fixedDeltaTime);
        // A component destroyed or hidden during this frame is still allocated
        // (the sweep comes later); it just sits this step out.
        for (Component* c : active_)
            if (!c->noFixedUpdate_ && !c->dead_ && !c->node().IsDestroyed() && c->node().ActiveSelf())
                c->FixedUpdate(clock_.fixedDeltaTime);
    }
    if (steps == 5) fixedAccumulator_ = 0;
}

void Engine::Frame(float dt, double realNow) {
    clock_.deltaTime = dt;
    clock_.time += dt;
    clock_.realtimeSinceStartup = realNow;
    ++clock_.frameCount;

    ProcessInput();
    UpdateComponents(dt);
    FixedSteps(dt);
    routines_.Tick();
    tweens_.Tick(dt);
    s_.http.Poll();
    s_.audio.Update(dt);

    scenes_->ForEachRoot([](Node& root) { root.SweepDestroyed(); });
    if (componentsDirty_) {
        std::erase(components_, nullptr);
        componentsDirty_ = false;
    }
    if (updatingDirty_) {
        std::erase_if(updating_, [](const UpdateSlot& s) { return s.off; });
        updatingDirty_ = false;
    }
    scenes_->ApplyPending();
    if (frameEnd_) frameEnd_(std::exchange(sceneLoaded_, false));
}

void Engine::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    const auto snapshot = components_;
    for (Component* c : snapshot)
        if (c && !c->dead_) c->OnApplicationPause(paused);
    if (paused && frameEnd_) frameEnd_(true);
}

void Engine::Quit() {
    const auto snapshot = components_;
    for (Component* c : snapshot)
        if (c && !c->dead_) c->OnApplicationQuit();
    if (frameEnd_) frameEnd_(true);
}

}  // namespace qv
