#include "field/FieldRules.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace qv::field {

float GetAim(Vec2 p1, Vec2 p2) { return std::atan2(p2.y - p1.y, p2.x - p1.x) * 57.29578f; }

int FacingFromAngle(float a) {
    if (a > -135 && a < -45) return kFaceDown;
    if (a <= -135 || a >= 135) return kFaceLeft;
    if (a > 45 && a < 135) return kFaceUp;
    return kFaceRight;
}

int WalkSprite(int facing, int step) { return facing + kWalkCycle[static_cast<size_t>(step & 3)]; }

int NextWalkStep(int step) { return (step + 1) & 3; }

float CameraFitSize(Vec2 screen, float width, float height, float pixelPerUnit) {
    if (pixelPerUnit <= 0) pixelPerUnit = 200;
    float size = height * 0.5f / pixelPerUnit;
    if (screen.x <= 0 || screen.y <= 0 || width <= 0 || height <= 0) return size;
    const float design = height / width, actual = screen.y / screen.x;
    if (design < actual) return size;
    return size * (actual / design);
}

Vec2 StepToward(Vec2 from, Vec2 to, float maxStep) {
    const Vec2 d = to - from;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len <= maxStep || len == 0) return to;
    return from + d * (maxStep / len);
}

Vec2 EaseCamera(Vec2 camera, Vec2 target, float dt) {
    const float t = std::clamp(dt * 7.0f, 0.0f, 1.0f);
    return camera + (target - camera) * t;
}

namespace {
// One axis: view centre c sees [c - lo, c + hi] of the map [0, extent].
float Limit(float c, float lo, float hi, float extent) {
    if (extent <= 0) return c;
    if (extent <= lo + hi) return (extent - hi + lo) * 0.5f;  // the band's middle on the map's middle
    return std::clamp(c, lo, extent - hi);
}
}  // namespace

Vec2 CameraTarget(Vec2 hero, Vec2 mapSize, float ppu, FieldBand band) {
    if (ppu <= 0) return hero;
    const float centreY = kDesignHeight * 0.5f;
    const float bandMid = (band.top + band.bottom) * 0.5f;
    // Screen y grows down, world y up: a point below the screen's centre is lower in the world.
    Vec2 c{hero.x, hero.y + (bandMid - centreY) / ppu};
    const float half = kDesignWidth * 0.5f / ppu;
    c.x = Limit(c.x, half, half, mapSize.x);
    // The band shows world y from c - (bottom - centre) / ppu up to c - (top - centre) / ppu.
    const float below = (band.bottom - centreY) / ppu, above = -(band.top - centreY) / ppu;
    c.y = Limit(c.y, below, above, mapSize.y);
    return c;
}

ChestOpening OpenChest(SaveData& sd, int chest, const EnemyMaster& row, const rules::SoubiRanks& ranks,
                       Random& rnd) {
    ChestOpening out;
    if (chest < 0 || chest >= static_cast<int>(sd.dropSoubiList.size())) {
        Log::Warn("chest {} is outside the record's list", chest);
        return out;
    }
    int& flag = sd.dropSoubiList[static_cast<size_t>(chest)];
    if (flag != 0) return out;
    flag = 1;
    out.opened = true;
    out.soubi = rules::DrawSoubi(row, kChestDropRow, ranks, rnd);
    if (out.soubi >= 0 && out.soubi < static_cast<int>(sd.soubiDataList.size())) {
        auto& item = sd.soubiDataList[static_cast<size_t>(out.soubi)];
        if (!item) item.emplace();
        item->level += 1;
    } else {
        out.soubi = -1;
    }
    return out;
}

}  // namespace qv::field
