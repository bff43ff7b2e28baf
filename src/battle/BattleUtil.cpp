#include "battle/BattleUtil.h"

#include "platform/Log.h"

namespace qv::battle {

Node* Need(Node& root, std::string_view path) {
    Node* n = root.Find(path);
    if (!n) Log::Warn("layout {} has no {}", root.name, path);
    return n;
}

void Bind(Node& root, std::string_view path, std::function<void()> fn) {
    Node* n = Need(root, path);
    if (n && n->button) n->button->onPress = std::move(fn);
    else if (n) Log::Warn("layout {}: {} is no button", root.name, path);
}

Node* LayoutBinding::Need(std::string_view path) {
    Node* n = root_.Find(path);
    if (!n) misses_.emplace_back(path.empty() ? std::string_view("(root)") : path);
    return n;
}

void LayoutBinding::Button(std::string_view path, std::function<void()> press) {
    Node* n = Need(path);
    if (n && n->button) n->button->onPress = std::move(press);
    else if (n) misses_.push_back(std::string(path.empty() ? std::string_view("(root)") : path) + " (no button)");
}

bool LayoutBinding::Report() {
    if (!reported_ && !misses_.empty()) {
        std::string list;
        for (const std::string& m : misses_) {
            if (!list.empty()) list += ", ";
            list += m;
        }
        Log::Warn("layout {} misses: {}", what_, list);
    }
    reported_ = true;
    return misses_.empty();
}

}  // namespace qv::battle
