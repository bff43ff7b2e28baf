/*
 * Fills the area-boss dialog from the master tables and the player's record, and starts the fight
 * from it. BindBossPanel attaches the nodes once the layout exists; BossPanelInit then fills them
 * and opens the dialog. The chosen row number goes into the shared bossTableNumber, which
 * PressStartButton reads, so the button depends on an earlier successful BossPanelInit.
 */
#include "ui/BossPanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "battle/CommonCanvas.h"
#include "battle/MainPanel.h"
#include "model/Ability.h"
#include "model/Masters.h"
#include "platform/Log.h"
#include "ui/FooterPanel.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kDark{80, 80, 80, 255};

// The area boss's hit points and time as the boss dialog writes them.
std::string BossStatus(const BossMaster& row, const EnemyMaster* map) {
    // Hit points and time are written at their table values with the player's ability bonus in
    // brackets, not worked in: a limit of 30 with a bonus of 5 reads 30s(+5). The shown cut stops
    // at 99.9. Without a map row the first line stays blank.
    std::string hp(DamageCalcMaster::CalcTani(DamageSet(row.HpRate, row.HpAmount)).View());
    const float cut = std::min(A(kAbilityAreaBossHpCut), 99.9f);
    if (cut > 0) hp += "(-" + General(cut) + "%)";
    std::string time = General(row.LimitTime) + "s";
    if (const float plus = A(kAbilityAreaBossTime); plus > 0) time += "(+" + General(plus) + ")";
    return (map ? L(map->NameList_Map) : std::string()) + "\n" + hp + "\n" + time;
}

constexpr NodeField<BossPanel> kFields[] = {
    {"BossNameText", &BossPanel::bossNameText},
    {"StatusText", &BossPanel::statusText},
    {"BossImage", &BossPanel::bossImage},
    {"StartButton", &BossPanel::startButton},
    {"StartButton/Text", &BossPanel::buttonText},
};
constexpr ButtonField<BossPanel> kButtons[] = {
    {"StartButton", &BossPanel::PressStartButton},
};
}  // namespace

void BossPanel::BossPanelInit(int bossTableNum) {
    const MasterTables& t = Tables();
    const BossMaster* row = t.boss.Find(bossTableNum);
    // Checked before bossTableNumber is written, so a bad number leaves the previous choice in
    // place.
    if (!row) {
        Log::Warn("boss dialog: no boss-table row {}", bossTableNum);
        return;
    }
    bossTableNumber = bossTableNum;
    SetSprite(bossImage, AreaBossSprite(row->BossNumber));
    SetText(bossNameText, L(row->NameList));
    const int map = Record().nowMapNumber;
    const EnemyMaster* mapRow = t.enemy.Find(map);
    SetText(statusText, BossStatus(*row, mapRow));
    for (size_t i = 0; i < zokuseiImageList.size(); ++i)
        SetColor(zokuseiImageList[i], row->ZokuseiList[i] != 0 ? kWhite : kDark);
    auto& soubi = Record().soubiDataList;
    for (size_t i = 0; i < dropImageList.size(); ++i) {
        const int n = row->DropList[i];
        // A negative entry means no drop, and an id without a table row is treated the same: empty
        // frame, picture hidden. Both branches set the frame and the visibility, so nothing of a
        // previously shown boss remains.
        const SoubiMaster* s = n >= 0 ? t.soubi.Find(n) : nullptr;
        if (!s) {
            SetSprite(dropRareFrameList[i], kuran);
            Show(dropImageList[i], false);
            continue;
        }
        SetSprite(dropRareFrameList[i], RareFrameSprite(s->RareRate));
        // An item still at level 0 in the player's record shows the question mark instead of its
        // picture.
        SetSprite(dropImageList[i], Item(soubi, n).level != 0 ? SoubiSprite(n) : hatena);
        Show(dropImageList[i], true);
    }
    // With MaxStage 10, a recorded stage number of 9 keeps the button off and 10 enables it. A
    // missing map row counts as not cleared.
    const bool cleared = mapRow && At(Record().stageNumberList, map) >= mapRow->MaxStage;
    SetButtonEnabled(startButton, cleared);
    SetText(buttonText, L(cleared ? buttonOn : buttonOff));
    Show(node().Find("Hint"), !cleared);
    // Opens the dialog, after its contents are in place.
    DialogParent::Init();
}

void BossPanel::PressStartButton() {
    PlaySE(0);
    PlayBGM(1);
    // Canvas, footer and dialog are each tested on their own, so a missing one skips its step and
    // the others still run.
    if (CommonCanvas* cc = Canvas(); cc && cc->mainPanel) cc->mainPanel->CreateAreaBoss(bossTableNumber);
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->CheckAreaBossBattle(true);
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->CloseDialogPanel();
}

BossPanel& BindBossPanel(Node& n) {
    auto& p = n.AddComponent<BossPanel>();
    LayoutBinding b(n, "BossPanel");
    b.Fields(p, kFields);
    b.Buttons(p, kButtons);
    // The layout must number its nodes from 0: Zokusei/Z0 to Z5 and Drops/Drop0 to Drop4. Each
    // drop's picture is a child of its frame, which is why hiding the picture leaves the empty
    // frame visible.
    for (size_t i = 0; i < p.zokuseiImageList.size(); ++i) p.zokuseiImageList[i] = b.Need(fmt::format("Zokusei/Z{}", i));
    for (size_t i = 0; i < p.dropImageList.size(); ++i) {
        p.dropRareFrameList[i] = b.Need(fmt::format("Drops/Drop{}", i));
        p.dropImageList[i] = b.Need(fmt::format("Drops/Drop{}/Image", i));
    }
    return p;
}

}  // namespace qv
