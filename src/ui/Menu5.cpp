// Menu 5: three instant items for crystals.
#include <fmt/format.h>

#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/Pools.h"
#include "battle/SkillMaster.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/FooterPanel.h"
#include "ui/Menu5.h"
#include "ui/SoubiGetPrefab.h"
#include "ui/MenuRules.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;
using DC = DamageCalcMaster;

namespace {
// The map whose drop chances the equipment draw uses, wherever the player is.
constexpr int kGatyaMap = 9;

// Takes the price only when the balance covers it, and otherwise leaves the record as it was. Each
// press handler returns on false before it gives anything. An exact balance is enough: 15 crystals
// buy the 15-crystal item and leave 0.
bool Spend(int price) {
    SaveData& sd = Record();
    if (sd.crystal < price) return false;
    sd.crystal -= price;
    return true;
}
void Refresh() {
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}
}  // namespace

void FooterMenu5::Init(int num) {
    leftString.clear();
    rightString.clear();
    CheckContent();
    FooterMenuParent::Init(num);
}

// The gold worked out here stays in goldSet, and PressGoldButton pays that stored amount instead
// of working it out again. Without a canvas or its characters it is a default DamageSet.
void FooterMenu5::CheckContent() {
    CommonCanvas* cc = Canvas();
    goldSet = cc && cc->characters ? rules::ItemGold(cc->characters->heroGoldSet) : DamageSet{};
    gold_.Set(goldAmountText, goldSet);
    const int crystal = Record().crystal;
    for (size_t i = 0; i < useButtonList.size(); ++i) {
        prices_[i].Set(useAmountTextList[i], useAmountList[i]);
        // Uses the same limit as Spend, so a balance equal to the price enables the button.
        SetButtonEnabled(useButtonList[i], crystal >= useAmountList[i]);
    }
}

void FooterMenu5::PressGoldButton() {
    if (!Spend(useAmountList[0])) return;
    PlayLongSE(0);
    SaveData& sd = Record();
    sd.goldSet = DC::CalcPlus(sd.goldSet, goldSet);
    CommonCanvas* cc = Canvas();
    if (cc && cc->mainPanel) {
        MainPanel& mp = *cc->mainPanel;
        // The floating text starts at the centre of the gold text pool's node, or of the whole
        // main panel when there is no pool.
        const Vec2 at = mp.goldTextPool ? mp.goldTextPool->node().WorldRect().Center() : mp.node().WorldRect().Center();
        mp.ShowGoldText(at, "+" + DC::CalcTani(goldSet).Str());
    }
    Refresh();
    if (Header::s_header) Header::s_header->SetGold();
    sd.Save();
}

void FooterMenu5::PressSkillButton() {
    if (!Spend(useAmountList[1])) return;
    PlayLongSE(0);
    if (CommonCanvas* cc = Canvas(); cc && cc->skillMaster) cc->skillMaster->SetSkillTaikiOff();
    Refresh();
    Record().Save();
}

// The draw comes before the payment, because a negative number means there is nothing to hand over
// and the player must keep the crystals. When the crystals do not suffice, the number drawn is
// simply dropped.
void FooterMenu5::GatyaButton() {
    const int n = DropSelect::SelectDropSoubiNumber(kGatyaMap);
    if (n < 0) {
        Log::Warn("equipment draw: map {} drew no equipment; no crystals taken", kGatyaMap);
        return;
    }
    if (!Spend(useAmountList[2])) return;
    PlayLongSE(0);
    ShowSoubiGet(engine(), n);
    Item(Record().soubiDataList, n).level = SaturatingAdd(Item(Record().soubiDataList, n).level, 1);
    Refresh();
}

// ---- binding ----

namespace {
constexpr NodeField<FooterMenu5> kMenu5Fields[] = {
    {"Content", &FooterMenu5::contentParent},
    {"Content/Item0/GoldAmountText", &FooterMenu5::goldAmountText},
};
constexpr ButtonField<FooterMenu5> kMenu5Buttons[] = {
    {"Content/Item0/UseButton", &FooterMenu5::PressGoldButton},
    {"Content/Item1/UseButton", &FooterMenu5::PressSkillButton},
    {"Content/Item2/UseButton", &FooterMenu5::GatyaButton},
};
}  // namespace

FooterMenu5& BindMenu5(Node& m) {
    auto& menu = m.AddComponent<FooterMenu5>();
    LayoutBinding b(m, "Menu5");
    b.Fields(menu, kMenu5Fields);
    b.Buttons(menu, kMenu5Buttons);
    // Index i ties the layout's ItemN to its price: 0 is gold, 1 the skill reset, 2 the equipment
    // draw. The press handlers use the same fixed indices into useAmountList, so a reordered
    // layout needs all of them changed.
    for (size_t i = 0; i < menu.useButtonList.size(); ++i) {
        const std::string item = fmt::format("Content/Item{}/UseButton", i);
        menu.useButtonList[i] = b.Need(item);
        menu.useAmountTextList[i] = b.Need(item + "/PriceText");
    }
    return menu;
}

}  // namespace qv
