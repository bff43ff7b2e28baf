/*
 * Fills and drives three boss views: the dialog that offers an area boss fight, the dialog that
 * pays out the victory, and the card with a boss's PvP hit points. A bind or create function first
 * finds the layout's nodes and wires the buttons; the init method must follow, since it writes
 * master table and save record values into those nodes. Both dialogs end their init in
 * DialogParent::Init, so a boss number without a table row returns before anything is shown.
 * Starting the fight and selecting a boss use the number that init stored.
 */
#include "ui/BossPanels.h"

#include <fmt/format.h>

#include <algorithm>

#include "battle/CommonCanvas.h"
#include "battle/MainPanel.h"
#include "battle/Popups.h"
#include "model/Ability.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/FooterPanel.h"
#include "ui/MenuHooks.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kDark{80, 80, 80, 255};

std::string AreaBossSprite(const BossMaster& row) { return "AreaBoss/" + std::to_string(row.BossNumber); }

// The area boss's hit points and time as the boss dialog writes them.
std::string BossStatus(const BossMaster& row, const EnemyMaster* map) {
    std::string hp(DamageCalcMaster::CalcTani(DamageSet(row.HpRate, row.HpAmount)).View());
    // The cap keeps the shown cut below 100 %: an ability total of 120 is written as 99.9. The hit
    // points in front of it stay uncut, since the percentage is only appended as text.
    const float cut = std::min(A(kAbilityAreaBossHpCut), 99.9f);
    if (cut > 0) hp += "(-" + General(cut) + "%)";
    std::string time = General(row.LimitTime) + "s";
    // The bonus stands beside the base time and is not added to it: a LimitTime of 30 with a bonus
    // of 5 reads 30s(+5).
    if (const float plus = A(kAbilityAreaBossTime); plus > 0) time += "(+" + General(plus) + ")";
    // Without a map row the first line is empty but its line break stays, so hit points and time
    // keep their places.
    return (map ? L(map->NameList_Map) : std::string()) + "\n" + hp + "\n" + time;
}
}  // namespace

// ---- BossPanel ----

void BossPanel::BossPanelInit(int bossTableNum) {
    const MasterTables& t = Tables();
    const BossMaster* row = t.boss.Find(bossTableNum);
    // Returning here skips DialogParent::Init, which shows the node. DialogPanel::OpenBossPanel
    // looks at that to decide whether to open the host.
    if (!row) {
        Log::Warn("boss dialog: no boss-table row {}", bossTableNum);
        return;
    }
    bossTableNumber = bossTableNum;
    SetSprite(bossImage, AreaBossSprite(*row));
    SetText(bossNameText, L(row->NameList));
    const int map = Record().nowMapNumber;
    const EnemyMaster* mapRow = t.enemy.Find(map);
    SetText(statusText, BossStatus(*row, mapRow));
    // ZokuseiList is read with the image index, so it needs an entry for each image; a nonzero
    // entry lights its image.
    for (size_t i = 0; i < zokuseiImageList.size(); ++i)
        SetColor(zokuseiImageList[i], row->ZokuseiList[i] != 0 ? kWhite : kDark);
    auto& soubi = Record().soubiDataList;
    for (size_t i = 0; i < dropImageList.size(); ++i) {
        const int n = row->DropList[i];
        // A negative drop number and a number without an equipment row end alike: the frame gets
        // the kuran sprite and the item image is hidden.
        const SoubiMaster* s = n >= 0 ? t.soubi.Find(n) : nullptr;
        if (!s) {
            SetSprite(dropRareFrameList[i], kuran);
            Show(dropImageList[i], false);
            continue;
        }
        SetSprite(dropRareFrameList[i], RareFrameSprite(s->RareRate));
        // Equipment at level 0 in the record shows the hatena sprite instead of its own picture,
        // though the frame already tells its rarity.
        SetSprite(dropImageList[i], Item(soubi, n).level != 0 ? SoubiSprite(n) : hatena);
        Show(dropImageList[i], true);
    }
    // The fight opens once the saved stage of the current map reaches MaxStage: with a MaxStage of
    // 50, 49 keeps the button off and 50 turns it on. Without a map row it stays off.
    const bool cleared = mapRow && At(Record().stageNumberList, map) >= mapRow->MaxStage;
    SetButtonEnabled(startButton, cleared);
    SetText(buttonText, L(cleared ? buttonOn : buttonOff));
    Show(node().Find("Hint"), !cleared);
    DialogParent::Init();
}

// Creates the boss before closing the dialogs. The canvas, footer and host are checked separately,
// so a missing one skips only its own step.
void BossPanel::PressStartButton() {
    PlaySE(0);
    PlayBGM(1);
    if (CommonCanvas* cc = Canvas(); cc && cc->mainPanel) cc->mainPanel->CreateAreaBoss(bossTableNumber);
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->CheckAreaBossBattle(true);
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->CloseDialogPanel();
}

