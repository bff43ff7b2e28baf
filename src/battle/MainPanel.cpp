/*
 * Runs the fight as a cycle. EnemyCreate puts up an opponent for the saved stage, taps and friend
 * hits change its hit points d through the rules, DeathCheck books the defeat and stores the next
 * strength, and EnemyReCreate starts over after a pause. A boss fight interrupts this: the
 * ordinary strength waits in taihiD and taihiAddGold while maxD and addGold hold the boss's, and
 * it ends through DeathCheck or BossLose. isTapEnable gates hits and the boss clock alike. Init
 * has to run first for each map, since it finds the table row and the sprites the rest relies on.
 */
#include "battle/MainPanel.h"

#include <algorithm>
#include <string>

#include "battle/BattleRules.h"
#include "battle/BattleUtil.h"
#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/FriendImage.h"
#include "battle/Header.h"
#include "battle/Popups.h"
#include "battle/Pools.h"
#include "battle/SkillMaster.h"
#include "model/Ability.h"
#include "model/Masters.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

using battle::At;
using battle::Record;
using battle::Show;
using DC = DamageCalcMaster;

namespace {
constexpr int kEndlessMap = MasterTables::kEndlessMap;
constexpr const char* kAreaBossStageText = "エリアボス";

// The canvas can be null, and so can the header and the skill master, so callers test the result
// before using it.
CommonCanvas* Canvas() { return CommonCanvas::s_CommonCanvas; }
Header* Head() { return Header::s_header; }
SkillMaster* Skills() { return Canvas() ? Canvas()->skillMaster : nullptr; }
// Every tap asks: the skills are looked up once, not twice a skill.
rules::SkillsInUse SkillsNow() {
    rules::SkillsInUse s;
    const SkillMaster* sm = Skills();
    if (!sm) return s;
    // The smaller of the two sizes bounds the loop, so neither the fixed flags nor the skill list
    // is read past its end.
    const int n = static_cast<int>(std::min(s.on.size(), sm->skillList.size()));
    for (int k = 0; k < n; ++k) {
        s.on[static_cast<size_t>(k)] = sm->IsUsing(k);
        s.power[static_cast<size_t>(k)] = sm->Power(k);
    }
    return s;
}
const rules::Totals& TotalsNow() { return Ability::totalAbilityList; }
}  // namespace

// ---- creation and set-up ----

void MainPanel::Awake() {
    restPos_ = node().pos;
    auto& res = engine().resources();
    auto load = [&res](const char* path) {
        Sprite s = res.LoadSprite(path);
        if (!s) s.path = path;  // the renderer reports it if it is still missing
        return s;
    };
    rareEnemy1 = load("Enemy/900");
    rareEnemy2 = load("Enemy/901");
    rareEnemy3 = load("Enemy/902");
    BindFriendPortraits(friendBG, portraits_, friendImageObjectList);
}

// The raw pointers go first, then the portraits that own the objects, so the list never points at
// destroyed portraits.
void MainPanel::OnDestroy() {
    friendImageObjectList.clear();
    portraits_.clear();
}

int MainPanel::StageIndex() const {
    SaveData& sd = Record();
    return At(sd.stageNumberList, sd.nowMapNumber);
}

// Changes the record in memory only; writing it to storage is left to whoever calls Save.
void MainPanel::SetStageIndex(int s) {
    SaveData& sd = Record();
    At(sd.stageNumberList, sd.nowMapNumber) = s;
}

// The order matters: the old fight's flags and buttons are cleared before the table lookup, so a
// missing row still leaves no boss fight running. After that the row must be known before
// SetNowStageEnemy, and enemyImageList must be loaded before EnemyCreate, which picks a sprite
// from it.
void MainPanel::Init() {
    isBossBattle = false;
    isWaitBossBattle = false;
    Show(timeUpText, false);
    if (isAreaBossBattle) {
        // A new map (a reincarnation from the hero menu during the fight) ends
        // the fight unfought: left running, its timer would run out on the new
        // map and bring back the old map's opponent from before the fight.
        isAreaBossBattle = false;
        // The clock is zeroed together with the flag, so Update has nothing left to count down.
        bossTimer = 0;
        if (CommonCanvas* cc = Canvas()) cc->events.areaBossFightEnded.Emit();
    }
    if (Header* h = Head()) {
        Show(h->timeBG, false);
        Show(h->bossLoseButton, false);
        Show(h->bossBattleButton, false);
    }
    d = {};
    SaveData& sd = Record();
    enemyMaster = Canvas() ? Canvas()->enemyMasterTable.Find(sd.nowMapNumber) : nullptr;
    if (!enemyMaster) {
        Log::Error("map {} has no row in the enemy table; the battle panel stays empty", sd.nowMapNumber);
        return;
    }
    battle::SetSprite(mapImage, "Map/" + std::to_string(enemyMaster->MapImageNumber));
    if (Header* h = Head()) h->SetMapNameText(Localize::Pick(enemyMaster->NameList_Map));
    SetNowStageEnemy();
    enemyImageList = engine().resources().LoadFolder("Enemy/" + std::to_string(sd.nowMapNumber));
    EnemyCreate();
    for (size_t i = 0; i < friendImageObjectList.size(); ++i)
        if (friendImageObjectList[i]) friendImageObjectList[i]->Init(static_cast<int>(i));
    SetFriendImageParent();
}

