/*
 * Runs the PvP fight screen. The rules functions decide what happens to fight_, and this class
 * passes them taps and time, then shows the outcome as numbers, bars, sounds and a result card.
 * Build creates the hidden panel, Init accepts an opponent and starts the lead-in, and BattleStart
 * opens the fight. When a hit or the clock ends it, ShowEnd posts the result, SetEnd fills the
 * card and saves after a delay, and TaisenClose hides the panel. isTaisenNow stays set from Init
 * to TaisenClose and blocks a second fight meanwhile.
 */
#include "battle/TaisenPanel.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "battle/BattleConfig.h"
#include "battle/BattleUtil.h"
#include "battle/CommonCanvas.h"
#include "battle/FriendImage.h"
#include "battle/Popups.h"
#include "battle/Pools.h"
#include "model/Localize.h"
#include "online/BackendMaster.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

using battle::ButtonField;
using battle::LayoutBinding;
using battle::NodeField;
using battle::Record;
using battle::SetSeconds;
using battle::SetText;
using battle::Show;
using rules::TaisenEnd;

namespace {
constexpr const char* kLayout = "Layout/Battle/TaisenPanel";
// A friend's number lands up to 250 to either side and 150 above or below its starting point.
constexpr float kFriendSpreadX = 250, kFriendSpreadY = 150;
constexpr float kTextMargin = 8;

constexpr NodeField<TaisenPanel> kFields[] = {
    {"TaisenMoveEffect", &TaisenPanel::taisenMoveEffect},
    {"EnemyImage", &TaisenPanel::enemyImage},
    {"HpBarBG/EnemyHpBar", &TaisenPanel::enemyHpBar},
    {"HpBarBG/EnemyHpText", &TaisenPanel::enemyHpText},
    {"TimeBG", &TaisenPanel::timeBG},
    {"TimeBG/TimeBar", &TaisenPanel::timeBar},
    {"TimeBG/TimeText", &TaisenPanel::timeText},
    {"EnemyNameText", &TaisenPanel::enemyNameText},
    {"FriendBG", &TaisenPanel::friendBG},
};
constexpr ButtonField<TaisenPanel> kButtons[] = {
    {"EnemyImage", &TaisenPanel::TapDamage},
    {"ResultPanel/Card/CloseButton", &TaisenPanel::TaisenClose},
};
// These paths start at the ResultPanel node, not at the layout root as in kFields, because
// TaisenResultPanel::Bind searches from its own node.
constexpr NodeField<TaisenResultPanel> kResultFields[] = {
    {"Card/Title", &TaisenResultPanel::title},
    {"Card/NokoriHp", &TaisenResultPanel::nokoriHp},
    {"Card/TotalDamage", &TaisenResultPanel::totalDamage},
    {"Card/TapCount", &TaisenResultPanel::tapCount},
    {"Card/Ball", &TaisenResultPanel::ball},
};

// A language number outside 0 to 3 falls back to English instead of indexing past the four texts.
std::string L(const TaisenPanel::Texts& t) {
    const int n = Localize::LOCALIZE_NUMBER;
    return std::string(t[static_cast<size_t>(n >= 0 && n < 4 ? n : kEnglish)]);
}

void SetBar(Node* bar, float f) {
    // Left-anchored fill: the engine scales about the centre.
    if (!bar || !bar->image) return;
    bar->image->fillMethod = ImageWidget::Fill::Horizontal;
    bar->image->fillAmount = std::clamp(f, 0.0f, 1.0f);
}
}  // namespace

bool TaisenResultPanel::Bind() { return battle::BindFields(node(), *this, kResultFields, "TaisenResultPanel"); }

// ---- creation ----

TaisenPanel* TaisenPanel::Build(Node& canvas) {
    Node* n = InstantiateLocalized(canvas.engine(), kLayout, canvas);
    if (!n) {
        Log::Error("the PvP layout {} is missing; PvP fights cannot start", kLayout);
        return nullptr;
    }
    // The panel stays hidden until Init has accepted an opponent and filled in its display.
    n->SetActive(false);
    auto& tp = n->AddComponent<TaisenPanel>();
    LayoutBinding b(*n, "TaisenPanel");
    b.Fields(tp, kFields);
    b.Buttons(tp, kButtons);
    const BattlePools pools = AddBattlePools([&b](std::string_view path) { return b.Need(path); });
    tp.damageTextPool = pools.damageText;
    tp.criticalDamageTextPool = pools.criticalDamageText;
    tp.friendDamageTextPool = pools.friendDamageText;
    tp.goldTextPool = pools.goldText;
    tp.tapEffectPool = pools.tapEffect;
    // Without this node taisenResultPanel is left unset, which is why the methods using the card
    // check it first.
    if (Node* r = b.Need("ResultPanel")) {
        auto& rp = r->AddComponent<TaisenResultPanel>();
        rp.Bind();
        tp.taisenResultPanel = &rp;
        r->SetActive(false);
    }
    // Comes after the last lookup through b, so the fields, buttons, pools and result card have
    // all been requested by then.
    b.Report();
    return &tp;
}