// The number in a path is the array index, so the layout's Z and Drop nodes must follow the order
// of the master row's lists. The press handler holds a reference to the component, which must
// outlive the button.
BossPanel& BindBossPanel(Node& n) {
    auto& p = n.AddComponent<BossPanel>();
    p.bossNameText = Need(n, "BossNameText");
    p.statusText = Need(n, "StatusText");
    p.bossImage = Need(n, "BossImage");
    p.startButton = Need(n, "StartButton");
    p.buttonText = Need(n, "StartButton/Text");
    for (size_t i = 0; i < p.zokuseiImageList.size(); ++i)
        p.zokuseiImageList[i] = Need(n, fmt::format("Zokusei/Z{}", i));
    for (size_t i = 0; i < p.dropImageList.size(); ++i) {
        p.dropRareFrameList[i] = Need(n, fmt::format("Drops/Drop{}", i));
        p.dropImageList[i] = Need(n, fmt::format("Drops/Drop{}/Image", i));
    }
    Bind(n, "StartButton", [&p] { p.PressStartButton(); });
    return p;
}

// ---- BossWinPanel ----

void BossWinPanel::BossWinPanelInit(int bossNum, float t) {
    const MasterTables& tables = Tables();
    const BossMaster* row = tables.boss.Find(bossNum);
    // This return comes before any payout: an unknown boss pays no stones, rolls nothing and saves
    // nothing.
    if (!row) {
        Log::Warn("boss victory: no boss-table row {}", bossNum);
        return;
    }
    SaveData& sd = Record();
    Random& rnd = engine().random();
    const std::string boss = AreaBossSprite(*row);
    SetText(bossNameText, L(row->NameList));
    SetSprite(bossImage, boss);
    SetSprite(gekihaImage, Localize::LOCALIZE_NUMBER == kJapanese ? win0 : win1);
    SetText(gekihaTimeText, fmt::format("{:.2f}s", t));
    // The payout is part of the init, not of a button press, so a second call for the same victory
    // would pay again.
    sd.preStageStone = SaturatingAdd(sd.preStageStone, row->StoneAmount);
    SetText(node().Find("Stones/StoneText"), fmt::format("+{}", row->StoneAmount));

    // The equipment roll: nine in ten wins, then a slot by falling odds.
    int n = -1;
    if (rnd.Range(0.0f, 100.0f) <= 90.0f) {
        const float r2 = rnd.Range(0.0f, 100.0f);
        // The slots 0 to 4 take 50, 25, 12.5, 9.5 and 3 points of the 100. A roll of 10 misses the
        // 12.5 step, passes the 3 step and picks slot 3.
        const size_t slot = r2 >= 50 ? 0 : r2 >= 25 ? 1 : r2 >= 12.5f ? 2 : r2 >= 3 ? 3 : 4;
        n = row->DropList[slot];
    }
    // n is still -1 after a failed roll, and a drop slot may hold a negative number too; either
    // way the reward row is hidden.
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
        // The ability adds percentage points to a base of 3, so a value of 2 makes the threshold
        // 5.
        if (rnd.Range(0.0f, 100.0f) <= A(kAbilityKakeraDrop) + 3.0f) {
            SetSprite(kakeraImage, boss);
            Item(sd.areaBossKakeraList, bossNum).kakera = SaturatingAdd(Item(sd.areaBossKakeraList, bossNum).kakera, 1);
            kakera = true;
        }
    }
    Show(getBG1, kakera);
    // One save after both rolls stores the stones, the equipment level and the fragment together.
    sd.Save();
    DialogParent::Init();
}

BossWinPanel& BindBossWinPanel(Node& n) {
    auto& p = n.AddComponent<BossWinPanel>();
    p.bossNameText = Need(n, "BossNameText");
    p.gekihaTimeText = Need(n, "GekihaTimeText");
    p.bossImage = Need(n, "BossImage");
    p.gekihaImage = Need(n, "GekihaImage");
    p.getBG0 = Need(n, "GetBG0");
    p.soubiRareFrame = Need(n, "GetBG0/Frame");
    p.soubiImage = Need(n, "GetBG0/Frame/Image");
    p.getSoubiNameText = Need(n, "GetBG0/NameText");
    p.getBG1 = Need(n, "GetBG1");
    p.kakeraImage = Need(n, "GetBG1/Image");
    return p;
}

// ---- BossStatusPrefab ----