// Works out the strength from the table for the saved stage, where later opponents take theirs
// from the previous defeat. The rules may choose another stage to resume at; the record is then
// corrected, so that the stage shown and the strength agree.
void MainPanel::SetNowStageEnemy() {
    if (!enemyMaster) return;
    const int s = rules::ResumeStage(StageIndex());
    if (s != StageIndex()) SetStageIndex(s);
    const rules::Strength o = rules::OrdinaryAt(*enemyMaster, s);
    maxD = o.hp;
    addGold = o.gold;
}

std::string MainPanel::StageText(int shown) const {
    if (Record().nowMapNumber == kEndlessMap) return std::to_string(shown) + (isWaitBossBattle ? "/???" : "/ ???");
    return std::to_string(shown) + "/" + std::to_string(enemyMaster ? enemyMaster->MaxStage : 0);
}

void MainPanel::EnemyCreate() {
    if (!enemyMaster) return;
    Header* h = Head();
    // The index counts from zero and the display from one. With a MaxStage of 50, index 49 shows
    // "50/50" and index 50 shows "CLEAR!", where opponents still appear but no boss does.
    const int s = StageIndex();
    if (s < enemyMaster->MaxStage) {
        const std::string text = StageText(s + 1);
        // Tested before the boss stage, so that after a lost boss ordinary opponents keep coming
        // and the player decides when to try again.
        if (isWaitBossBattle) {
            if (h) h->SetStage(text, "");
            SetEnemySprite();
            if (h) {
                Show(h->bossLoseButton, false);
                Show(h->bossBattleButton, true);
            }
        } else if (IsBossStage(s)) {
            if (h) h->SetStage(text, Localize::Pick(enemyMaster->NameList_Boss));
            CreateBoss();
        } else {
            if (h) h->SetStage(text, "");
            SetEnemySprite();
        }
    } else {
        SetEnemySprite();
        if (h) h->SetStage("CLEAR!", "");
    }
    // The refill comes after CreateBoss, which replaces maxD. Done earlier, a boss would start
    // with the ordinary opponent's hit points under a full bar.
    DC::CalcInput(d, maxD);
    if (h) h->SetEnemyHpBar(1.0f, DC::CalcTani(d));
    if (anim) anim->SetBool("isDeath", false);
    StartSetTapEnable();
}

// The size of the opponent goes on the parent because a tap's bounce animates enemyImage's own
// scale and ends at 1. Set on the image itself, a boss's 1.8 would be lost at the first tap.
void MainPanel::SetEnemyScale(Vec2 s) {
    if (enemyImage && enemyImage->parent()) enemyImage->parent()->scale = s;
}

void MainPanel::SetEnemySpriteTo(const Sprite& s) { battle::SetSprite(enemyImage, s.path); }

// Draws the rare grade first; only grade 0 goes on to the map's own sprites. The grade stays in
// isRareEnemyBoolInt until DeathCheck hands it to the rules, so the sprite on screen and the
// reward belong together.
void MainPanel::SetEnemySprite() {
    Random& rnd = engine().random();
    if (const int grade = rules::DrawGrade(TotalsNow(), rnd); grade != 0) {
        isRareEnemyBoolInt = grade;
        SetEnemyScale(rareSize);
        SetEnemySpriteTo(grade == 3 ? rareEnemy3 : grade == 2 ? rareEnemy2 : rareEnemy1);
        return;
    }
    isRareEnemyBoolInt = 0;
    SetEnemyScale({1, 1});
    // Without loaded sprites the path of the map's image 0 is set instead, so the previous
    // opponent's picture does not stay.
    if (enemyImageList.empty()) {
        battle::SetSprite(enemyImage, "Enemy/" + std::to_string(Record().nowMapNumber) + "/0");
        return;
    }
    // Relies on the upper bound being excluded: with three sprites the index is 0, 1 or 2.
    SetEnemySpriteTo(enemyImageList[static_cast<size_t>(rnd.Range(0, static_cast<int>(enemyImageList.size())))]);
}

