/*
 * Collects scene load requests and carries them out later in one pass. Both load calls go through
 * Queue, which puts an op and a frame count in pending_. ApplyPending takes out the entries that
 * are due and hands them to Apply, which tears down old scenes if asked, builds the new root,
 * marks the op done and emits the signals. scenes_ owns the scene roots and persistent_ the one
 * that outlives them.
 */
#include "platform/Scene.h"

#include <algorithm>
#include <utility>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Node>(&engine, "DontDestroyOnLoad")) {
    persistent_->size = {kDesignWidth, kDesignHeight};
}

SceneManager::~SceneManager() {
    // Scenes first, then what survived them, so late OnDestroy handlers still find the persistent objects.
    while (!scenes_.empty()) scenes_.pop_back();
    persistent_.reset();
}

void SceneManager::Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

std::shared_ptr<SceneLoad> SceneManager::Queue(const std::string& name, LoadMode mode, int frames) {
    auto op = std::make_shared<SceneLoad>();
    op->name = name;
    if (!Has(name)) {
        Log::Error("no scene named {}", name);
        return op;
    }
    pending_.push_back({op, mode, frames});
    return op;
}

std::shared_ptr<SceneLoad> SceneManager::LoadScene(const std::string& name, LoadMode mode) {
    return Queue(name, mode, 0);
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(const std::string& name, LoadMode mode) {
    return Queue(name, mode, 1);
}

bool SceneManager::IsLoaded(const std::string& name) const {
    return std::any_of(scenes_.begin(), scenes_.end(), [&](const Loaded& s) { return s.name == name; });
}

Node* SceneManager::SceneRoot(const std::string& name) const {
    for (const auto& s : scenes_)
        if (s.name == name) return s.root.get();
    return nullptr;
}

void SceneManager::DontDestroyOnLoad(Node& node) {
    // Only whole objects move: a node deeper down goes with its top-level ancestor.
    Node* top = &node;
    while (top->parent() && top->parent()->parent()) top = top->parent();
    if (top->parent() == persistent_.get()) return;
    // A node without a parent, such as a scene root, stays where it is.
    if (!top->parent()) return;
    top->SetParent(*persistent_);
}

std::vector<Node*> SceneManager::Roots() const {
    std::vector<Node*> roots;
    roots.reserve(scenes_.size() + 1);
    for (const auto& s : scenes_) roots.push_back(s.root.get());
    roots.push_back(persistent_.get());
    return roots;
}

void SceneManager::Apply(Pending& p) {
    const std::string name = p.op->name;
    if (p.mode == LoadMode::Single) {
        while (!scenes_.empty()) {
            // Copied because pop_back destroys the entry that holds the name. Handlers run once
            // the scene has left scenes_.
            std::string gone = scenes_.back().name;
            scenes_.pop_back();  // tears the scene's nodes down, OnDestroy first
            sceneUnloaded.Emit(gone);
        }
    }
    // Listed before the builder runs, so SceneRoot can already find it by name during the build.
    scenes_.push_back({name, std::make_unique<Node>(&engine_, name)});
    Node& root = *scenes_.back().root;
    root.size = {kDesignWidth, kDesignHeight};
    builders_[name](root);
    p.op->isDone = true;
    sceneLoaded.Emit(name);
    // An additive load becomes active only when no scene was: A then B, both additive, leave A
    // active. Handlers of sceneLoaded still see the previous active name.
    if (p.mode == LoadMode::Single || active_.empty()) {
        std::string from = std::exchange(active_, name);
        activeSceneChanged.Emit(from, name);
    }
}

void SceneManager::ApplyPending() {
    // A builder may queue another load; it waits for the next pass.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // A count of 0 is due on this pass; a count of 1 drops to 0 here and is due on the next.
        if (it->framesLeft-- <= 0) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) Apply(p);
}

}  // namespace qv
