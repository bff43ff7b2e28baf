#pragma once
// The kit of the battle's and the menus' components (ui/UiKit.h takes it
// over): the record, per-item entries, ability totals, sounds, and null-safe
// node writes with binding by path. Every node helper accepts a missing node
// and then does nothing, so a layout without some element degrades instead
// of crashing.
#include <functional>
#include <string>
#include <string_view>

#include "model/Ability.h"
#include "model/SaveData.h"
#include "platform/Node.h"
#include "services/SoundManager.h"

namespace qv::battle {

inline SaveData& Record() { return SaveData::Instance(); }

// Entry i of a per-item list. The first-run set-up fills every entry; a record
// damaged outside the game may still hold an empty one, which then starts
// fresh instead of being read through.
template <class R> R& Item(ItemList<R>& list, int i) {
    const auto n = static_cast<size_t>(i < 0 ? 0 : i);
    if (n >= list.size()) list.resize(n + 1);
    if (!list[n]) list[n].emplace();
    return *list[n];
}

// Entry i of a plain int list, growing it when a table has more rows than the
// record has entries.
inline int& At(std::vector<int>& list, int i) {
    const auto n = static_cast<size_t>(i < 0 ? 0 : i);
    if (n >= list.size()) list.resize(n + 1, 0);
    return list[n];
}

// Ability total n.
inline float A(int n) {
    return n >= 0 && n < Ability::kCount ? Ability::totalAbilityList[static_cast<size_t>(n)] : 0.0f;
}

inline void PlaySE(int i) {
    if (auto* s = SoundManager::Instance()) s->PlaySE(i);
}
inline void PlayLongSE(int i) {
    if (auto* s = SoundManager::Instance()) s->PlayLongSE(i);
}
inline void PlayOtherSE(int i) {
    if (auto* s = SoundManager::Instance()) s->PlayOtherSE(i);
}
inline void PlayBGM(int i) {
    if (auto* s = SoundManager::Instance()) s->PlayBGM(i);
}
inline void StopBGM() {
    if (auto* s = SoundManager::Instance()) s->StopBGM();
}

inline void Show(Node* n, bool on) {
    if (n) n->SetActive(on);
}
inline bool Shown(const Node* n) { return n && n->active; }
// Texts and sprites are written only when they change: the menus refresh
// after every defeat, and most of what they show stays the same.
inline void SetText(Node* n, std::string_view s) {
    if (n && n->text && n->text->content != s) n->text->content.assign(s.data(), s.size());
}
inline const std::string& TextOf(const Node* n) {
    static const std::string empty;
    return n && n->text ? n->text->content : empty;
}
inline void SetSprite(Node* n, std::string_view path) {
    if (n && n->image && n->image->sprite != path) n->image->sprite.assign(path.data(), path.size());
}
inline void SetColor(Node* n, Color c) {
    if (n && n->image) n->image->color = c;
}
inline void SetPressable(Node* n, bool on) {
    if (n && n->button) n->button->pressable = on;
}
inline bool Pressable(const Node* n) { return n && n->button && n->button->pressable; }

// The node at path under root, logged when missing: a component binds to its
// layout by path, as a scene file binds references.
Node* Need(Node& root, std::string_view path);
// Binds the press of the button at path under root; logs a missing node or
// one that is no button.
void Bind(Node& root, std::string_view path, std::function<void()> fn);

}  // namespace qv::battle
