#include "platform/PathCache.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/Engine.h"

namespace qv {

namespace {
// The first and the last sizeof(Word) bytes of x and y, which overlap for a
// length under twice the word's: together they cover all n >= sizeof(Word).
template <class Word> bool SameEnds(const char* x, const char* y, size_t n) {
    Word x0, y0, x1, y1;
    std::memcpy(&x0, x, sizeof(Word));
    std::memcpy(&y0, y, sizeof(Word));
    std::memcpy(&x1, x + n - sizeof(Word), sizeof(Word));
    std::memcpy(&y1, y + n - sizeof(Word), sizeof(Word));
    return x0 == y0 && x1 == y1;
}

// Whether two names are the same; those up to 16 bytes (nearly all) are
// compared in two overlapping words instead of a call.
bool SameName(const std::string& a, const std::string& b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n > 16) return std::memcmp(x, y, n) == 0;
    if (n >= 8) return SameEnds<std::uint64_t>(x, y, n);
    if (n >= 4) return SameEnds<std::uint32_t>(x, y, n);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}
}  // namespace

CachedPath::CachedPath(std::string path) : path_(std::move(path)) {
    // Split as Node::Find splits, then kept leaf first: the check below walks up.
    std::string_view rest = path_;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        steps_.emplace_back(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    std::reverse(steps_.begin(), steps_.end());
}

Node* CachedPath::Find(Engine& engine) {
    if (node_ && &engine == engine_ && engine.ShapeVersion() == version_) {
        // The shape stood still, so the node is alive; a rename on the way is
        // all that could have changed the answer.
        const Node* cur = node_;
        bool spells = true;
        for (const std::string& step : steps_) {
            if (!cur || !SameName(cur->name, step)) {
                spells = false;
                break;
            }
            cur = cur->parent();
        }
        if (spells && cur && !cur->parent()) return node_;  // the path starts at a root
    }
    engine_ = &engine;
    version_ = engine.ShapeVersion();
    node_ = engine.Find(path_);
    return node_;
}

Node* PathCache::Find(Engine& engine, const std::string& path) {
    if (&engine != engine_ || engine.ShapeVersion() != version_) {
        nodes_.clear();  // what a moved or freed node was remembered as goes too
        engine_ = &engine;
        version_ = engine.ShapeVersion();
    }
    auto it = nodes_.find(path);
    if (it == nodes_.end()) it = nodes_.emplace(path, CachedPath(path)).first;
    return it->second.Find(engine);
}

}  // namespace qv
