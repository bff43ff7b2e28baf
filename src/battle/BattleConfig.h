#pragma once
// The battle's authored values in one place: the six skills, the floating-text
// pools, the opponent scales and colours, and the music of each map. These are
// data of the build (what a scene file would hold), tuned for play; the rules
// that read them live in the classes that name them.
#include <array>

#include "platform/Math.h"

namespace qv {

struct SkillConfig {
    int maxLevel;
    int unlockLevel;       // hero level needed to learn it
    int limitTime;         // seconds it acts
    int waitTime;          // seconds it cools down afterwards
    float defaultRate;     // cost of learning, as a big number (rate, gold)
    float defaultGold;
    float levelUpGoldRate; // cost x (1 + rate) per level
    float skillPower;      // power at level 0
    float skillUpAmount;   // power added per level
};

// Skill n is entry n. Learning costs sit a little above the hero's own level
// cost at the unlock level, and each level costs 2.5x the last, so a skill
// level competes with a handful of hero levels. Durations are short against
// the cool-downs: a skill is a burst the player times, not a standing bonus.
inline constexpr std::array<SkillConfig, 6> kSkillConfigs = {{
    // 0: every tap x (1 + p)
    {30, 10, 30, 300, 0, 900.0f, 1.5f, 1.0f, 0.5f},
    // 1: every tap pays 0.1 x (1 + p) of the opponent's gold
    {30, 25, 30, 600, 1, 14.0f, 1.5f, 0.5f, 0.3f},
    // 2: the next damaging tap x (1 + p), then the skill ends
    {30, 50, 60, 180, 2, 4.0f, 1.5f, 50.0f, 10.0f},
    // 3: every friend hit x (1 + p)
    {30, 75, 30, 300, 2, 300.0f, 1.5f, 1.0f, 0.5f},
    // 4: critical chance + p percentage points
    {30, 100, 30, 450, 3, 8.0f, 1.5f, 20.0f, 2.0f},
    // 5: area-boss attributes that heal are ignored; the power is not read
    {10, 150, 45, 600, 4, 1.0f, 1.5f, 0.0f, 0.0f},
}};

struct PoolConfig {
    int maxCount;
    int prepareCount;
    int interval;
};

// A tap at 10 per second with a 0.7 s rise keeps about 7 damage texts alive;
// 30 friends with 1-3 s timers keep about 15 friend texts alive. The caps sit
// well above that so a burst shows every number, and trimming every few
// seconds gives back what a burst left behind.
inline constexpr PoolConfig kDamageTextPool{40, 12, 5};
inline constexpr PoolConfig kCriticalTextPool{12, 3, 5};
inline constexpr PoolConfig kFriendTextPool{60, 20, 5};
inline constexpr PoolConfig kGoldTextPool{30, 8, 5};
inline constexpr PoolConfig kTapEffectPool{30, 8, 5};

// The music a map's scene plays when it starts. Music 0 is the normal battle,
// 1 the area boss, 2 the PvP result; from 3 on one track per map theme.
inline constexpr int kMapBgmFirst = 3;
inline constexpr int kMapThemeSize = 3;  // maps per theme
inline constexpr int kMapThemeTracks = 5;
constexpr int MapBgmNumber(int map) { return kMapBgmFirst + (map / kMapThemeSize) % kMapThemeTracks; }

// The number of "MapN" scenes; the enemy table has at most this many rows.
inline constexpr int kMapSceneCount = 20;

// The rewarded-video stand-in of the window: how long its video runs.
inline constexpr float kVideoSeconds = 15.0f;

}  // namespace qv