// Needs the nodes bound by Build. The enemy's rest position is recorded so that later code can put
// the picture back after a shake is cut short.
void TaisenPanel::Awake() {
    if (enemyImage) enemyRestPos_ = enemyImage->pos;
    BindFriendPortraits(friendBG, portraits_, friendImageObjectList);
}

void TaisenPanel::OnDestroy() {
    // A panel destroyed in the middle of a fight never reaches TaisenClose, so the flag has to be
    // cleared here as well.
    isTaisenNow = false;
    friendImageObjectList.clear();
    portraits_.clear();
}

// ---- the fight ----

bool TaisenPanel::Init(const SeverUserData& opponent) {
    const std::string& who = SeverUserData::Show(opponent.uid);
    // Every refusal comes before the first change, so a false return leaves the record, the
    // current fight and the screen as they were.
    if (isTaisenNow) {
        Log::Warn("PvP: a fight is already running; the fight against {} does not start", who);
        return false;
    }
    CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
    if (!cc) {
        Log::Warn("PvP: no battle interface; the fight against {} does not start", who);
        return false;
    }
    const auto boss = rules::TaisenOpponent(opponent, cc->enemyMasterTable, cc->bossMasterTable);
    if (!boss) {
        Log::Warn("PvP: opponent {} defends with boss {}, which neither the boss nor the enemy table holds; "
                  "the fight does not start",
                  who, opponent.int_boss);
        return false;
    }
    SaveData& sd = Record();
    Engine& e = engine();
    // A lead-in or end delay left from an earlier fight would otherwise fire into the new one.
    e.routines().StopAll(this);
    // Kept because PostResult needs the opponent's uid when the fight is over.
    opponent_ = opponent;
    isTaisenNow = true;
    sd.isTaisenEndBoolInt = 1;
    Show(taisenMoveEffect, true);
    battle::StopBGM();
    // Replaces the state of the previous fight. It has to come before the bars are set below,
    // since they take their HP and time from fight_.
    fight_ = rules::StartTaisen(*boss, cc->friendMasterTable.Size());

    if (enemyImage) {
        // The old tween is killed before position and scale are reset; left running, it would go
        // on overwriting them.
        e.tweens().Kill(enemyImage);
        enemyImage->pos = enemyRestPos_;
        enemyImage->scale = {1, 1};
    }
    battle::SetSprite(enemyImage, boss->sprite);
    SetText(enemyNameText, SeverUserData::Show(opponent.name));
    SetEnemyHpBar(1, fight_.bossHp);
    // The index doubles as the friend number, and ShowFriendHit relies on the same match to find
    // the portrait.
    for (size_t i = 0; i < friendImageObjectList.size(); ++i)
        if (friendImageObjectList[i]) friendImageObjectList[i]->Init(static_cast<int>(i));
    SetTimeBar(1, fight_.bossTimer);

    if (taisenResultPanel) Show(&taisenResultPanel->node(), false);
    node().SetActive(true);
    battle::PlayBGM(1);
    e.routines().Start(this, StartAfterLeadIn());
    return true;
}

// During this wait fight_ is already set up, but rules::TaisenBattleStart is called only when the
// wait is over.
Routine TaisenPanel::StartAfterLeadIn() {
    co_await WaitSeconds{rules::kTaisenLeadInSeconds};
    BattleStart();
}

void TaisenPanel::BattleStart() {
    Show(taisenMoveEffect, false);
    rules::TaisenBattleStart(fight_);
}

// While isTapEnable is false the whole tick is skipped, so the fight clock and the friends'
// attacks pause together with the taps.
void TaisenPanel::Update(float dt) {
    if (!isTapEnable()) return;
    CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
    if (!cc) return;
    const rules::TaisenTick tick = rules::TaisenUpdate(fight_, Record(), cc->friendMasterTable, dt);
    // Hits are shown before the end is handled, so the blow that decides the fight still gets its
    // number.
    for (const auto& a : tick.attacks) ShowFriendHit(a.friendNum, a.hit);
    if (tick.ended != TaisenEnd::None) ShowEnd(tick.ended);
    // The fraction drives the bar and the seconds go into the text: 12 s left of 30 fills 0.4. The
    // check avoids dividing by a zero maximum.
    SetTimeBar(fight_.maxBossTime > 0 ? fight_.bossTimer / fight_.maxBossTime : 0.0f, fight_.bossTimer);
}

