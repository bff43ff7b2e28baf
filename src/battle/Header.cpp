/*
 * Runs the bar of the battle screen: it writes gold, enemy health, time and stage into their
 * nodes, and offers two extras, gold for time away and a rewarded video. Each extra follows the
 * same path: a condition reveals a button, and a later step pays into the record, saves it and
 * then refreshes the display or tells the menus. The ranking, option and PvP buttons only emit
 * events on CommonCanvas. Awake must run before Start, since it registers the instance and keeps
 * the button look that Start may replace.
 */
#include "battle/Header.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "battle/BattleUtil.h"
#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "model/GameClock.h"
#include "battle/MainPanel.h"
#include "battle/Popups.h"
#include "battle/Pools.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

using battle::Record;
using battle::Show;
using DC = DamageCalcMaster;

namespace {
// A bar shows its fraction as a left-anchored fill; the engine scales nodes
// about their centre, so the fill amount stands in for the horizontal scale.
void SetBar(Node* bar, float f) {
    if (!bar || !bar->image) return;
    bar->image->fillMethod = ImageWidget::Fill::Horizontal;
    // The clamp keeps the fill between empty and full when a caller's fraction overshoots, for
    // example 0 for a value of -0.2.
    bar->image->fillAmount = std::clamp(f, 0.0f, 1.0f);
}
}  // namespace

bool Header::Awake() {
    if (s_header && s_header != this) {
        node().Destroy();
        return false;
    }
    Show(dougaButton, false);
    s_header = this;
    SetGold();
    Show(timeBG, false);
    Show(goldGetButton, false);
    houchiGoldSet = {};
    Show(bossLoseButton, false);
    Show(bossBattleButton, false);
    // The look is copied while the button still has its normal picture; SetTaisenInteractable
    // restores from this copy.
    if (taisenButton) taisenLook_ = taisenButton->image;
    return true;
}

void Header::SetTaisenInteractable(bool on) {
    battle::SetPressable(taisenButton, on);
    if (!taisenButton || !taisenLook_) return;
    // The kept look goes back first in both cases, and the disabled sprite and plain white are
    // laid over it only when off. Repeated switching therefore always starts from the same
    // picture.
    taisenButton->image = *taisenLook_;
    if (!on) {
        taisenButton->image->sprite = "UI/button_disabled";
        taisenButton->image->color = {255, 255, 255, 255};
    }
}

void Header::Start() {
    CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
    if (cc) cc->events.headerStarted.Emit();
    const bool taisen = Record().isTaisenEnableBoolInt != 0;
    Show(rankingButton, taisen);
    SetTaisenInteractable(taisen);
    // A record that was never paused or closed has no time away (its
    // oldPlayTime is 0, which would read as decades of idle gold).
    const int oldPlayTime = Record().oldPlayTime;
    // The difference is limited to 0..INT32_MAX before the cast to int. A device clock set back
    // gives 0, which CalcHouchiGold ignores.
    if (cc && cc->ServerDataGot() && oldPlayTime != 0)
        CalcHouchiGold(static_cast<int>(std::clamp<std::int64_t>(GameClock::nowtime - oldPlayTime, 0, INT32_MAX)));
}

void Header::OnDestroy() {
    if (s_header == this) s_header = nullptr;
}

// ---- display ----

void Header::SetEnemyHpBar(float f, std::string_view t) {
    SetBar(enemyHpBar, f);
    if (enemyHpText && enemyHpText->text) {
        std::string& s = enemyHpText->text->content;
        s.assign(t.data(), t.size());
        s += " HP";
    }
}

void Header::SetTimeBar(float f, float t) {
    SetBar(timeBar, f);
    battle::SetSeconds(timeText, t);
}

void Header::SetStage(std::string_view s, std::string_view enemyName) {
    battle::SetText(enemyNameText, enemyName);
    battle::SetText(stageText, s);
}

void Header::SetMapNameText(std::string_view s) {
    // The renderer picks the face of the display language; the flag records
    // the switch so the map name keeps the default face from then on.
    if (CommonCanvas::LOCALIZE_NUMBER == kChinese || CommonCanvas::LOCALIZE_NUMBER == kKorean)
        mapNameUsesDefaultFont = true;
    battle::SetText(mapNameText, s);
}

void Header::SetGold() { battle::SetText(goldText, DC::CalcTani(Record().goldSet)); }

void Header::SetTaisenScene() { SetTaisenInteractable(false); }
void Header::SetNormalScene() { SetTaisenInteractable(true); }

// ---- idle gold ----

