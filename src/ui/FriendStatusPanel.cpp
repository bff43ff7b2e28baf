/*
 * Shows one friend's profile and sells enhancement levels for crystals. FriendStatusPanelInit
 * stores the friend's number and draws what stays fixed, then CheckContent draws what depends on
 * the record. PressKyokaButton changes and saves the record, refreshes the footer and calls
 * CheckContent again, so the dialog keeps no copy of levels or crystals.
 */
#include "ui/FriendStatusPanel.h"

#include <fmt/format.h>

#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/FriendImage.h"
#include "battle/MainPanel.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "ui/FooterPanel.h"
#include "ui/Menu1.h"
#include "ui/MenuRules.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;
using DC = DamageCalcMaster;

static_assert(FriendStatusPanel::MAX_LEVEL == rules::kKyokaMaxLevel, "the dialog shows the top level the price rule stops at");
static_assert(FriendStatusPanel::MAX_LEVEL <= SaveBounds::kKyokaLevelMax, "a loaded record would lose enhancement levels");

namespace {
constexpr NodeField<FriendStatusPanel> kFields[] = {
    {"KyokaBG/HaveStoneText", &FriendStatusPanel::haveStoneText},
    {"FriendNameText", &FriendStatusPanel::friendNameText},
    {"StatusText", &FriendStatusPanel::statusText},
    {"KyokaAmountText", &FriendStatusPanel::kyokaAmountText},
    {"KyokaBG/FriendRateText", &FriendStatusPanel::friendRateText},
    {"KyokaBG/KyokaButton/NeedAmountText", &FriendStatusPanel::needAmountText},
    {"FriendImage", &FriendStatusPanel::friendImage},
    {"FriendImage/RareFrame", &FriendStatusPanel::rareFrame},
    {"Zokusei1", &FriendStatusPanel::zokuseiImage1},
    {"Zokusei2", &FriendStatusPanel::zokuseiImage2},
    {"KyokaBG/KyokaButton", &FriendStatusPanel::kyokaButton},
};
constexpr ButtonField<FriendStatusPanel> kButtons[] = {
    {"KyokaBG/KyokaButton", &FriendStatusPanel::PressKyokaButton},
    {"FriendImage", &FriendStatusPanel::PressChara},
};
}  // namespace

void FriendStatusPanel::FriendStatusPanelInit(int friendNum) {
    friendNumber = friendNum;
    const FriendMaster* row = Tables().friends.Find(friendNum);
    // An unknown friend leaves the dialog unopened, though friendNumber has already changed.
    if (!row) return;
    SetText(friendNameText, L(row->NameList));
    // The pictures are numbered from 100: friend 3 uses FriendStatus/103.
    SetSprite(friendImage, fmt::format("FriendStatus/{}", friendNum + 100));
    const std::string z = ZokuseiSprite(row->ZokuseiNumber);
    SetSprite(zokuseiImage1, z);
    SetSprite(zokuseiImage2, z);
    CheckContent();
    DialogParent::Init();
}

// Safe to repeat: it reads the record afresh and changes no saved value. Without the friend's row
// or the battle characters the old texts stay.
void FriendStatusPanel::CheckContent() {
    const FriendMaster* row = Tables().friends.Find(friendNumber);
    Characters* ch = Chars();
    if (!row || !ch) return;
    SaveData& sd = Record();
    const FriendData& fd = Item(sd.friendDataList, friendNumber);
    const int k = fd.kyokaLevel;
    SetFriendRareFrame(k, rareFrame);
    // If the friend has a figure in battle, it is initialised again so that it follows the new
    // level too.
    if (FriendImage* fi = BattleFigure(friendNumber)) fi->Init(friendNumber);
    SetText(statusText, fmt::format("{}\n{}\n{}s", Lv(fd.friendLevel), DC::CalcTani(ch->CalcFriendDamage(friendNumber)).View(),
                                    General(row->Speed)));
    // Each enhancement level adds 100 to the shown rate: level 7 reads "x 700 %".
    SetText(friendRateText, fmt::format("x {} %", k * 100));
    SetText(needAmountText, fmt::format("x {}", rules::KyokaPrice(k)));
    SetText(haveStoneText, fmt::format("{}", sd.crystal));
    if (k >= MAX_LEVEL) {
        SetText(kyokaAmountText, "+MAX");
        // The price text is a child of this button in the layout, so it disappears with it at the
        // top level.
        Show(kyokaButton, false);
    } else {
        // Level 0 shows an empty text rather than "+0".
        SetText(kyokaAmountText, k == 0 ? std::string() : fmt::format("+{}", k));
        Show(kyokaButton, true);
        SetButtonEnabled(kyokaButton, rules::CanKyoka(k, sd.crystal));
    }
}

void FriendStatusPanel::PressKyokaButton() {
    SaveData& sd = Record();
    FriendData& fd = Item(sd.friendDataList, friendNumber);
    const int k = fd.kyokaLevel;
    // The same rule that enables the button is asked again, so a press that comes when the
    // crystals no longer suffice or the level is at its top changes nothing.
    if (!rules::CanKyoka(k, sd.crystal)) return;
    PlaySE(7);
    // The price is that of the level before the raise, hence k. Crystals and level both change
    // before Save, so one save holds the whole purchase.
    sd.crystal -= rules::KyokaPrice(k);
    fd.kyokaLevel += 1;
    sd.Save();
    // Koushin brings the menus and the crystal counter up to date; CheckContent then redraws this
    // dialog with the next price.
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
    CheckContent();
}

void FriendStatusPanel::PressChara() {
    PlaySE(12);
    if (friendImage) engine().tweens().ShakeScale(*friendImage, {0.1f, 0.1f}, 0.4f);
}

FriendStatusPanel& BindFriendStatusPanel(Node& n) {
    auto& p = n.AddComponent<FriendStatusPanel>();
    BindFields(n, p, kFields, kButtons, "FriendStatusPanel");
    return p;
}

}  // namespace qv
