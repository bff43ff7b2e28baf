/*
 * Shows an area boss victory and pays its rewards in the same call. BindBossWinPanel must have
 * bound the nodes before BossWinPanelInit runs; that method writes the rewards into the save
 * record, saves once, and then pops the dialog open. Calling it again for one victory would pay
 * and roll again.
 */
#include "ui/BossWinPanel.h"

#include <fmt/format.h>

#include "model/Ability.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr NodeField<BossWinPanel> kFields[] = {
    {"BossNameText", &BossWinPanel::bossNameText},
    {"GekihaTimeText", &BossWinPanel::gekihaTimeText},
    {"BossImage", &BossWinPanel::bossImage},
    {"GekihaImage", &BossWinPanel::gekihaImage},
    {"GetBG0", &BossWinPanel::getBG0},
    {"GetBG0/Frame", &BossWinPanel::soubiRareFrame},
    {"GetBG0/Frame/Image", &BossWinPanel::soubiImage},
    {"GetBG0/NameText", &BossWinPanel::getSoubiNameText},
    {"GetBG1", &BossWinPanel::getBG1},
    {"GetBG1/Image", &BossWinPanel::kakeraImage},
};
}  // namespace

void BossWinPanel::BossWinPanelInit(int bossNum, float t) {
    const MasterTables& tables = Tables();
    const BossMaster* row = tables.boss.Find(bossNum);
    // Leaves before any payout and before the dialog is shown, which DialogPanel::OpenBossWinPanel
    // then detects.
    if (!row) {
        Log::Warn("boss victory: no boss-table row {}", bossNum);
        return;
    }
    SaveData& sd = Record();
    Random& rnd = engine().random();
    const std::string boss = AreaBossSprite(row->BossNumber);
    SetText(bossNameText, L(row->NameList));
    SetSprite(bossImage, boss);
    SetSprite(gekihaImage, Localize::LOCALIZE_NUMBER == kJapanese ? win0 : win1);
    SetText(gekihaTimeText, fmt::format("{:.2f}s", t));
    sd.preStageStone = SaturatingAdd(sd.preStageStone, row->StoneAmount);
    SetText(node().Find("Stones/StoneText"), fmt::format("+{}", row->StoneAmount));

    // The equipment roll: nine in ten wins, then a slot by falling odds.
    int n = -1;
    if (rnd.Range(0.0f, 100.0f) <= 90.0f) {
        const float r2 = rnd.Range(0.0f, 100.0f);
        // A roll of 30 fails the 50 step, passes the 25 step and takes slot 1. Slot 4 is left with
        // rolls below 3, so DropList needs five entries.
        const size_t slot = r2 >= 50 ? 0 : r2 >= 25 ? 1 : r2 >= 12.5f ? 2 : r2 >= 3 ? 3 : 4;
        n = row->DropList[slot];
    }
    // Covers a failed roll, a negative drop entry and a number without an equipment row: none of
    // them raises a level.
    const SoubiMaster* s = n >= 0 ? tables.soubi.Find(n) : nullptr;
    if (s) {
        SetSprite(soubiImage, SoubiSprite(n));
        SetSprite(soubiRareFrame, RareFrameSprite(s->RareRate));
        SetText(getSoubiNameText, L(s->NameList));
        Show(getBG0, true);
        Item(sd.soubiDataList, n).level = SaturatingAdd(Item(sd.soubiDataList, n).level, 1);
    } else {
        Show(getBG0, false);
    }

    bool kakera = false;
    if (sd.isAreaBossKakeraEnabled != 0) {
        // With an ability value of 7 the threshold is 10. The roll is skipped entirely while
        // fragments are disabled.
        if (rnd.Range(0.0f, 100.0f) <= A(kAbilityKakeraDrop) + 3.0f) {
            SetSprite(kakeraImage, boss);
            Item(sd.areaBossKakeraList, bossNum).kakera = SaturatingAdd(Item(sd.areaBossKakeraList, bossNum).kakera, 1);
            kakera = true;
        }
    }
    Show(getBG1, kakera);
    sd.Save();
    DialogParent::Init();
}

BossWinPanel& BindBossWinPanel(Node& n) {
    auto& p = n.AddComponent<BossWinPanel>();
    BindFields(n, p, kFields, "BossWinPanel");
    return p;
}

}  // namespace qv
