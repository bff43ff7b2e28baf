#pragma once
// Small helpers shared by the battle's source files (not part of its API).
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

inline void Show(Node* n, bool on) {
    if (n) n->SetActive(on);
}
inline bool Shown(const Node* n) { return n && n->active; }
inline void SetText(Node* n, std::string_view s) {
    if (n && n->text) n->text->content.assign(s.data(), s.size());
}
inline void SetPressable(Node* n, bool on) {
    if (n && n->button) n->button->pressable = on;
}
inline void SetSprite(Node* n, std::string_view path) {
    if (n && n->image) n->image->sprite.assign(path.data(), path.size());
}

}  // namespace qv::battle
