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
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

class Engine;
class Node;

class PathCache {
public:
    // What engine.Find(path) answers, from memory when it may.
    Node* Find(Engine& engine, const std::string& path);

private:
    struct Entry {
        Node* node;
        std::vector<std::string_view> steps;  // into the map's key, as Node::Find takes them
    };
    static bool Spells(const Node& n, const std::vector<std::string_view>& steps);

    const Engine* engine_ = nullptr;
    std::uint64_t version_ = 0;
    std::unordered_map<std::string, Entry> nodes_;
};

}  // namespace qv
