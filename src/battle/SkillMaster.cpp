/*
 * Takes the hero's skills through acting, cooling down and ready, with their levels and cool-down
 * ends kept in the save record. SkillUse starts a skill, and Update ends it and runs the cool-down
 * on frame time. Cost and power are not read from the record: Init rebuilds them by replaying
 * LevelUp once per saved level.
 */
#include "battle/SkillMaster.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleUtil.h"
#include "battle/CommonCanvas.h"
#include "model/GameClock.h"
#include "battle/Header.h"
#include "platform/Engine.h"

namespace qv {

using battle::A;
using battle::Item;
using battle::Record;

static_assert(std::ranges::all_of(kSkillConfigs, [](const SkillConfig& c) { return c.maxLevel <= SaveBounds::kSkillLevelMax; }),
              "a loaded record would lose skill levels");

Skill Skill::FromConfig(int num, const SkillConfig& c) {
    Skill s;
    s.maxLevel = c.maxLevel;
    s.unlockLevel = c.unlockLevel;
    s.limitTime = c.limitTime;
    s.waitTime = c.waitTime;
    s.defaultRate = c.defaultRate;
    s.defaultGold = c.defaultGold;
    s.levelUpGoldRate = c.levelUpGoldRate;
    s.configuredPower = c.skillPower;
    s.skillUpAmount = c.skillUpAmount;
    // Has to equal the skill's position in skillList, because callers index the list by number
    // while the record is looked up by skillNum.
    s.skillNum = num;
    s.skillPower = c.skillPower;
    s.usingTimer = static_cast<float>(c.limitTime);
    s.SetNeedGold();
    return s;
}

// Cost compounds while power grows by a fixed step. With cost 100, rate 0.5, power 10 and step 2,
// two levels give cost 225 and power 14.
void Skill::LevelUp() {
    needGoldSet = DamageCalcMaster::CalcBairitu(needGoldSet, levelUpGoldRate);
    skillPower += skillUpAmount;
}

SkillMaster::SkillMaster() {
    for (size_t i = 0; i < kSkillConfigs.size(); ++i)
        skillList.push_back(Skill::FromConfig(static_cast<int>(i), kSkillConfigs[i]));
}

Node* SkillMaster::EffectOf(int num) const {
    switch (num) {
        case 1: return goldUpEffect;
        case 3: return skill3Effect;
        case 5: return skill5Effect;
        default: return nullptr;
    }
}

void SkillMaster::Init() {
    SaveData& sd = Record();
    for (Skill& s : skillList) {
        // Cost and power go back to their base values first, so calling Init again does not stack
        // levels on top of earlier ones.
        s.SetNeedGold();
        s.skillPower = s.configuredPower;
        const SkillData& data = Item(sd.skillDataList, s.skillNum);
        for (int l = 0; l < data.skillLevel; ++l) s.LevelUp();
        // With the clock at 0 the subtraction would turn the whole saved moment into waiting time.
        // Otherwise, usedTime 1600 at nowtime 1000 leaves 600 s.
        if (GameClock::nowtime != 0) {
            const std::int64_t left = static_cast<std::int64_t>(data.usedTime) - GameClock::nowtime;
            if (left > 0) {
                s.isWaiting = true;
                s.waitTimer = static_cast<float>(left);
            }
        }
    }
}

void SkillMaster::SkillUse(int num) {
    if (num < 0 || num >= static_cast<int>(skillList.size())) return;
    Skill& s = skillList[static_cast<size_t>(num)];
    s.usingTimer = static_cast<float>(s.limitTime) + A(kAbilitySkillTime);
    s.isUsing = true;
    s.isWaiting = false;
    const double since = engine().time().realtimeSinceStartup;
    const double end = since + s.waitTime - A(kAbilitySkillWaitCut);
    // With nowtime 1000, 50 s since startup, waitTime 600 and a cut of 30, usedTime becomes 1620.
    Item(Record().skillDataList, num).usedTime = static_cast<int>(GameClock::nowtime + static_cast<std::int64_t>(std::trunc(end)));
    Record().Save();
}

void SkillMaster::ShowEffect(int num) { battle::Show(EffectOf(num), true); }

void SkillMaster::SkillLevelUp(int num) {
    if (num < 0 || num >= static_cast<int>(skillList.size())) return;
    Skill& s = skillList[static_cast<size_t>(num)];
    SaveData& sd = Record();
    // Payment comes before LevelUp, which raises needGoldSet to the price of the following level.
    sd.goldSet = DamageCalcMaster::CalcMainasu(sd.goldSet, s.needGoldSet);
    Item(sd.skillDataList, num).skillLevel += 1;
    s.LevelUp();
    sd.Save();
    if (Header::s_header) Header::s_header->SetGold();
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas) cc->events.menusChanged.Emit();
}

// Only cool-downs are shortened; a skill that is acting keeps its remaining time. A timer pushed
// below 0 is set to 0 by the next Update, which also makes the skill ready.
void SkillMaster::BackGroundTimeCheck() {
    for (Skill& s : skillList)
        if (s.waitTimer > 0) s.waitTimer -= backGroundTime;
    backGroundTime = 0;
}

// A skill that is acting is not stopped, and Update still gives it a cool-down when it ends.
void SkillMaster::SetSkillTaikiOff() {
    SaveData& sd = Record();
    for (Skill& s : skillList) {
        s.waitTimer = 0;
        s.isWaiting = false;
        Item(sd.skillDataList, s.skillNum).usedTime = 0;
    }
}

void SkillMaster::Update(float dt) {
    for (Skill& s : skillList) {
        if (s.isUsing) {
            s.usingTimer -= dt;
            // The cool-down begins only once the acting time is over, and its first countdown step
            // falls on the next frame.
            if (s.usingTimer <= 0) {
                battle::Show(EffectOf(s.skillNum), false);
                s.isWaiting = true;
                s.isUsing = false;
                s.usingTimer = static_cast<float>(s.limitTime);
                s.waitTimer = static_cast<float>(s.waitTime) - A(kAbilitySkillWaitCut);
            }
        } else {
            if (s.waitTimer > 0) {
                s.isWaiting = true;
                s.waitTimer -= dt;
            }
            // Also catches a wait that began at 0 or below (a wait cut larger
            // than waitTime): the skill is ready again on the next frame.
            if (s.waitTimer <= 0) {
                s.isWaiting = false;
                s.waitTimer = 0;
            }
        }
    }
}

}  // namespace qv
