#pragma once
// The hero's six active skills: learned and levelled with gold, used from the
// hero menu, then acting for limitTime seconds and cooling down waitTime
// seconds. The end of a cool-down is also saved as a moment on the game clock
// (usedTime), so a cool-down survives a restart of the app; durations do not.
#include <vector>

#include "battle/BattleConfig.h"
#include "battle/BattleState.h"
#include "model/DamageSet.h"
#include "platform/Node.h"

namespace qv {

struct Skill {
    // Configuration (authored in BattleConfig.h).
    int maxLevel = 0;
    int unlockLevel = 0;
    int limitTime = 0;
    int waitTime = 0;
    float defaultRate = 0, defaultGold = 0;
    float levelUpGoldRate = 0;
    float configuredPower = 0;  // skillPower as set up; rebuilding starts from it
    float skillUpAmount = 0;
    int skillNum = 0;

    // State.
    float skillPower = 0;
    float waitTimer = 0;
    float usingTimer = 0;
    bool isUsing = false;
    bool isWaiting = false;
    DamageSet needGoldSet;

    static Skill FromConfig(int num, const SkillConfig& c);
    // needGoldSet = (defaultRate, defaultGold).
    void SetNeedGold() { needGoldSet = DamageSet(defaultRate, defaultGold); }
    // The next level: cost x (1 + levelUpGoldRate), power + skillUpAmount.
    void LevelUp();
    // Learned and neither acting nor cooling down.
    bool IsReady(int savedLevel) const { return savedLevel > 0 && !isUsing && !isWaiting; }
};

class SkillMaster : public Component {
public:
    // Start of the current background stay (seconds since app start), then,
    // after resume, its length until BackGroundTimeCheck uses it up.
    static constexpr StateRef<&BattleState::backGroundTime> backGroundTime{};

    std::vector<Skill> skillList;  // skills 0..5 by number
    Node* goldUpEffect = nullptr;  // skill 1
    Node* skill2Effect = nullptr;  // skill 2 (its Skill2Effect ends itself)
    Node* skill3Effect = nullptr;
    Node* skill5Effect = nullptr;

    // Builds skillList from the authored configuration.
    SkillMaster();

    // Levels, costs and cool-downs from the record (start-up, reincarnation).
    void Init();
    // Starts skill num and saves its cool-down end. The caller (the skill
    // button) checks that it is ready and shows its effect (ShowEffect).
    void SkillUse(int num);
    // Shows the standing effect object of skill 1, 3 or 5.
    void ShowEffect(int num);
    // Pays needGoldSet and raises the level; saves. The caller checks the
    // price, maxLevel and unlockLevel.
    void SkillLevelUp(int num);
    // Shortens cool-downs by the background time, then clears it.
    void BackGroundTimeCheck();
    // Ends every cool-down at once (in memory and in the record; not saved).
    void SetSkillTaikiOff();

    bool IsUsing(int num) const { return num >= 0 && num < static_cast<int>(skillList.size()) && skillList[num].isUsing; }
    float Power(int num) const { return skillList[static_cast<size_t>(num)].skillPower; }

    void Update(float dt) override;

private:
    Node* EffectOf(int num) const;
};

}  // namespace qv
