#include "platform/PathCache.h"

#include "platform/Engine.h"

namespace qv {

bool PathCache::Spells(const Node& n, const std::vector<std::string_view>& steps) {
    const Node* cur = &n;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (!cur || cur->name != *it) return false;
        cur = cur->parent();
    }
    return cur && !cur->parent();  // the path starts at a root
}

Node* PathCache::Find(Engine& engine, const std::string& path) {
    if (&engine != engine_ || engine.ShapeVersion() != version_) {
        nodes_.clear();
        engine_ = &engine;
        version_ = engine.ShapeVersion();
    }
    if (auto it = nodes_.find(path); it != nodes_.end()) {
        if (Spells(*it->second.node, it->second.steps)) return it->second.node;
        nodes_.erase(it);
    }
    Node* n = engine.Find(path);
    if (!n) return nullptr;
    const auto it = nodes_.emplace(path, Entry{n, {}}).first;
    // The steps view the key, which stays put while the entry lives.
    std::string_view rest = it->first;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        it->second.steps.push_back(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return n;
}

}  // namespace qv