// Needs enemyMaster to be set, which EnemyCreate checks before calling. The ordinary strength is
// put aside before maxD and addGold are overwritten, because the boss's strength is computed from
// it and the opponents after the fight continue from it.
void MainPanel::CreateBoss() {
    DC::CalcInput(taihiD, maxD);
    DC::CalcInput(taihiAddGold, addGold);
    SetEnemyScale(bossSize);
    battle::SetSprite(enemyImage, "Boss/" + std::to_string(Record().nowMapNumber));
    const rules::Strength boss = rules::StageBoss(*enemyMaster, {maxD, addGold}, TotalsNow());
    maxD = boss.hp;
    addGold = boss.gold;
    bossTimer = maxBossTime = rules::kStageBossSeconds;
    if (Header* h = Head()) {
        Show(h->bossLoseButton, true);
        Show(h->bossBattleButton, false);
        h->SetTimeBar(1.0f, rules::kStageBossSeconds);
        Show(h->timeBG, true);
    }
    isBossBattle = true;
}

void MainPanel::PressBossBattleButton() {
    battle::PlaySE(0);
    // Cancels a replacement still pending from a defeat; otherwise it would call EnemyCreate a
    // second time next to the one started below.
    engine().routines().Stop(cor);
    isTapEnable = false;
    // Must be cleared before EnemyCreate runs, or that would put up another ordinary opponent in
    // place of the boss.
    isWaitBossBattle = false;
    if (anim) anim->SetBool("isDeath", true);
    if (Header* h = Head()) {
        Show(h->bossLoseButton, false);
        Show(h->bossBattleButton, false);
    }
    const int maxStage = enemyMaster ? enemyMaster->MaxStage : 0;
    // Takes back the step down made by BossLose: a boss lost at index 9 left the index at 8, and
    // this returns it to 9. The cap keeps it from passing MaxStage.
    SetStageIndex(std::min(StageIndex() + 1, maxStage));
    engine().routines().Start(this, EnemyReCreate());
}

// Swaps the strength, the clock and the header at once, while the picture follows 1.2 s later in
// SetAreaBoss. Taps stay off in between, so the clock does not run before the boss is seen. An
// unknown number changes nothing.
void MainPanel::CreateAreaBoss(int areaBossNum) {
    const BossMaster* row = Canvas() ? Canvas()->bossMasterTable.Find(areaBossNum) : nullptr;
    if (!row) {
        Log::Warn("CreateAreaBoss: {} is no row of the boss table", areaBossNum);
        return;
    }
    if (Canvas()) {
        if (Node* danger = Canvas()->AddEffect("Effect/DangerPanel")) {
            auto& dp = danger->AddComponent<DangerPanel>();
            dp.text = danger->Find("Text");
        }
    }
    battle::PlayLongSE(3);
    isAreaBossBattle = true;
    isTapEnable = false;
    if (anim) anim->SetBool("isDeath", true);
    // A pending EnemyReCreate would otherwise put an ordinary opponent over the area boss and
    // refill the hit points.
    engine().routines().Stop(cor);
    // Saved before the two assignments below replace them; bossDeath and DeathCheck go back to
    // these values when the fight ends.
    DC::CalcInput(taihiD, maxD);
    DC::CalcInput(taihiAddGold, addGold);
    const rules::AreaBossFight fight = rules::AreaBoss(*row, TotalsNow());
    maxD = fight.strength.hp;
    addGold = fight.strength.gold;
    DC::CalcInput(d, maxD);
    bossTimer = maxBossTime = fight.seconds;
    areaBossZokuseiList = fight.zokusei;
    areaBossTableNumber = areaBossNum;
    if (Header* h = Head()) {
        Show(h->bossLoseButton, false);
        Show(h->bossBattleButton, false);
        h->SetTimeBar(1.0f, maxBossTime);
        Show(h->timeBG, true);
        h->SetStage(kAreaBossStageText, Localize::Pick(row->NameList));
        h->SetEnemyHpBar(1.0f, DC::CalcTani(d));
    }
    Sprite sprite = engine().resources().LoadSprite("AreaBoss/" + std::to_string(row->BossNumber));
    if (!sprite) sprite.path = "AreaBoss/" + std::to_string(row->BossNumber);
    engine().routines().Start(this, SetAreaBoss(std::move(sprite)));
}

