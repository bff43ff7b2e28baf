#pragma once
// Small helpers of the menus and dialogs: reaching the battle root, localized
// layout texts and number formats, on top of the battle's kit (the record,
// null-safe widget writes, binding by path and by table: battle/BattleUtil.h),
// which is taken over here under ui:: as it is.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "battle/BattleUtil.h"
#include "model/DamageSet.h"
#include "model/Localize.h"
#include "model/SaveData.h"
#include "platform/Node.h"
#include "platform/Routine.h"

namespace qv {

class Characters;
class CommonCanvas;
class Engine;
class FriendImage;
class IResources;
struct MasterTables;

namespace ui {

// The menu sizes of the rules (tabs 75 x 30, slots 79 x 50, rows 85 high) are
// on a grid half as fine as the 900-wide screen: one of its units is two pixels.
inline constexpr float kUnit = 2.0f;

using battle::A;
using battle::At;
using battle::Bind;
using battle::BindFields;
using battle::ButtonField;
using battle::kOptional;
using battle::LayoutBinding;
using battle::NodeField;
using battle::Item;
using battle::Need;
using battle::PlayBGM;
using battle::PlayLongSE;
using battle::PlaySE;
using battle::Pressable;
using battle::Record;
using battle::SetColor;
using battle::SetPressable;
using battle::SetSprite;
using battle::SetText;
using battle::Show;
using battle::Shown;
using battle::StopBGM;
using battle::TextOf;

// The battle root, or nullptr before it exists.
CommonCanvas* Canvas();
// The tables of the battle root; empty tables before it exists.
const MasterTables& Tables();
// The battle root's growth state, or nullptr before it exists.
Characters* Chars();
// Friend num's figure on the battle field (it shows a new frame at once), or nullptr.
FriendImage* BattleFigure(int num);
// Where popups of the battle interface go (the root's dialog layer, else the root's node).
Node* PopupParent();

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

// "Lv." + n and friends: small formats that every menu writes.
std::string Lv(long long n);
// A 32-bit float in general format: at most 7 significant digits, no trailing zeros.
std::string General(float v);
// A value rounded to two decimals, without trailing zeros ("5.3", "12",
// "0.25"). For values that grow by repeated float additions, whose general
// format shows the sum's binary error (5.300001 for 5.3).
std::string Rounded(float v);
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
// An area boss's picture by its BossNumber (the boss dialogs and cards).
std::string AreaBossSprite(int bossNumber);

// The text of the current language.
inline const std::string& L(const LocalizedText& t) { return Localize::Pick(t); }

}  // namespace ui
}  // namespace qv
