#pragma once
// Node lookups by path that remember their answers, for callers that look the
// same paths up many times a frame (the scripted players). A remembered node
// is given again while the tree's shape is unchanged (Engine::ShapeVersion)
// and its names up to its root still spell the path; anything else looks the
// path up afresh. A path that names no node is looked up each time.
//
// What it may miss: a node that was not remembered being renamed to a name
// on the path, ahead of the remembered one among its siblings.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class Engine;
class Node;

// One path, remembered in place: PathCache's answers for a path known when
// the caller is made, without hashing the path at each ask. Find changes only
// what this object remembers.
class CachedPath {
public:
    explicit CachedPath(std::string path);
    // What engine.Find(path) answers, from memory when it may.
    Node* Find(Engine& engine);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> steps_;  // the names from the node up to its root
    const Engine* engine_ = nullptr;
    std::uint64_t version_ = 0;
    Node* node_ = nullptr;
};

class PathCache {
public:
    // What engine.Find(path) answers, from memory when it may.
    Node* Find(Engine& engine, const std::string& path);

private:
    const Engine* engine_ = nullptr;
    std::uint64_t version_ = 0;
    std::unordered_map<std::string, CachedPath> nodes_;
};

}  // namespace qv