// Ends a fight without a reward, whether the clock ran out or the player gave up. An area boss
// leaves the stage index alone; a stage boss lowers it by one and sets isWaitBossBattle. Both then
// restore the ordinary strength and bring in the next opponent.
void MainPanel::BossLose() {
    // Only a running fight can be lost: a stray call must not lower the stage.
    if (!isBossBattle && !isAreaBossBattle) return;
    bossTimer = 0;
    isBossBattle = false;
    if (isAreaBossBattle) {
        battle::PlayBGM(0);
        if (CommonCanvas* cc = Canvas()) cc->events.areaBossFightEnded.Emit();
        isAreaBossBattle = false;
        Record().koukokuAmount = SaturatingAdd(Record().koukokuAmount, 1);
        // A subscriber to areaBossLost takes the place of the interstitial. Without one, the ad is
        // shown only if it has already loaded.
        if (CommonCanvas* cc = Canvas(); cc && cc->events.areaBossLost.HasSubscribers()) {
            cc->events.areaBossLost.Emit();
        } else if (engine().ads().IsInterstitialLoaded()) {
            engine().ads().ShowInterstitial();
        }
    } else {
        SetStageIndex(StageIndex() - 1);
        isWaitBossBattle = true;
    }
    bossDeath();
    isTapEnable = false;
    if (anim) anim->SetBool("isDeath", true);
    engine().routines().Start(this, EnemyReCreate());
}

// Hides the boss controls and puts the saved strength back. After a loss these values stand; after
// a win DeathCheck replaces them with the strength the rules returned.
void MainPanel::bossDeath() {
    if (Header* h = Head()) {
        Show(h->timeBG, false);
        Show(h->bossLoseButton, false);
        Show(h->bossBattleButton, false);
    }
    maxD = taihiD;
    addGold = taihiAddGold;
}

void MainPanel::SetFriendImageParent() { Show(friendBG, Record().friendImageBoolInt == 1); }

void MainPanel::SetFriendImage(int num) {
    // An index outside the list or an empty slot is ignored.
    if (num >= 0 && num < static_cast<int>(friendImageObjectList.size()) && friendImageObjectList[static_cast<size_t>(num)])
        friendImageObjectList[static_cast<size_t>(num)]->Init(num);
}

void MainPanel::TaisenInit() {
    if (Header* h = Head()) h->SetTaisenScene();
}

// ---- routines ----

Routine MainPanel::EnemyReCreate() {
    co_await WaitSeconds{0.5};
    EnemyCreate();
    // The handle is dropped once the replacement is done, so a later Stop(cor) does not refer to a
    // finished routine.
    cor = {};
}

Routine MainPanel::SetTapEnable() {
    co_await WaitSeconds{0.4};
    isTapEnable = true;
    // The defeat's gold goes away here, not when the next opponent appears. After a win over an
    // opponent it is up for about 0.5 + 0.4 = 0.9 s.
    Show(deathGold, false);
}

void MainPanel::StartSetTapEnable() { engine().routines().Start(this, SetTapEnable()); }

void MainPanel::ShowTimeUp() {
    if (!timeUpText) return;
    Show(timeUpText, true);
    // Stops a tween left from an earlier showing before the scale is set, as two tweens would
    // fight over it.
    engine().tweens().Kill(timeUpText);
    timeUpText->scale = {1.5f, 1.5f};
    engine().tweens().ScaleTo(*timeUpText, {1, 1}, 0.15f, 0);
    engine().routines().Start(this, HideTimeUp());
}

Routine MainPanel::HideTimeUp() {
    co_await WaitSeconds{kTimeUpSeconds};
    Show(timeUpText, false);
}

Routine MainPanel::SetAreaBoss(Sprite sprite) {
    // The sprite is a by-value parameter, so the coroutine keeps its own through this wait. A
    // reference would point at CreateAreaBoss's local, which is gone by then.
    co_await WaitSeconds{1.2};
    if (auto* s = SoundManager::Instance()) s->StopLongSE();
    SetEnemyScale(areaBossSize);
    SetEnemySpriteTo(sprite);
    if (anim) anim->SetBool("isDeath", false);
    StartSetTapEnable();
}

// ---- the boss timer ----

