/*
 * Builds, fills and answers the presses of a boss card. CreateBossStatusPrefab instantiates the
 * layout and binds it through the two tables of paths and member pointers; Init then looks the
 * boss up, picks the buttons that apply and activates the card. The hit points come from the
 * shared PvP rules, which also decide whether the boss is known. Presses reach other code through
 * the events of the dialog host, so they have an effect outside the card only while that host
 * exists.
 */
#include "ui/BossStatusPrefab.h"

#include <fmt/format.h>

#include "battle/Popups.h"
#include "battle/TaisenRules.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/DialogPanel.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
// Each entry pairs a node path with the member that receives the node. A renamed layout node must
// be renamed here as well.
constexpr NodeField<BossStatusPrefab> kFields[] = {
    {"Card/BossNameText", &BossStatusPrefab::bossNameText},
    {"Card/KakeraText", &BossStatusPrefab::kakeraText},
    {"Card/HpText", &BossStatusPrefab::hpText},
    {"Card", &BossStatusPrefab::bossBGImage},
    {"Card/BossImage", &BossStatusPrefab::bossImage},
    {"Card/SelectButton", &BossStatusPrefab::selectButton},
    {"Card/TaisenStartButton", &BossStatusPrefab::taisenStartButton},
    {"Card/NoticeText", &BossStatusPrefab::noticeText},
};
// The close button and the background share one handler, so a press beside the card closes it.
constexpr ButtonField<BossStatusPrefab> kButtons[] = {
    {"Card/SelectButton", &BossStatusPrefab::PressSelect},
    {"Card/TaisenStartButton", &BossStatusPrefab::PressStart},
    {"Card/CloseButton", &BossStatusPrefab::SelfDestroy},
    {"Background", &BossStatusPrefab::SelfDestroy},
};
}  // namespace

BossStatusPrefab::Hp BossStatusPrefab::TaisenHp(int bossNum, int kakera) {
    const MasterTables& t = Tables();
    Hp hp;
    // The rules return an empty optional for an unknown boss; both parts then keep their default 0
    // and the card reads 0(+0).
    if (const auto parts = rules::TaisenHp(bossNum, kakera, t.enemy, t.boss)) {
        hp.base = parts->base;
        hp.bonus = parts->bonus;
    }
    return hp;
}

void BossStatusPrefab::Init(bool isTaisen, int bossNum, int kakera) {
    Node& n = node();
    PlacePopup(n);
    const SaveData& sd = Record();
    // A record from the server may name a boss this game does not have: its
    // card says so and offers no fight, which would have no hit points.
    const bool known = rules::TaisenHp(bossNum, kakera, Tables().enemy, Tables().boss).has_value();
    if (!known) Log::Warn("boss card: boss number {} is in neither table", bossNum);
    Show(noticeText, isTaisen && !known);
    if (isTaisen) {
        Show(taisenStartButton, known && sd.isTaisenEndBoolInt == 0);
        Show(selectButton, false);
    } else {
        Show(selectButton, bossNum != sd.setBossNumber);
        Show(taisenStartButton, false);
    }
    // Stored for PressSelect, which runs later and has no other source for the number.
    bossNumber = bossNum;
    const MasterTables& t = Tables();
    std::string name;
    if (bossNum >= 100) {
        SetSprite(bossBGImage, areaBossBG);
        // Without a row the name stays empty, and the picture and the zokusei colours are left as
        // the layout has them.
        if (const BossMaster* row = t.boss.Find(bossNum - 100)) {
            SetSprite(bossImage, AreaBossSprite(row->BossNumber));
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

// The record is saved before the event is emitted, so subscribers already find the new selection
// in it.
void BossStatusPrefab::PressSelect() {
    PlaySE(0);
    Show(selectButton, false);
    SaveData& sd = Record();
    sd.setBossNumber = bossNumber;
    sd.Save();
    if (engine().scenes().ActiveScene() == "Taisen")
        if (DialogPanel* d = DialogPanel::s_dialogPanel) d->events.ownBossChosenInPvp.Emit();
}

void BossStatusPrefab::PressStart() {
    PlaySE(0);
    // The subscriber check tells a fight nobody would start from a real one: without a host or a
    // subscriber the press is only logged, and the card closes in both cases.
    if (DialogPanel* d = DialogPanel::s_dialogPanel; d && d->events.pvpFightChosen.HasSubscribers())
        d->events.pvpFightChosen.Emit();
    else
        Log::Warn("boss card: PvP battles are not in this build");
    SelfDestroy();
}

void BossStatusPrefab::SelfDestroy() {
    PlaySE(1);
    node().Destroy();
}

BossStatusPrefab* CreateBossStatusPrefab(Engine& engine) {
    Node* parent = PopupParent();
    if (!parent) return nullptr;
    Node* n = InstantiateLocalized(engine, "Effect/BossStatusPrefab", *parent);
    if (!n) {
        Log::Warn("Effect/BossStatusPrefab is missing");
        return nullptr;
    }
    auto& p = n->AddComponent<BossStatusPrefab>();
    LayoutBinding b(*n, "BossStatusPrefab");
    b.Fields(p, kFields);
    b.Buttons(p, kButtons);
    // Bound in a loop because the path carries the index: k = 2 looks for Card/Zokusei/Z2.
    for (size_t k = 0; k < p.zokuseiImageList.size(); ++k) p.zokuseiImageList[k] = b.Need(fmt::format("Card/Zokusei/Z{}", k));
    return &p;
}

}  // namespace qv
