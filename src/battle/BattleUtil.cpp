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

}  // namespace qv::battle
