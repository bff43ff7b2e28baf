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
#include "ui/FooterMenus.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;
using DC = DamageCalcMaster;

namespace {
// The map whose drop chances the equipment draw uses, wherever the player is.
constexpr int kGatyaMap = 9;
constexpr float kGoldFactor = 170;  // 171 times the hero's gold measure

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

void FooterMenu5::CheckContent() {
    CommonCanvas* cc = Canvas();
    goldSet = cc && cc->characters ? DC::CalcBairitu(cc->characters->heroGoldSet, kGoldFactor) : DamageSet{};
    gold_.Set(goldAmountText, goldSet);
    const int crystal = Record().crystal;
    for (size_t i = 0; i < useButtonList.size(); ++i) {
        prices_[i].Set(useAmountTextList[i], useAmountList[i]);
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

}  // namespace qv
