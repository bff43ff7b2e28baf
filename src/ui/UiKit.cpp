/*
 * Gives the menus and dialogs one way to reach the battle root, write widgets and format values.
 * The lookups start from the root's static pointer and yield null or empty tables while there is
 * no root, so the callers of the pointer lookups must test the result. Sprite names come from the
 * root's lists when they hold one, else from a path built out of the number.
 */
#include "ui/UiKit.h"

#include <fmt/format.h>

#include <cmath>

#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/MainPanel.h"
#include "battle/Popups.h"
#include "model/Masters.h"
#include "platform/Engine.h"

namespace qv::ui {

CommonCanvas* Canvas() { return CommonCanvas::s_CommonCanvas; }

Characters* Chars() {
    CommonCanvas* cc = Canvas();
    return cc ? cc->characters : nullptr;
}

FriendImage* BattleFigure(int num) {
    CommonCanvas* cc = Canvas();
    if (!cc || !cc->mainPanel) return nullptr;
    auto& list = cc->mainPanel->friendImageObjectList;
    return num >= 0 && num < static_cast<int>(list.size()) ? list[static_cast<size_t>(num)] : nullptr;
}

const MasterTables& Tables() {
    // A static, so the reference handed out stays valid after the call; lookups made before the
    // root exists simply find nothing.
    static const MasterTables empty;
    CommonCanvas* cc = Canvas();
    return cc ? cc->tables : empty;
}

Node* PopupParent() {
    CommonCanvas* cc = Canvas();
    if (!cc) return nullptr;
    return cc->dialogRoot ? cc->dialogRoot : &cc->node();
}

void SetButtonEnabled(Node* n, bool on) {
    if (!n || !n->button) return;
    n->button->pressable = on;
    if (!n->image) return;
    static const std::string kDisabled = "UI/button_disabled";
    std::string& sprite = n->image->sprite;
    if (on) {
        if (sprite == kDisabled) sprite = n->tag.empty() ? std::string("UI/button") : n->tag;
    } else if (sprite != kDisabled && sprite.starts_with("UI/button")) {
        // Reached only while the sprite is not yet the disabled one, so disabling twice cannot
        // overwrite the remembered sprite. Images outside "UI/button..." keep their look and only
        // lose the press.
        n->tag = sprite;
        sprite = kDisabled;
    }
}

void ShownNumber::Set(Node* n, const DamageSet& d, std::string_view before, std::string_view after) {
    // A missing text node returns before last is updated, so the number is still written once a
    // node is there. Only d is compared: a change of before or after alone is not shown until
    // Forget is called.
    if (!n || !n->text || d == last) return;
    last = d;
    const TaniText t = DamageCalcMaster::CalcTani(d);
    std::string& s = n->text->content;
    s.assign(before);
    s.append(t.View());
    s.append(after);
}

void ShownInt::Set(Node* n, long long v, std::string_view before, std::string_view after) {
    // The valid flag lets a first value of -1, equal to the initial last, still be written.
    if (!n || !n->text || (valid && v == last)) return;
    last = v;
    valid = true;
    n->text->content = fmt::format("{}{}{}", before, v, after);
}

std::string Lv(long long n) { return fmt::format("Lv.{}", n); }

std::string General(float v) {
    if (!std::isfinite(v)) return "0";
    // %g with 7 digits is the general format of a 32-bit float.
    return fmt::format("{:.7g}", v);
}

std::string Rounded(float v) {
    if (!std::isfinite(v)) return "0";
    // Two decimals guarantee a point, where the stripping of zeros stops: "100.00" becomes "100."
    // and then "100", not "1". A value of -0.001 goes through "-0.00" to "-0", hence the last
    // test.
    std::string s = fmt::format("{:.2f}", static_cast<double>(v));
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string MinSec(float seconds) {
    // Negative and NaN input both fail the comparison and count as 0. Minutes are not wrapped into
    // hours: 3599.9 gives "59:59" and 6000 gives "100:00".
    const int s = seconds > 0 ? static_cast<int>(seconds) : 0;
    return fmt::format("{:02}:{:02}", s / 60, s % 60);
}

std::string Seconds1(float seconds) { return fmt::format("{:.1f}s", seconds < 0 ? 0.0f : seconds); }

std::string AbilityLine(int abilityNumber, float value, bool withUnit) {
    const AbilityMaster* a = Tables().ability.Find(abilityNumber);
    if (!a) return General(value);
    const float shown = value + static_cast<float>(a->TextAmount);
    std::string s = L(a->NameList) + General(shown);
    if (withUnit) s += a->Tani;
    return s;
}

namespace {
std::string FromList(const std::vector<Sprite>* list, int n, std::string_view folder) {
    // A null list, a number outside it and an entry with an empty path all fall through to the
    // built path, such as "Soubi/7".
    if (list && n >= 0 && n < static_cast<int>(list->size()) && !(*list)[static_cast<size_t>(n)].path.empty())
        return (*list)[static_cast<size_t>(n)].path;
    return fmt::format("{}/{}", folder, n);
}
}  // namespace

std::string SoubiSprite(int n) {
    CommonCanvas* cc = Canvas();
    return FromList(cc ? &cc->soubiImageList : nullptr, n, "Soubi");
}
std::string HihouSprite(int n) {
    CommonCanvas* cc = Canvas();
    return FromList(cc ? &cc->hihouImageList : nullptr, n, "Hihou");
}
std::string FriendSprite(int n) {
    CommonCanvas* cc = Canvas();
    return FromList(cc ? &cc->friendImageList : nullptr, n, "Friend");
}
std::string RareFrameSprite(int rank) {
    CommonCanvas* cc = Canvas();
    return FromList(cc ? &cc->rareFrameImageList : nullptr, rank, "UI/rareframe");
}
std::string ZokuseiSprite(int attribute) {
    CommonCanvas* cc = Canvas();
    return FromList(cc ? &cc->zokuseiImageList : nullptr, attribute, "UI/zokusei");
}
std::string AreaBossSprite(int bossNumber) { return "AreaBoss/" + std::to_string(bossNumber); }

Routine PressableAfter(Node* button, double seconds) {
    SetPressable(button, false);
    co_await WaitSeconds{seconds};
    SetPressable(button, true);
}

void PlacePopup(Node& popup) {
    PlaceAtInterface(popup);
    constexpr float kOffset = 6.0f;
    // Moves the corner back by 3 on each axis, so the 6 extra units of size overhang the screen by
    // 3 on every side. It is relative to the position just set by PlaceAtInterface, which must
    // therefore run first.
    popup.pos = popup.pos - Vec2{kOffset / 2, kOffset / 2};
    popup.size = Vec2{kDesignWidth + kOffset, kDesignHeight + kOffset};
}

}  // namespace qv::ui