void MainPanel::Update(float dt) {
    // The clock stands still while taps are off, so the boss's entry costs the player no time.
    if (!isTapEnable || (!isBossBattle && !isAreaBossBattle)) return;
    if (CommonCanvas* cc = Canvas(); cc && cc->PvpFightRunning()) return;
    bossTimer -= dt;
    if (bossTimer <= 0) {
        ShowTimeUp();
        BossLose();
    }
    // BossLose has set bossTimer to 0 by now, so no negative time is shown. With 0.01 s left and a
    // dt of 0.016, the timer falls to -0.006, the fight is lost, and the bar gets 0.
    if (Header* h = Head()) h->SetTimeBar(maxBossTime > 0 ? bossTimer / maxBossTime : 0.0f, bossTimer);
}

// ---- taps and friend hits ----

bool MainPanel::ZokuseiCheck(int zNum) const { return isAreaBossBattle && zNum == 1; }

bool MainPanel::HealsFrom(int zokusei, const rules::SkillsInUse& skills) const {
    // areaBossZokuseiList keeps its values after a fight ends, so the flag has to go along to tell
    // a running area boss from the last one.
    return rules::Heals(areaBossZokuseiList, isAreaBossBattle, skills, zokusei);
}

void MainPanel::UpdateHpBar() {
    if (Header* h = Head()) h->SetEnemyHpBar(DC::CalcGage(maxD, d), DC::CalcTani(d));
}

Vec2 MainPanel::PoolPosition(const Component* pool) const {
    // Without a pool the panel's own position serves, so callers always get a usable point.
    return pool ? WorldPosition(pool->node()) : WorldPosition(node());
}

// Shows the popup only: kind 0 is used for the crystal gift and kind 1 for an equipment drop. The
// reward itself is booked elsewhere, so a failed instantiation loses just the picture.
void MainPanel::ItemGet(int kind) {
    Node* n = engine().Instantiate("Effect/ItemGetEffect", node());
    if (!n) return;
    auto& e = n->AddComponent<ItemGetEffect>();
    e.itemImage = n->Find("Item");
    e.Init(kind);
}

// The rules decide (BattleRules.h); what follows shows their outcome, in the
// order the player sees it.
void MainPanel::TapDamage() {
    SaveData& sd = Record();
    Random& rnd = engine().random();
    if (tapEffectPool) {
        // The burst lands around the pool's centre and lives under the pool:
        // one placement of the pool serves both.
        const Node& pool = tapEffectPool->node();
        const Transform poolWorld = pool.WorldTransform();
        ShowTapEffect(pool.RectOf(poolWorld).Center(), poolWorld);
    }
    rules::TapIn in;
    in.tapEnabled = isTapEnable;
    in.skills = SkillsNow();
    in.opponentGold = addGold;
    // Hero damage and healing are worked out only when the tap can hit. The rules are still asked
    // when it cannot, with the damage left empty.
    if (isTapEnable) {
        in.heroDamage = Canvas() && Canvas()->characters ? Canvas()->characters->CalcHeroDamage() : DamageSet{};
        in.heals = HealsFrom(5, in.skills);
    }
    // Changes the record and d directly. The bar, DeathCheck and the texts below work from the
    // values it leaves behind.
    const rules::TapOutcome out = rules::Tap(sd, in, TotalsNow(), d, maxD, rnd);
    // The crystal gift and the skill's gold are shown before the test of out.acted, so they appear
    // even when the tap did not act on the opponent.
    if (out.crystalGift) {
        battle::PlayLongSE(0);
        ItemGet(0);
        if (CommonCanvas* cc = Canvas()) cc->events.crystalsChanged.Emit();
    }
    if (out.goldSkill) {
        std::string text = "+";
        text += DC::CalcTani(out.skillGold).View();
        ShowGoldText(PoolPosition(goldTextPool), text);
        if (Header* h = Head()) h->SetGold();
    }
    if (!out.acted) {
        battle::PlaySE(2);
        return;
    }
    if (enemyImage) {
        // Quick taps would otherwise stack several bounces on one image. Each tap starts again
        // from 1.1.
        engine().tweens().Kill(enemyImage);
        enemyImage->scale = {1.1f, 1.1f};
        engine().tweens().ScaleTo(*enemyImage, {1, 1}, 0.07f, 0);
    }
    if (out.usedSkill2) {
        SkillMaster* sm = Skills();
        Show(sm->skill2Effect, true);
        sm->skillList[2].usingTimer = 0;
        battle::PlayLongSE(2);
    }
    const TaniText text = DC::CalcTani(out.damage);
    const Vec2 at = PoolPosition(damageTextPool) + tapLanes_.Next();
    // Has to come before DeathCheck, which on a defeat stores the next opponent's strength in
    // maxD; the gauge would then compare the old d with the new maximum.
    UpdateHpBar();
    if (out.healed) {
        if (out.critical) ShowCriticalDamageText(at, text, heelColor);
        else ShowDamageText(at, text, heelColor);
        // A healing tap cannot defeat, so it skips DeathCheck and the hit sounds and shows its
        // number in heelColor.
        return;
    }
    DeathCheck();
    if (out.critical) {
        battle::PlaySE(5);
        ShowCriticalDamageText(at, text, damageColor);
    } else {
        battle::PlaySE(rnd.Range(0, 2) == 0 ? 3 : 4);
        ShowDamageText(at, text, damageColor);
    }
}

