/*
 * Keeps the node tree's links, liveness and deferred destruction in step with the engine. Parents
 * own their children; a change of links marks the way up for the hit list, while a change of
 * activity runs down through Relive, which tells the engine of each component affected. Destroy
 * only marks a subtree and stops its routines; SweepDestroyed later unlinks the marked nodes and
 * frees them, and the destructor runs any OnDestroy still due.
 */
#include "platform/Node.h"

#include <algorithm>

#include "platform/Engine.h"

namespace qv {

Component::~Component() = default;
void Component::Update(float /*dt*/) {
    // An override that calls this base would be marked as having no update of its own.
    noUpdate_ = true;
    ready_ = false;
}
void Component::FixedUpdate(float /*dt*/) { noFixedUpdate_ = true; }
void Component::Sleep() { engine().SetAsleep(*this, true); }
void Component::Wake() { engine().SetAsleep(*this, false); }


Node::Node(Engine* engine, std::string n) : name(std::move(n)), engine_(engine) { engine_->ShapeChanged(); }

Node::~Node() {
    // Components go before children, mirroring creation; each says goodbye once.
    for (auto& c : components_) {
        if (!c->dead_) {
            c->dead_ = true;
            c->OnDestroy();
        }
        engine_->UnregisterComponent(c.get());
    }
    components_.clear();
    children_.clear();
    engine_->NodeGone(this);
}

Node& Node::AddChild(std::string childName) {
    auto child = std::make_unique<Node>(engine_, std::move(childName));
    child->parent_ = this;
    child->live_ = live_;
    children_.push_back(std::move(child));
    // Called on the parent: the child is born stale, and the walk up stops at the first stale
    // node.
    HitChanged();
    return *children_.back();
}

void Node::SetParent(Node& newParent) {
    if (!parent_ || parent_ == &newParent) return;
    for (Node* p = &newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    auto& sibs = parent_->children_;
    auto it = std::find_if(sibs.begin(), sibs.end(), [this](const auto& c) { return c.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    sibs.erase(it);
    parent_->HitChanged();
    parent_ = &newParent;
    newParent.children_.push_back(std::move(self));
    newParent.HitChanged();
    engine_->ShapeChanged();
    // The sweep goes down only along doomedBelow_, so a node moved while it awaits removal must
    // mark its new ancestors.
    if (doomed_ || doomedBelow_)
        for (Node* p = parent_; p; p = p->parent_) p->doomedBelow_ = true;
    Relive(newParent.live_);
}

void Node::SetActive(bool on) {
    if (on == active_) return;
    active_ = on;
    Relive(!parent_ || parent_->live_);
}

void Node::Relive(bool parentLive) {
    const bool live = parentLive && active_ && !doomed_;
    // Nothing below can differ either: a descendant's liveness hangs on this one and on its own
    // flags, whose changes bring their own Relive.
    if (live == live_) return;
    live_ = live;
    for (auto& c : components_) engine_->ComponentLiveChanged(*c, live);
    for (auto& ch : children_) ch->Relive(live);
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& sibs = parent_->children_;
    for (size_t i = 0; i < sibs.size(); ++i)
        if (sibs[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sibs = parent_->children_;
    const int from = SiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(sibs.size()) - 1);
    if (index == from) return;  // no change of shape: node pointers and paths stay good
    auto self = std::move(sibs[from]);
    sibs.erase(sibs.begin() + from);
    // The index counts in the list without this node, so it needs no shift: in A B C D, moving A
    // to 2 gives B C A D.
    sibs.insert(sibs.begin() + index, std::move(self));
    parent_->HitChanged();
    engine_->ShapeChanged();
}

Node* Node::ChildByName(std::string_view childName) const {
    for (const auto& c : children_)
        if (c->name == childName) return c.get();
    return nullptr;
}

Node* Node::Find(std::string_view path) {
    Node* cur = this;
    while (cur && !path.empty()) {
        // At the last step slash is npos and substr takes the rest. An empty path gives this node;
        // among equal names the first child wins.
        const size_t slash = path.find('/');
        cur = cur->ChildByName(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return cur;
}

std::string Node::Path() const {
    std::vector<const Node*> chain;
    // The root is left out, so the result is a path for Find on the root.
    for (const Node* n = this; n && n->parent_; n = n->parent_) chain.push_back(n);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out.push_back('/');
        out += (*it)->name;
    }
    return out;
}

void Node::MarkSubtree() {
    doomed_ = true;
    for (auto& c : components_) engine_->routines().StopAll(c.get());
    for (auto& ch : children_) ch->MarkSubtree();
}

void Node::Destroy() {
    if (doomed_) return;
    MarkSubtree();
    for (Node* p = parent_; p; p = p->parent_) p->doomedBelow_ = true;
    Relive(false);
}

void Node::SweepDestroyed() {
    if (!doomedBelow_) return;
    // Cleared before the walk: an OnDestroy handler that destroys another node below sets it
    // again, and clearing it later would lose that mark.
    doomedBelow_ = false;
    // Moving the doomed children out first keeps the tree consistent while their
    // OnDestroy handlers run.
    std::vector<std::unique_ptr<Node>> gone;
    for (auto it = children_.begin(); it != children_.end();) {
        if ((*it)->doomed_) {
            gone.push_back(std::move(*it));
            it = children_.erase(it);
            HitChanged();
        } else {
            (*it)->SweepDestroyed();
            ++it;
        }
    }
    gone.clear();
}

Transform Node::WorldTransform() const {
    // From the root down, the same steps as a recursion, without one call
    // per ancestor (pools and the hit test ask for many rectangles a frame).
    constexpr int kChain = 32;
    const Node* chain[kChain];
    int depth = 0;
    const Node* n = this;
    for (; n && depth < kChain; n = n->parent_) chain[depth++] = n;
    // With 40 nodes from here to the root, the nearest 32 fill the chain and the recursion covers
    // the 8 above them.
    Transform t = n ? n->WorldTransform() : Transform{};  // a tree deeper than the chain
    while (depth > 0) t = chain[--depth]->TransformUnder(t);
    return t;
}

Rect Node::WorldRect() const { return RectOf(WorldTransform()); }

void Node::Attach(std::unique_ptr<Component> c) {
    // Set before RegisterComponent, since a component reaches the engine through its node.
    c->node_ = this;
    if (c->wheel_ && !wheelable_) {
        wheelable_ = true;
        HitChanged();
        engine_->ShapeChanged();  // the hit list may now have to hold this node
    }
    engine_->RegisterComponent(c.get());
    components_.push_back(std::move(c));
}

}  // namespace qv
