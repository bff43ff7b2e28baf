#pragma once
// The kit of the battle's and the menus' components (ui/UiKit.h takes it
// over): the record, per-item entries, ability totals, sounds, and null-safe
// node writes with binding by path. Every node helper accepts a missing node
// and then does nothing, so a layout without some element degrades instead
// of crashing.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/Ability.h"
#include "model/SaveData.h"
#include "platform/Node.h"
#include "services/SoundManager.h"

namespace qv::battle {

inline SaveData& Record() { return SaveData::Instance(); }

// Entry i of a per-item list. The first-run set-up fills every entry; a record
// damaged outside the game may still hold an empty one, which then starts
// fresh instead of being read through.
template <class R> [[gnu::noinline]] R& FillItem(ItemList<R>& list, size_t n) {
    if (n >= list.size()) list.resize(n + 1);
    if (!list[n]) list[n].emplace();
    return *list[n];
}
// Inline: the friends' timers ask for every entry every frame.
template <class R> R& Item(ItemList<R>& list, int i) {
    const auto n = static_cast<size_t>(i < 0 ? 0 : i);
    if (n < list.size() && list[n]) [[likely]] return *list[n];
    return FillItem(list, n);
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
inline bool Shown(const Node* n) { return n && n->ActiveSelf(); }
// Texts and sprites are written only when they change: the menus refresh
// after every defeat, and most of what they show stays the same.
inline void SetText(Node* n, std::string_view s) {
    if (n && n->text && n->text->content != s) n->text->content.assign(s.data(), s.size());
}
// v with two decimals, the very text "{:.2f}" makes ("9.98", "-0.00"),
// written into buf, which it views.
std::string_view TwoDecimals(float v, std::span<char, 48> buf);
// Seconds with two decimals: the boss clocks write one every frame, so no
// string is made for it.
inline void SetSeconds(Node* n, float seconds) {
    char buf[48];
    SetText(n, TwoDecimals(seconds, buf));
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

// ---- binding tables ----
// A component's references into its layout are written as a table, one line
// a node ({ "LevelText", &FriendContent::levelText }), the way the master
// tables list their columns, and bound by one call. What the layout misses is
// collected and logged as one line, "layout Menu1 misses: a, b (no button)",
// so a layout short of several nodes is mended in one round and the tests
// that load every layout fail on that line.

// A node of component C's layout: its path under the component's root (empty:
// the root itself) and the member it fills. An optional node is one that some
// layouts leave out; its absence is not reported.
template <class C> struct NodeField {
    std::string_view path;
    Node* C::*member;
    bool optional = false;
};
inline constexpr bool kOptional = true;

// A button of component C's layout and the member function its press calls.
template <class C> struct ButtonField {
    std::string_view path;
    void (C::*press)();
};

// One binding of a component to its layout. The destructor reports what was
// missed unless Report ran; members whose node is missing stay nullptr.
class LayoutBinding {
public:
    LayoutBinding(Node& root, std::string_view what) : root_(root), what_(what) {}
    ~LayoutBinding() { Report(); }
    LayoutBinding(const LayoutBinding&) = delete;
    LayoutBinding& operator=(const LayoutBinding&) = delete;

    Node& root() const { return root_; }
    // The node at path; a missing one is noted.
    Node* Need(std::string_view path);
    // A press handler on the button at path; a missing node or one that is no
    // button is noted and nothing is bound.
    void Button(std::string_view path, std::function<void()> press);

    template <class C> void Fields(C& c, std::span<const NodeField<std::type_identity_t<C>>> table) {
        for (const auto& f : table) c.*f.member = f.optional ? root_.Find(f.path) : Need(f.path);
    }
    template <class C> void Buttons(C& c, std::span<const ButtonField<std::type_identity_t<C>>> table) {
        for (const auto& b : table) Button(b.path, [&c, press = b.press] { (c.*press)(); });
    }

    // Logs the line of what is missing, once; true when nothing is.
    bool Report();
    const std::vector<std::string>& misses() const { return misses_; }

private:
    Node& root_;
    std::string what_;
    std::vector<std::string> misses_;
    bool reported_ = false;
};

// Binds c's node table (and button table) under root in one call; false, after
// the one log line, when the layout misses any of it.
template <class C>
bool BindFields(Node& root, C& c, std::span<const NodeField<std::type_identity_t<C>>> fields, std::string_view what) {
    LayoutBinding b(root, what);
    b.Fields(c, fields);
    return b.Report();
}
template <class C>
bool BindFields(Node& root, C& c, std::span<const NodeField<std::type_identity_t<C>>> fields,
                std::span<const ButtonField<std::type_identity_t<C>>> buttons, std::string_view what) {
    LayoutBinding b(root, what);
    b.Fields(c, fields);
    b.Buttons(c, buttons);
    return b.Report();
}

}  // namespace qv::battle