void MainPanel::FriendDamage(int friendNum) {
    // DeathCheck turns this flag off at once, so when several friends strike together, those after
    // the fatal hit do nothing and the defeat is paid once.
    if (!isTapEnable) return;
    CommonCanvas* cc = Canvas();
    const FriendMaster* f = cc ? cc->friendMasterTable.Find(friendNum) : nullptr;
    if (!f || !cc->characters) return;
    const rules::SkillsInUse skills = SkillsNow();
    const bool heals = HealsFrom(f->ZokuseiNumber, skills);
    const rules::FriendHit hit = rules::FriendHitOn(cc->characters->CalcFriendDamage(friendNum), skills, heals, d, maxD);
    const Color color = hit.healed ? heelColor : damageColor;
    if (!hit.healed) battle::PlayOtherSE(0);
    UpdateHpBar();
    if (!hit.healed) DeathCheck();
    // There may be fewer portraits than friends in the table; such a hit still counts and shows
    // its number.
    if (friendNum < static_cast<int>(friendImageObjectList.size()) && friendImageObjectList[static_cast<size_t>(friendNum)])
        friendImageObjectList[static_cast<size_t>(friendNum)]->Attack(hit.damage, color);
    ShowFriendDamageText(PoolPosition(damageTextPool), DC::CalcTani(hit.damage), color);
}

// ---- defeats ----

void MainPanel::DeathCheck() {
    // Called after each damaging hit; while hit points remain it does nothing. On a defeat it
    // collects the facts, lets the rules pay and advance the record, shows the result by kind of
    // opponent and schedules the next one.
    if (d.damage > 0) return;
    SaveData& sd = Record();
    CommonCanvas* cc = Canvas();
    isTapEnable = false;
    if (anim) anim->SetBool("isDeath", true);
    Show(deathGold, true);

    rules::DefeatIn in;
    in.foe = isAreaBossBattle ? rules::Foe::AreaBoss : isBossBattle ? rules::Foe::StageBoss : rules::Foe::Ordinary;
    in.grade = isRareEnemyBoolInt;
    in.mapNumber = sd.nowMapNumber;
    in.map = enemyMaster;
    in.waitingForBossTry = isWaitBossBattle;
    // Read before bossDeath, which puts the ordinary opponent's gold back into addGold.
    in.gold = addGold;
    in.areaBoss = cc ? cc->bossMasterTable.Find(areaBossTableNumber) : nullptr;
    in.soubiRanks = cc ? &cc->soubiRareRankList : nullptr;
    // A boss fight ends here: the next opponent grows from the strength saved before it.
    rules::Strength next = in.foe == rules::Foe::Ordinary ? rules::Strength{maxD, addGold}
                                                          : rules::Strength{taihiD, taihiAddGold};
    // The win and its count go into the record before the victory dialog
    // saves its stones: a crash in between must not leave the reward
    // without the win, or the boss could be fought and paid again.
    const rules::DefeatOut out = rules::Defeat(sd, in, next, TotalsNow(), engine().random());

    auto shake = [this](float seconds) {
        // Killing a running shake can leave the panel off its place, so it is first put back to
        // restPos_. Otherwise each interrupted shake would push the panel further away.
        engine().tweens().Kill(&node());
        node().pos = restPos_;
        engine().tweens().ShakePosition(node(), {12, 12}, seconds);
    };
    if (in.foe == rules::Foe::AreaBoss) {
        battle::PlayBGM(0);
        battle::PlayLongSE(1);
        shake(1.0f);
        if (cc) cc->events.areaBossFell.Emit();
        bossDeath();
        // The time used is taken while bossTimer still holds the rest: with 30 s allowed and 12 s
        // left, 18 is reported. The reset to 0 further down must stay after this.
        if (cc) cc->events.areaBossWon.Emit(areaBossTableNumber, maxBossTime - bossTimer);
        if (cc) cc->events.areaBossFightEnded.Emit();
        isAreaBossBattle = false;
    } else {
        if (out.soubiDrop) {
            battle::PlayLongSE(0);
            ItemGet(1);
            // A negative number means no equipment was found, and it must not enter the saved
            // stock list.
            if (out.soubi >= 0) Header::GetSoubiStok(out.soubi);
        }
        if (in.foe == rules::Foe::StageBoss) {
            battle::PlayLongSE(1);
            shake(0.8f);
            isBossBattle = false;
            bossDeath();
            if (out.kakera) {
                battle::PlayLongSE(0);
                if (Node* n = cc ? InstantiateLocalized(engine(), "Effect/BossKakeraEffect", cc->node()) : nullptr) {
                    auto& e = n->AddComponent<BossKakeraEffect>();
                    e.bossImage = n->Find("Boss");
                    e.Init(sd.nowMapNumber);
                }
            }
            sd.Save();
        } else {
            // Cleared now that the rules have used the grade; the next SetEnemySprite draws a new
            // one.
            isRareEnemyBoolInt = 0;
        }
    }
    // Must follow bossDeath, which has just put back the saved strength. What counts is next, as
    // Defeat left it.
    maxD = next.hp;
    addGold = next.gold;
    std::string text = "+";
    text += DC::CalcTani(out.reward).View();
    ShowGoldText(PoolPosition(goldTextPool), text);
    bossTimer = 0;
    cor = engine().routines().Start(this, EnemyReCreate());
    if (Header* h = Head()) h->SetGold();
    if (cc) cc->events.menusChanged.Emit();
}

