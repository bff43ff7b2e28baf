#pragma once
// The PvP fight's panel: the boss an opponent set as defender, tapped by the
// player and hit by the player's friends for 20 seconds, and the result card
// at the end. The rules (TaisenRules.h) decide every hit and the end; the
// panel shows them, posts the result to the opponent's server record and
// saves the record.
//
// It belongs to the battle interface and lives as long as it, hidden outside
// a fight. Init starts a fight; 2.5 s later hits count; a win or the time
// limit ends it once; 1.6 s later the card shows and the record is saved;
// the card's close button hides the panel. isTaisenNow holds from Init until
// that close, and while it holds the normal battle's friend attacks and boss
// timer stand still.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/BattleState.h"
#include "battle/TaisenRules.h"
#include "online/SeverUserData.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/Routine.h"

namespace qv {

class DamageTextPool;
class EffectPool;
class FriendImage;

// The result card: five texts, filled by the panel.
class TaisenResultPanel : public Component {
public:
    Node* title = nullptr;
    Node* nokoriHp = nullptr;  // remaining hit points (empty after a win)
    Node* totalDamage = nullptr;
    Node* tapCount = nullptr;
    Node* ball = nullptr;  // white balls won
    // Binds the card's texts under its node; false (logged) when one is missing.
    bool Bind();
};

class TaisenPanel : public Component {
public:
    static constexpr StateRef<&BattleState::isTaisenNow> isTaisenNow{};

    // The result texts, by language (ja, en, zh, ko).
    using Texts = std::array<std::string_view, 4>;
    static constexpr Texts s1{"勝利", "WIN", "WIN", "WIN"};
    static constexpr Texts s2{"敗北", "LOSE", "LOSE", "LOSE"};
    static constexpr Texts s3{"残りHP", "The remaining HP", "其余的HP", "남은 HP"};
    static constexpr Texts s4{"合計ダメージ", "Total Damage", "总伤害", "총 데미지"};
    static constexpr Texts s5{"タップ回数", "Tap Count", "龙头次数", "도청 수"};
    static constexpr Texts s6{"回", "", "", ""};

    // Scene bindings.
    Node* taisenMoveEffect = nullptr;  // shown during the lead-in
    TaisenResultPanel* taisenResultPanel = nullptr;
    DamageTextPool* damageTextPool = nullptr;
    DamageTextPool* criticalDamageTextPool = nullptr;
    DamageTextPool* friendDamageTextPool = nullptr;
    DamageTextPool* goldTextPool = nullptr;
    EffectPool* tapEffectPool = nullptr;
    Node* enemyImage = nullptr;  // the boss picture, also the tap target
    Node* enemyHpBar = nullptr;
    Node* timeBar = nullptr;
    Node* timeBG = nullptr;
    Node* enemyHpText = nullptr;
    Node* timeText = nullptr;
    Node* enemyNameText = nullptr;
    Node* friendBG = nullptr;  // its children are the friend portraits
    std::vector<FriendImage*> friendImageObjectList;

    Color damageColor{255, 30, 30, 255};
    Color heelColor{30, 30, 255, 255};

    // Builds the panel from its layout under the battle interface's root,
    // hidden, with its components bound; nullptr (logged) without a layout.
    static TaisenPanel* Build(Node& canvas);
    // Collects the friend portraits (children of friendBG, in order) once
    // the strip is built.
    void Awake();
    void OnDestroy() override;

    // Starts a fight against the opponent record (its int_boss and
    // int_kakera, filled by SetIntegerData). Refused, with one log line and
    // nothing changed, when a fight is already running or the record's boss
    // lies outside both tables; returns whether the fight started. Sets the
    // record's isTaisenEndBoolInt (saved at the end).
    bool Init(const SeverUserData& opponent);
    // Ends the lead-in: hits count.
    void BattleStart();
    // One tap on the boss picture; one attack of friend friendNum. Both are
    // ignored outside the fighting phase.
    void TapDamage();
    void FriendDamage(int friendNum);
    // End the fight as a win (hit points at 0 or below) or a loss; each does
    // nothing once the fight has ended or before it runs.
    void DeathCheck();
    void TimeUp();
    // Fills and shows the result card, saves the record.
    void SetEnd();
    // The card's close button: the panel hides, isTaisenNow ends.
    void TaisenClose();

    void SetEnemyHpBar(float f, std::int32_t t);
    void SetTimeBar(float f, float t);
    void ShowDamageText(Vec2 pos, std::string_view amountString, Color c);
    void ShowCriticalDamageText(Vec2 pos, std::string_view amountString, Color c);
    void ShowFriendDamageText(Vec2 pos, std::string_view amountString, Color c);
    // A hit of attribute zNum heals when its flag is 1.
    static bool ZokuseiCheck(int zNum) { return zNum == 1; }

    // Friend timers and the clock, while hits count.
    void Update(float dt) override;

    bool isTapEnable() const { return fight_.phase == rules::TaisenPhase::Fighting; }
    const rules::TaisenFight& fight() const { return fight_; }
    const SeverUserData& opponent() const { return opponent_; }

private:
    Routine StartAfterLeadIn();
    Routine EndAfterDelay();
    void ShowTap(const rules::TaisenHit& hit);
    void ShowFriendHit(int friendNum, const rules::TaisenHit& hit);
    void ShowEnd(rules::TaisenEnd how);
    void UpdateHpBar();
    Vec2 PoolPosition(const Component* pool) const;
    void PostResult(int result);

    rules::TaisenFight fight_;
    SeverUserData opponent_;
    Vec2 enemyRestPos_{};
    std::vector<std::unique_ptr<FriendImage>> portraits_;  // behind friendImageObjectList
};

}  // namespace qv