// The rules decide whether a tap counts. One that did not act returns early, without sound, number
// or animation.
void TaisenPanel::TapDamage() {
    const rules::TaisenHit hit = rules::TaisenTap(fight_, Record(), Ability::totalAbilityList, engine().random());
    if (!hit.acted) return;
    ShowTap(hit);
    if (hit.ended != TaisenEnd::None) ShowEnd(hit.ended);
}

// Applies one friend's hit outside the regular tick. Without a battle interface or a row for that
// friend, nothing happens.
void TaisenPanel::FriendDamage(int friendNum) {
    CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
    const FriendMaster* row = cc ? cc->friendMasterTable.Find(friendNum) : nullptr;
    if (!row) return;
    const rules::TaisenHit hit = rules::TaisenFriendHit(fight_, Record(), friendNum, *row);
    if (!hit.acted) return;
    ShowFriendHit(friendNum, hit);
    if (hit.ended != TaisenEnd::None) ShowEnd(hit.ended);
}

void TaisenPanel::DeathCheck() {
    // TaisenFinish is asked only once the HP is gone, and its answer gates ShowEnd, which must not
    // run twice for a fight because it posts the result and starts the end delay.
    if (fight_.bossHp <= 0 && rules::TaisenFinish(fight_, Record(), TaisenEnd::Win)) ShowEnd(TaisenEnd::Win);
}

void TaisenPanel::TimeUp() {
    if (rules::TaisenFinish(fight_, Record(), TaisenEnd::Lose)) ShowEnd(TaisenEnd::Lose);
}

// ---- showing what happened ----

void TaisenPanel::ShowTap(const rules::TaisenHit& hit) {
    if (enemyImage) {
        // Taps can come faster than the 0.07 s shrink, so the running tween is dropped and the
        // bounce starts again from 1.1.
        engine().tweens().Kill(enemyImage);
        enemyImage->pos = enemyRestPos_;
        enemyImage->scale = {1.1f, 1.1f};
        engine().tweens().ScaleTo(*enemyImage, {1, 1}, 0.07f, 0);
    }
    UpdateHpBar();
    const std::string text = std::to_string(hit.amount);
    if (hit.critical) {
        battle::PlaySE(5);
        ShowCriticalDamageText(PoolPosition(criticalDamageTextPool), text, damageColor);
    } else {
        // A normal hit picks sound 3 or 4 at random. The draw uses the same generator as
        // TaisenTap, so adding or removing one shifts the rolls that follow.
        battle::PlaySE(engine().random().Range(0, 2) == 0 ? 3 : 4);
        ShowDamageText(PoolPosition(damageTextPool), text, damageColor);
    }
}

// A heal differs from a hit in its colour and in playing no sound. A friend number with no
// portrait in the list still gets its floating number.
void TaisenPanel::ShowFriendHit(int friendNum, const rules::TaisenHit& hit) {
    const Color c = hit.healed ? heelColor : damageColor;
    if (!hit.healed) battle::PlayOtherSE(0);
    UpdateHpBar();
    if (friendNum >= 0 && friendNum < static_cast<int>(friendImageObjectList.size()))
        if (FriendImage* f = friendImageObjectList[static_cast<size_t>(friendNum)]) f->TaisenAttack(hit.amount, c);
    ShowFriendDamageText(PoolPosition(damageTextPool), std::to_string(hit.amount), c);
}

// Callers filter out None, so anything other than Win is treated as a loss here. The card is
// reused between fights, so a win blanks the remaining-HP line instead of leaving the text of an
// earlier loss.
void TaisenPanel::ShowEnd(TaisenEnd how) {
    TaisenResultPanel* card = taisenResultPanel;
    if (how == TaisenEnd::Win) {
        battle::PlayLongSE(1);
        if (enemyImage) {
            engine().tweens().Kill(enemyImage);
            enemyImage->pos = enemyRestPos_;
            enemyImage->scale = {1, 1};
            engine().tweens().ShakePosition(*enemyImage, {12, 12}, 1.8f);
        }
        if (card) {
            SetText(card->title, L(s1));
            SetText(card->nokoriHp, "");
            SetText(card->ball, fmt::format("x {}", fight_.boss.getAmount));
        }
        PostResult(1);
    } else {
        if (card) {
            SetText(card->title, L(s2));
            SetText(card->nokoriHp, fmt::format("{} : {}", L(s3), fight_.bossHp));
            SetText(card->ball, "x 0");
        }
        PostResult(0);
    }
    UpdateHpBar();
    // TapDamage does not refresh the time bar itself, so a fight ended by a tap gets its final
    // time shown here.
    SetTimeBar(fight_.maxBossTime > 0 ? fight_.bossTimer / fight_.maxBossTime : 0.0f, fight_.bossTimer);
    engine().routines().Start(this, EndAfterDelay());
}