int DropSelect::SelectDropSoubiNumber(int mapNumber) {
    CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
    const EnemyMaster* row = cc ? cc->enemyMasterTable.Find(mapNumber) : nullptr;
    if (!row) return -1;
    return rules::DrawSoubi(*row, mapNumber, cc->soubiRareRankList, cc->engine().random());
}

// ---- floating texts ----

namespace {
constexpr float kTextMargin = 8;  // floating numbers stay this far inside the screen
constexpr float kTextGap = 6;     // between two floating numbers
constexpr float kFriendSpreadX = 220, kFriendSpreadY = 180;  // the friend numbers' random spread

// Takes a number from the pool and shows it; nothing when the pool is full.
// outline null keeps the template's outline colour. The placement of the
// number's parent, which placing the number leaves as it was, goes to
// parentWorldOut when given.
DamageTextObject* ShowText(DamageTextPool* pool, Vec2 pos, std::string_view amount, const Color* outline,
                           Vec2 scale, Transform* parentWorldOut = nullptr) {
    DamageTextObject* t = pool ? pool->GetInstance() : nullptr;
    if (!t) return nullptr;
    t->SetText(amount);
    if (outline) t->SetColor(*outline);
    // The scale is set before placing, so KeepOnScreen judges the number at its final size.
    t->node().scale = scale;
    // Worked out once and used for both placing steps, which move the number but not its parent.
    const Transform parentWorld = t->node().ParentWorldTransform();
    SetWorldPosition(t->node(), pos, parentWorld);
    KeepOnScreen(t->node(), kTextMargin, parentWorld);
    if (parentWorldOut) *parentWorldOut = parentWorld;
    return t;
}
}  // namespace

void MainPanel::ShowDamageText(Vec2 pos, std::string_view amount, Color c) {
    ShowText(damageTextPool, pos, amount, &c, {1, 1});
}

void MainPanel::ShowCriticalDamageText(Vec2 pos, std::string_view amount, Color c) {
    ShowText(criticalDamageTextPool, pos, amount, &c, {1, 1});
}

