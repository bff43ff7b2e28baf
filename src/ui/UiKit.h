#pragma once
// Small helpers of the menus and dialogs: reaching the battle root and the
// record, null-safe widget writes, button binding by path, localized layout
// texts and number formats. Every helper accepts a missing node and then does
// nothing, so a layout without some element degrades instead of crashing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/DamageSet.h"
#include "model/Localize.h"
#include "model/SaveData.h"
#include "platform/Node.h"
#include "platform/Routine.h"

namespace qv {

class CommonCanvas;
class Engine;
class IResources;
struct MasterTables;

namespace ui {

// The menu sizes of the rules (tabs 75 x 30, slots 79 x 50, rows 85 high) are
// on a grid half as fine as the 900-wide screen: one of its units is two pixels.
inline constexpr float kUnit = 2.0f;

inline SaveData& Record() { return SaveData::Instance(); }
// The battle root, or nullptr before it exists.
CommonCanvas* Canvas();
// The tables of the battle root; empty tables before it exists.
const MasterTables& Tables();
// Where popups of the battle interface go (the root's dialog layer, else the root's node).
Node* PopupParent();

// Entry i of a per-item list, made fresh when a damaged record lacks it.
template <class R> R& Item(ItemList<R>& list, int i) {
    const auto n = static_cast<size_t>(i < 0 ? 0 : i);
    if (n >= list.size()) list.resize(n + 1);
    if (!list[n]) list[n].emplace();
    return *list[n];
}
inline int& At(std::vector<int>& list, int i) {
    const auto n = static_cast<size_t>(i < 0 ? 0 : i);
    if (n >= list.size()) list.resize(n + 1, 0);
    return list[n];
}
// Ability total n (0 outside the table).
float A(int n);

void PlaySE(int i);
void PlayLongSE(int i);
void PlayBGM(int i);
void StopBGM();

inline void Show(Node* n, bool on) {
    if (n) n->active = on;
}
inline bool Shown(const Node* n) { return n && n->active; }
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
// A big number on a text node, formatted again only when it changed (the menus
// refresh after every defeat; most of their numbers stay the same).
struct ShownNumber {
    DamageSet last{-1.0f, -1.0f};
    // Writes before + CalcTani(d) + after unless d is what was written last.
    void Set(Node* n, const DamageSet& d, std::string_view before = {}, std::string_view after = {});
    void Forget() { last = DamageSet{-1.0f, -1.0f}; }
};
// The same for a whole number written as before + n + after.
struct ShownInt {
    long long last = -1;
    bool valid = false;
    void Set(Node* n, long long v, std::string_view before = {}, std::string_view after = {});
};

// SetPressable plus the disabled look: a framed button swaps to
// "UI/button_disabled" while it cannot be pressed and gets its own sprite back
// (kept in the node's tag, which interface nodes do not otherwise use) after.
void SetButtonEnabled(Node* n, bool on);

// The child at path under root, logged when missing.
Node* Need(Node& root, std::string_view path);
// Binds the press of the button at path under root; logs a missing button.
void Bind(Node& root, std::string_view path, std::function<void()> fn);

// "Lv." + n and friends: small formats that every menu writes.
std::string Lv(long long n);
// A 32-bit float in general format: at most 7 significant digits, no trailing zeros.
std::string General(float v);
// Seconds left as "MM:SS" (whole seconds, truncated).
std::string MinSec(float seconds);
// One decimal and "s" ("12.3s").
std::string Seconds1(float seconds);

// A background that refuses presses for `seconds`, then takes them: the
// routine every popup and dialog starts when it opens.
Routine PressableAfter(Node* button, double seconds);

// The popup's placement of the interface: scale 1 at the interface's
// position, its rectangle 6 units larger than the screen on each axis.
void PlacePopup(Node& popup);

// A bonus line: the ability's name, then value + its TextAmount in general
// format, then (withUnit) its unit; no separators.
std::string AbilityLine(int abilityNumber, float value, bool withUnit = true);
// Sprites of the battle root's lists, with the resource path as fallback.
std::string SoubiSprite(int n);
std::string HihouSprite(int n);
std::string FriendSprite(int n);
std::string RareFrameSprite(int rank);
std::string ZokuseiSprite(int attribute);

// The text of the current language.
inline const std::string& L(const LocalizedText& t) { return Localize::Pick(t); }

}  // namespace ui
}  // namespace qv