Routine TaisenPanel::EndAfterDelay() {
    co_await WaitSeconds{rules::kTaisenEndSeconds};
    SetEnd();
}

// isTaisenNow is still set during the delay, so Init cannot replace fight_ before the totals are
// read. The record is saved even when there is no card.
void TaisenPanel::SetEnd() {
    if (TaisenResultPanel* card = taisenResultPanel) {
        SetText(card->totalDamage, fmt::format("{} : {}", L(s4), fight_.totalDamage));
        SetText(card->tapCount, fmt::format("{} : {}{}", L(s5), fight_.tapCount, L(s6)));
        Show(&card->node(), true);
    }
    Record().Save();
}

// A repeated press finds the flag already cleared and does nothing. Clearing it is also what lets
// Init accept the next opponent.
void TaisenPanel::TaisenClose() {
    if (!isTaisenNow) return;
    battle::PlayBGM(2);
    battle::PlaySE(0);
    isTaisenNow = false;
    if (taisenResultPanel) Show(&taisenResultPanel->node(), false);
    node().SetActive(false);
}

// The result is 1 when the local player won and 0 when they lost. An opponent without a uid, or a
// missing server client, only leaves a warning in the log.
void TaisenPanel::PostResult(int result) {
    // The opponent's counts are sent and forgotten: nothing local waits for them.
    if (!opponent_.uid || opponent_.uid->empty()) {
        Log::Warn("PvP: the opponent record has no uid; the fight is not counted on it");
        return;
    }
    if (BackendMaster* bm = BackendMaster::Instance()) bm->PostTaisenAiteResult(*opponent_.uid, result);
    else Log::Warn("PvP: no server client; the fight is not counted on the opponent's record");
}

// Both values become float before the division; as integers, 750 of 1000 would give 0 instead of
// 0.75.
void TaisenPanel::UpdateHpBar() {
    SetEnemyHpBar(fight_.bossMaxHp > 0 ? static_cast<float>(fight_.bossHp) / static_cast<float>(fight_.bossMaxHp) : 0.0f,
                  fight_.bossHp);
}

void TaisenPanel::SetEnemyHpBar(float f, std::int32_t t) {
    SetBar(enemyHpBar, std::max(f, 0.0f));
    SetText(enemyHpText, fmt::format("{} HP", t));
}

void TaisenPanel::SetTimeBar(float f, float t) {
    SetBar(timeBar, f);
    SetSeconds(timeText, t);
}

// Without a pool, the panel's own position is used.
Vec2 TaisenPanel::PoolPosition(const Component* pool) const {
    return pool ? WorldPosition(pool->node()) : WorldPosition(node());
}

// ---- floating numbers ----

namespace {
// Returns null when there is no pool or it hands out no object, and the number is then simply not
// shown. Text, colour and scale are all set on each use, so nothing carries over from an earlier
// number. KeepOnScreen comes last because it corrects the position just set.
DamageTextObject* ShowText(DamageTextPool* pool, Vec2 pos, std::string_view amount, Color c, Vec2 scale) {
    DamageTextObject* t = pool ? pool->GetInstance() : nullptr;
    if (!t) return nullptr;
    t->SetText(amount);
    t->SetColor(c);
    t->node().scale = scale;
    SetWorldPosition(t->node(), pos);
    KeepOnScreen(t->node(), kTextMargin);
    return t;
}
}  // namespace

void TaisenPanel::ShowDamageText(Vec2 pos, std::string_view amountString, Color c) {
    ShowText(damageTextPool, pos, amountString, c, {1.2f, 1.2f});
}

void TaisenPanel::ShowCriticalDamageText(Vec2 pos, std::string_view amountString, Color c) {
    ShowText(criticalDamageTextPool, pos, amountString, c, {1, 1});
}

// The spread is drawn x first, then y, and only for a shown number.
void TaisenPanel::ShowFriendDamageText(Vec2 pos, std::string_view amountString, Color c) {
    DamageTextObject* t = ShowText(friendDamageTextPool, pos, amountString, c, {1, 1});
    if (!t) return;
    Random& rnd = engine().random();
    const float dx = rnd.Range(-kFriendSpreadX, kFriendSpreadX);
    const float dy = rnd.Range(-kFriendSpreadY, kFriendSpreadY);
    // The offset is added to the original pos, not to the node's current place, which KeepOnScreen
    // may already have shifted. With pos.x 300 and dx -250 the number goes to 50. The spread can
    // push it past the edge, so it is kept on screen once more.
    SetWorldPosition(t->node(), {pos.x + dx, pos.y + dy});
    KeepOnScreen(t->node(), kTextMargin);
}

}  // namespace qv
