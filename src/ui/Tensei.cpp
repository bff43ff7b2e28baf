/*
 * Carries out a reincarnation: it rewrites the saved record for a fresh run, then brings the
 * running battle and the screen into line with it. A press on the dialog's button stops the main
 * panel's routines, resets and saves the record, initialises the battle parts and the footer
 * again, and starts a timed routine that loads the map. The reset must come before the load, since
 * the scene's name is built from the record.
 */
#include "ui/Tensei.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/SkillMaster.h"
#include "model/Ability.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "ui/FooterPanel.h"
#include "ui/DialogPanel.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr int kEndlessStagePerTensei = 5;
constexpr int kEndlessStageMax = 90000;
// Ability total 25 counts whole units; far past any real total the loop would
// only turn gold into infinity, so a damaged record cannot make it run long.
constexpr int kMaxGoldSteps = 100000;
}  // namespace

void TenseiDataReset(SaveData& sd, float abilityTotal25) {
    // Both stone totals are credited before the run's stones are cleared, so a second reset
    // without new stones pays nothing.
    sd.totalDragonStone = SaturatingAdd(sd.totalDragonStone, sd.preStageStone);
    sd.stone = SaturatingAdd(sd.stone, sd.preStageStone);
    sd.preStageStone = 0;
    sd.preStageCount = SaturatingAdd(sd.preStageCount, 1);

    DamageSet gold{0.0f, 100.0f};
    // A NaN or infinite total gives no steps. The clamp comes before the cast because converting a
    // float outside int's range is undefined. A total of 2.7 gives 2 steps, so gold ends at 100 x
    // 101 x 101 = 1,020,100.
    const int steps = std::isfinite(abilityTotal25) ? static_cast<int>(std::clamp(abilityTotal25, 0.0f, 1e9f)) : 0;
    for (int i = 0; i < std::min(steps, kMaxGoldSteps); ++i) gold = DamageCalcMaster::CalcBairitu(gold, 100.0f);
    sd.goldSet = gold;

    sd.dropSoubiList.assign(100, 0);
    sd.heroLevel = 1;
    sd.nowMapNumber = 0;
    for (auto& f : sd.friendDataList) {
        if (!f) f.emplace();
        f->friendLevel = 0;
        f->isEnableBoolInt = 0;
    }
    for (auto& s : sd.skillDataList) {
        if (!s) s.emplace();
        s->skillLevel = 0;
        s->usedTime = 0;
    }
    auto& stages = sd.stageNumberList;
    for (size_t m = 0; m < stages.size(); ++m) {
        if (static_cast<int>(m) == MasterTables::kEndlessMap) {
            // The stage reached is folded into the best before it is overwritten below.
            sd.mugenStageMax = std::max(stages[m], sd.mugenStageMax);
            // The count was raised above, so going from 2 to 3 starts the endless map at stage 15.
            // The product is taken in long long so that a huge count cannot overflow; the cap is
            // reached at count 18000.
            const long long s = static_cast<long long>(sd.preStageCount) * kEndlessStagePerTensei;
            stages[m] = static_cast<int>(std::min<long long>(s, kEndlessStageMax));
        } else {
            stages[m] = 0;
        }
    }
    std::fill(sd.bossWinList.begin(), sd.bossWinList.end(), 0);
    sd.Save();
}

void TenseiDataReset() { TenseiDataReset(Record(), A(kAbilityTenseiGold)); }

void TenseiPanel::Init() {
    SetButtonEnabled(tenseiButton, true);
    SetText(goldAmountText, "x 0");
    SetText(stoneAmountText, fmt::format("x {}", Record().preStageStone));
    DialogParent::Init();
}

void TenseiPanel::PressTenseiButton() {
    if (!Pressable(tenseiButton)) return;
    CommonCanvas* cc = Canvas();
    MainPanel::isTapEnable = false;
    if (cc && cc->mainPanel) engine().routines().StopAll(cc->mainPanel);
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->events.reincarnationStarted.Emit();
    PlayLongSE(5);
    // A further press now fails the test at the top until Init enables the button again.
    SetButtonEnabled(tenseiButton, false);
    Show(tenseiEffect, true);
    StopBGM();

    TenseiDataReset();

    if (cc && cc->skillMaster) cc->skillMaster->Init();
    if (cc && cc->characters) cc->characters->Init();
    FooterPanel* footer = FooterPanel::s_footerPanel;
    if (footer) footer->Init();
    if (Header::s_header) Header::s_header->SetGold();
    if (footer) {
        footer->Koushin();
        footer->PressParentCloseButton();
    }
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->CloseDialogPanel();
    engine().routines().Start(this, Sequence());
}

Routine TenseiPanel::Sequence() {
    co_await WaitSeconds{1.0};
    SetLoad();
    co_await WaitSeconds{1.5};
    SetClose();
}

// The reset has set the map number to 0, so the sequence loads "Map0".
void TenseiPanel::SetLoad() { engine().scenes().LoadScene(fmt::format("Map{}", Record().nowMapNumber)); }

void TenseiPanel::SetClose() { Show(tenseiEffect, false); }

namespace {
constexpr NodeField<TenseiPanel> kFields[] = {
    {"TenseiButton", &TenseiPanel::tenseiButton},
    {"Rewards/GoldAmountText", &TenseiPanel::goldAmountText},
    {"Rewards/StoneAmountText", &TenseiPanel::stoneAmountText},
};
constexpr ButtonField<TenseiPanel> kButtons[] = {
    {"TenseiButton", &TenseiPanel::PressTenseiButton},
};
}  // namespace

TenseiPanel& BindTenseiPanel(Node& n) {
    auto& p = n.AddComponent<TenseiPanel>();
    BindFields(n, p, kFields, kButtons, "TenseiPanel");
    return p;
}

}  // namespace qv