void Header::CalcHouchiGold(int houchiTime) {
    // Absences of 100 seconds or less earn nothing, and those above 20000 seconds count as 20000.
    // The reward is heroGoldSet times one more than the number of full 200-second steps: 1000
    // seconds give k = 5 and 6 times the amount, and the cap gives k = 100 and 101 times. The
    // result replaces an offer not yet collected; it is not added to it.
    if (houchiTime <= 100) return;
    const int t = std::min(houchiTime, 20000);
    const int k = t / 200;
    CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
    if (!cc || !cc->characters) return;
    houchiGoldSet = DC::CalcBairitu(cc->characters->heroGoldSet, static_cast<float>(k + 1));
    Show(goldGetButton, true);
}

void Header::PressHouchiGoldButton() {
    battle::PlayLongSE(0);
    Show(goldGetButton, false);
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas; cc && cc->mainPanel && goldGetButton) {
        // The text is built before houchiGoldSet is cleared further down, otherwise it would show
        // zero.
        std::string text = "+";
        text += DC::CalcTani(houchiGoldSet).View();
        cc->mainPanel->ShowGoldText(WorldPosition(*goldGetButton), text);
    }
    SaveData& sd = Record();
    sd.goldSet = DC::CalcPlus(sd.goldSet, houchiGoldSet);
    // Clearing the offer before the save means that a second press adds nothing.
    houchiGoldSet = {};
    sd.Save();
    SetGold();
}

// ---- rewarded video ----

void Header::Update(float dt) {
    // The countdown runs only while the button is hidden, so an offer already on screen is not
    // announced again.
    if (!battle::Shown(dougaButton)) dougaTimer -= dt;
    if (dougaTimer < 0) {
        // The next wait is drawn before asking whether a video is ready. When none is, the next
        // try comes after another 400 to 1000 seconds, not on the next frame.
        dougaTimer = engine().random().Range(400.0f, 1000.0f);
        if (DougaKakunin()) {
            battle::PlayLongSE(6);
            Show(dougaButton, true);
        }
    }
}

bool Header::DougaKakunin() { return engine().rewardedVideo().IsReady(kPlacement); }

void Header::PressDougaButton() {
    CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
    if (!cc) return;
    Node* n = InstantiateLocalized(engine(), "Effect/DougaPanelPrefab", cc->node());
    if (!n) return;
    auto& p = n->AddComponent<DougaPanel>();
    p.button = n->Find("Child/Button");
    p.childPanel = n->Find("Child");
    p.panelBgButton = n;
    // Init comes last, after the panel's three node pointers are set.
    p.Init();
}

void Header::ShowRewardedAd() {
    IRewardedVideo& rv = engine().rewardedVideo();
    // Readiness is asked again here because the offer may have been on screen for a long time
    // since Update checked it.
    if (!rv.IsReady(kPlacement)) return;
    // The header lives as long as the game, but the callback may come from a
    // service that outlives a test's game: go through the static.
    rv.Show(kPlacement, [](IRewardedVideo::Result r) {
        if (s_header) s_header->HandleShowResult(ToShowResult(r));
    });
}

int Header::ToShowResult(IRewardedVideo::Result r) {
    switch (r) {
        case IRewardedVideo::Result::Finished: return Finished;
        case IRewardedVideo::Result::Skipped: return Skipped;
        case IRewardedVideo::Result::Failed: return Failed;
    }
    // A value outside the enum counts as failed, so it pays nothing.
    return Failed;
}

void Header::HandleShowResult(int result) {
    if (result < Failed || result > Finished) return;
    // Only a video watched to the end pays the 5 crystals, and they are saved before menusChanged
    // so that listeners read the new total. Skipped and failed videos still go on to restore
    // portrait orientation, taps and the music.
    if (result == Finished) {
        SaveData& sd = Record();
        sd.crystal = SaturatingAdd(sd.crystal, 5);
        sd.Save();
        if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas) cc->events.menusChanged.Emit();
    }
    engine().device().SetOrientation(IDevice::Orientation::Portrait);
    MainPanel::isTapEnable = true;
    if (auto* s = SoundManager::Instance()) s->PlayBGM(s->nowBGMNumber);
}

void Header::GetSoubiStok(int n) {
    SaveData& sd = Record();
    // Each call appends one entry, so owning the same equipment twice means its number is in the
    // list twice.
    sd.soubiStokList.push_back(n);
    sd.Save();
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas) cc->events.stockChanged.Emit();
}

void Header::PressTaisenButton() {
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas) cc->events.pvpEntryPressed.Emit();
}

void Header::PressRankingButton() {
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas) cc->events.rankingPressed.Emit();
}

void Header::PressOptionButton() {
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas) cc->events.optionPressed.Emit();
}

}  // namespace qv
