#pragma once
// Battle effects: bursts in frames, skill overlays, glows and banners.
#include "Core.h"

namespace qv::assetgen {

constexpr int kBurstFrames = 6;
Image DrawTapBurst(int frame);       // 32 x 32
Image DrawCriticalBurst(int frame);  // 48 x 48
Image DrawGoldBurst(int frame);      // 48 x 48
Image DrawSkillEffect(int skill);    // 64 x 64
Image DrawReincarnation();           // 64 x 96
Image DrawTitleGlow();               // 95 x 95
constexpr int kSpinnerFrames = 8;
Image DrawLoadSpinner(int frame);    // 32 x 32: a ring of dots, the bright one at `frame`
Image DrawDangerBand();              // 150 x 28
Image DrawWinStamp(bool emblem);     // 64 x 32: emblem only, or "WIN!"

}  // namespace qv::assetgen