// Offsets are drawn x first, then y; "up" on screen is -y in design pixels.
// A full pool draws nothing, so the random numbers are drawn only for a shown text.
void MainPanel::ShowFriendDamageText(Vec2 pos, std::string_view amount, Color c) {
    Transform parentWorld;  // nothing below moves the number's parent
    DamageTextObject* t = ShowText(friendDamageTextPool, pos, amount, &c, {0.6f, 0.6f}, &parentWorld);
    if (!t) return;
    // Moves the number from its first place to a random one up to 220 to either side and up to 180
    // above. For pos (540, 900), dx -100 and dy 50 it lands at (440, 850).
    Random& rnd = engine().random();
    const float dx = rnd.Range(-kFriendSpreadX, kFriendSpreadX);
    const float dy = rnd.Range(0.0f, kFriendSpreadY);
    Node& placed = t->node();
    SetWorldPosition(placed, {pos.x + dx, pos.y - dy}, parentWorld);
    KeepOnScreen(placed, kTextMargin, parentWorld);
    // Friends hit often and at once: a number that would run into another
    // one still on screen moves to the nearest free place within the same
    // spread. When the spread is full it is not shown at all: the hit shows
    // on the friend's portrait anyway, and a pile of numbers reads as none.
    // Tap numbers rise fast through their whole side of the opponent: while
    // one is up, its column is taken from top to bottom.
    std::vector<Rect>& taken = taken_;
    // clear() keeps the vector's capacity, so frequent friend hits need not allocate each time.
    taken.clear();
    for (const DamageTextPool* p : {damageTextPool, criticalDamageTextPool})
        if (p) p->RectsInUse(taken);
    // Only the tap numbers are in the list at this point. The friend numbers are added after this
    // loop so that they keep their real height.
    for (Rect& r : taken) r = {r.x, 0, r.w, kDesignHeight};
    // The new number is itself in use by now, so it is passed along to be left out; it would
    // otherwise collide with itself.
    if (friendDamageTextPool) friendDamageTextPool->RectsInUse(taken, &t->node());
    // Nor does a number rise into the friends' portraits.
    const float rise = std::max(0.0f, -t->motion.move.y);
    // The portraits hang from one strip: its placement is worked out once,
    // in the steps WorldRect takes from the root down.
    if (friendBG && friendBG->ActiveInHierarchy()) {
        const Node* lastStrip = nullptr;
        Transform stripWorld;
        for (const FriendImage* f : friendImageObjectList) {
            if (!f || !f->friendImage || !f->node().ActiveSelf()) continue;
            const Node& picture = *f->friendImage;
            const Node* holder = picture.parent();
            Rect r;
            if (holder && holder->parent()) {
                if (holder->parent() != lastStrip) {
                    lastStrip = holder->parent();
                    stripWorld = lastStrip->WorldTransform();
                }
                r = picture.RectOf(picture.TransformUnder(holder->TransformUnder(stripWorld)));
            } else {
                r = picture.WorldRect();
            }
            // y grows downwards, so the added height blocks the space below a portrait from which
            // a number would rise into it. A portrait at y 100 with height 80 and a rise of 60 is
            // taken from 100 to 240.
            taken.push_back({r.x, r.y, r.w, r.h + rise});
        }
    }
    const Rect glyphs = t->TextRect(placed.TransformUnder(parentWorld));
    const Vec2 at = glyphs.Center();
    // The same area the random offsets cover: for pos (540, 900), x from 320 to 760 and y from 720
    // to 900.
    const Rect spread{pos.x - kFriendSpreadX, pos.y - kFriendSpreadY, 2 * kFriendSpreadX, kFriendSpreadY};
    const std::optional<Vec2> to = FreeSpot(at, {glyphs.w, glyphs.h}, taken, spread, kTextGap);
    if (!to) {
        // The number has already been taken from the pool and placed, so it must be closed, not
        // just skipped.
        t->SetClose();
        return;
    }
    if (to->x != at.x || to->y != at.y)
        SetWorldPosition(placed, placed.RectOf(placed.TransformUnder(parentWorld)).Center() + (*to - at), parentWorld);
}

void MainPanel::ShowGoldText(Vec2 pos, std::string_view amount) { ShowText(goldTextPool, pos, amount, nullptr, {1, 1}); }

void MainPanel::ShowTapEffect(Vec2 pos) {
    if (tapEffectPool) ShowTapEffect(pos, tapEffectPool->node().WorldTransform());
}

void MainPanel::ShowTapEffect(Vec2 pos, const Transform& poolWorld) {
    Node* n = tapEffectPool ? tapEffectPool->GetInstance() : nullptr;
    if (!n) return;
    Random& rnd = engine().random();
    const float dx = rnd.Range(-170.0f, 170.0f);
    const float dy = rnd.Range(0.0f, 160.0f);
    const Vec2 to{pos.x + dx, pos.y - dy};
    // The transform passed in fits only bursts that hang directly under the pool; for another
    // parent the placement is worked out afresh.
    if (n->parent() == &tapEffectPool->node()) SetWorldPosition(*n, to, poolWorld);
    else SetWorldPosition(*n, to);
    n->scale = {1, 1};
}

}  // namespace qv
