#pragma once
// The battle panel: always exactly one opponent. It asks the battle's rules
// (BattleRules.h) where that opponent comes from (map, stage, stage bosses
// every tenth stage, rare grades, area bosses), what a tap or a friend's hit
// does to it and what its defeat pays, and shows the answers: sprites, tweens,
// sounds, floating numbers, popups and friend portraits. Its four static flags
// tell the rest of the game whether taps act and whether a boss fight runs.
//
// Between a defeat (or a lost boss) and the next opponent isTapEnable is
// false: 0.5 s until EnemyCreate, then 0.4 s until taps act again. A pending
// replacement is held in `cor` so that an area boss or a boss try cancels it.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/BattleRules.h"
#include "battle/BattleState.h"
#include "battle/Pools.h"
#include "model/DamageSet.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Routine.h"

namespace qv {

class Animator;
class DamageTextPool;
class EffectPool;
class FriendImage;
struct EnemyMaster;

class MainPanel : public Component {
public:
    // The running game's battle flags (BattleState).
    static constexpr StateRef<&BattleState::isTapEnable> isTapEnable{};
    static constexpr StateRef<&BattleState::isBossBattle> isBossBattle{};
    static constexpr StateRef<&BattleState::isAreaBossBattle> isAreaBossBattle{};
    static constexpr StateRef<&BattleState::isRareEnemyBoolInt> isRareEnemyBoolInt{};  // 0 ordinary, 1-3 rare, super, ultra

    // Scene bindings.
    Node* enemyImage = nullptr;  // its parent carries the opponent's scale
    Node* mapImage = nullptr;
    Animator* anim = nullptr;    // "isDeath": vanish (true) and appear (false)
    Node* deathGold = nullptr;
    Node* friendBG = nullptr;
    std::vector<FriendImage*> friendImageObjectList;
    DamageTextPool* damageTextPool = nullptr;
    DamageTextPool* criticalDamageTextPool = nullptr;
    DamageTextPool* friendDamageTextPool = nullptr;
    DamageTextPool* goldTextPool = nullptr;
    EffectPool* tapEffectPool = nullptr;
    // "Time up" over the opponent when a boss fight's clock runs out; shown
    // for kTimeUpSeconds, through the opponent's exit and the next one's entry.
    Node* timeUpText = nullptr;
    static constexpr float kTimeUpSeconds = 1.1f;

    // The opponent.
    DamageSet d;       // hit points now
    DamageSet maxD;    // full hit points
    DamageSet addGold; // gold of its defeat before bonuses
    DamageSet taihiD, taihiAddGold;  // the strength saved while a boss fight runs
    const EnemyMaster* enemyMaster = nullptr;
    float bossTimer = 0, maxBossTime = 0;
    bool isWaitBossBattle = false;
    std::array<int, 6> areaBossZokuseiList{};
    int areaBossTableNumber = -1;  // boss-table row of the running (or last) area boss
    std::vector<Sprite> enemyImageList;
    Sprite rareEnemy1, rareEnemy2, rareEnemy3;
    RoutineHandle cor;

    Vec2 bossSize{1.8f, 1.8f}, areaBossSize{2.1f, 2.1f}, rareSize{1.6f, 1.6f};
    Color damageColor{255, 30, 30, 255};
    Color heelColor{30, 30, 255, 255};

    // Creation: colours, scales, rare sprites, the portrait list (children of
    // friendBG in order). Run by the scene builder after binding.
    void Awake();
    void OnDestroy() override;

    // Rebuilds the opponent for SaveData.nowMapNumber (each map scene's start).
    void Init();
    void SetNowStageEnemy();
    void EnemyCreate();
    void SetEnemySprite();
    void CreateBoss();
    void PressBossBattleButton();
    void CreateAreaBoss(int areaBossNum);
    void BossLose();
    void bossDeath();
    void SetFriendImageParent();
    void SetFriendImage(int num);
    void TaisenInit();

    // A tap on the opponent's area; a friend's attack.
    void TapDamage();
    void FriendDamage(int friendNum);
    // An area-boss fight runs and flag zNum of its attributes is 1.
    bool ZokuseiCheck(int zNum) const;
    void DeathCheck();

    // Floating numbers and bursts; each shows nothing when its pool is full.
    void ShowDamageText(Vec2 pos, std::string_view amount, Color c);
    void ShowCriticalDamageText(Vec2 pos, std::string_view amount, Color c);
    void ShowFriendDamageText(Vec2 pos, std::string_view amount, Color c);
    void ShowGoldText(Vec2 pos, std::string_view amount);
    void ShowTapEffect(Vec2 pos);

    // The boss timer.
    void Update(float dt) override;

    // The saved stage index of the current map (reads the record).
    int StageIndex() const;
    static bool IsBossStage(int s) { return rules::IsBossStage(s); }

private:
    Routine EnemyReCreate();
    Routine SetTapEnable();
    Routine SetAreaBoss(Sprite sprite);
    void ShowTimeUp();
    Routine HideTimeUp();
    void StartSetTapEnable();
    void SetStageIndex(int s);
    std::string StageText(int shown) const;
    bool HealsFrom(int zokusei, const rules::SkillsInUse& skills) const;
    void UpdateHpBar();
    void SetEnemyScale(Vec2 s);
    void SetEnemySpriteTo(const Sprite& s);
    void ItemGet(int kind);
    Vec2 PoolPosition(const Component* pool) const;
    // ShowTapEffect with the tap pool's world transform at hand.
    void ShowTapEffect(Vec2 pos, const Transform& poolWorld);

    Vec2 restPos_{};  // where the panel stands between shakes
    TapTextLanes tapLanes_;
    std::vector<std::unique_ptr<FriendImage>> portraits_;  // behind friendImageObjectList
    std::vector<Rect> taken_;  // ShowFriendDamageText's, kept between the friends' hits
};

// Picks which equipment drops on a map.
class DropSelect {
public:
    // An equipment number of the rank drawn from the map's thresholds; -1
    // (logged) when that rank has no equipment or the map has no row.
    static int SelectDropSoubiNumber(int mapNumber);
};

}  // namespace qv