BossStatusPrefab::Hp BossStatusPrefab::TaisenHp(int bossNum, int kakera) {
    const MasterTables& t = Tables();
    Hp hp;
    // Area bosses are numbered from 100, so 102 reads boss row 2. With an HpRate of 4 and 10
    // fragments, a is 5: base is 5 * 3000 + 10000 = 25000 and bonus is 5 * 10 * 54 = 2700.
    if (bossNum >= 100) {
        if (const BossMaster* row = t.boss.Find(bossNum - 100)) {
            const long long a = static_cast<long long>(row->HpRate) + 1;
            hp.base = a * 3000 + 10000;
            hp.bonus = a * kakera * 54;
        }
    } else if (const EnemyMaster* row = t.enemy.Find(bossNum)) {
        // The cast makes the products below 64-bit. A rate of 3 with 10 fragments gives a base of
        // 4000 and a bonus of 930.
        const long long a = static_cast<long long>(row->TaisenBossHpRate);
        hp.base = a * 1000 + 1000;
        hp.bonus = a * kakera * 31;
    }
    return hp;
}

void BossStatusPrefab::Init(bool isTaisen, int bossNum, int kakera) {
    Node& n = node();
    PlacePopup(n);
    const SaveData& sd = Record();
    // A PvP card can only start a fight, and only while isTaisenEndBoolInt is 0. Other cards can
    // only select, and the boss already selected offers no button.
    if (isTaisen) {
        Show(taisenStartButton, sd.isTaisenEndBoolInt == 0);
        Show(selectButton, false);
    } else {
        Show(selectButton, bossNum != sd.setBossNumber);
        Show(taisenStartButton, false);
    }
    bossNumber = bossNum;
    const MasterTables& t = Tables();
    std::string name;
    if (bossNum >= 100) {
        SetSprite(bossBGImage, areaBossBG);
        if (const BossMaster* row = t.boss.Find(bossNum - 100)) {
            SetSprite(bossImage, AreaBossSprite(*row));
            name = L(row->NameList);
            for (size_t i = 0; i < zokuseiImageList.size(); ++i)
                SetColor(zokuseiImageList[i], row->ZokuseiList[i] != 0 ? trueColor : darkColor);
        }
    } else {
        SetSprite(bossBGImage, bossBG);
        SetSprite(bossImage, "Boss/" + std::to_string(bossNum));
        if (const EnemyMaster* row = t.enemy.Find(bossNum)) name = L(row->NameList_Boss);
        for (Node* z : zokuseiImageList) SetColor(z, darkColor);
    }
    const Hp hp = TaisenHp(bossNum, kakera);
    SetText(bossNameText, name);
    SetText(kakeraText, fmt::format("x {}", kakera));
    SetText(hpText, fmt::format("{}(+{})", hp.base, hp.bonus));
    n.SetActive(true);
}

// Hides the button at once, as the boss is now the selected one, and saves the choice. The hook
// runs after the save, so it finds the new number in the record.
void BossStatusPrefab::PressSelect() {
    PlaySE(0);
    Show(selectButton, false);
    SaveData& sd = Record();
    sd.setBossNumber = bossNumber;
    sd.Save();
    if (engine().scenes().ActiveScene() == "Taisen")
        if (auto& f = MenuHooks::Get().myBossObjectInit) f();
}

void BossStatusPrefab::PressStart() {
    PlaySE(0);
    if (auto& f = MenuHooks::Get().taisenInit) f();
    else Log::Warn("boss card: PvP battles are not in this build");
    // Comes last because it destroys the node this component sits on; the card closes whether or
    // not a hook was set.
    SelfDestroy();
}

void BossStatusPrefab::SelfDestroy() {
    PlaySE(1);
    node().Destroy();
}

// Returns nullptr without a popup parent or layout. The caller still has to run Init, which fills
// the card and activates it.
BossStatusPrefab* CreateBossStatusPrefab(Engine& engine) {
    Node* parent = PopupParent();
    if (!parent) return nullptr;
    Node* n = InstantiateLocalized(engine, "Effect/BossStatusPrefab", *parent);
    if (!n) {
        Log::Warn("Effect/BossStatusPrefab is missing");
        return nullptr;
    }
    auto& p = n->AddComponent<BossStatusPrefab>();
    p.bossNameText = Need(*n, "Card/BossNameText");
    p.kakeraText = Need(*n, "Card/KakeraText");
    p.hpText = Need(*n, "Card/HpText");
    p.bossBGImage = Need(*n, "Card");
    p.bossImage = Need(*n, "Card/BossImage");
    for (size_t i = 0; i < p.zokuseiImageList.size(); ++i)
        p.zokuseiImageList[i] = Need(*n, fmt::format("Card/Zokusei/Z{}", i));
    p.selectButton = Need(*n, "Card/SelectButton");
    p.taisenStartButton = Need(*n, "Card/TaisenStartButton");
    Bind(*n, "Card/SelectButton", [&p] { p.PressSelect(); });
    Bind(*n, "Card/TaisenStartButton", [&p] { p.PressStart(); });
    Bind(*n, "Card/CloseButton", [&p] { p.SelfDestroy(); });
    Bind(*n, "Background", [&p] { p.SelfDestroy(); });
    return &p;
}

}  // namespace qv
