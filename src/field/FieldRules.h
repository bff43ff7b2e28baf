#pragma once
// The field's rules as plain functions: which way the hero (or a person)
// faces, which frame of a walk sheet shows, the camera's size and where it
// looks, one step of the hero's walk, and what opening a chest gives. Nothing
// here reads the clock, the engine or the physics world; each function changes
// only what its comment names.
#include <array>

#include "battle/BattleRules.h"
#include "model/Masters.h"
#include "model/SaveData.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace qv::field {

// Facings: the first frame of that direction's row in a 12-frame walk sheet
// (three frames each for down, left, right and up).
inline constexpr int kFaceDown = 0, kFaceLeft = 3, kFaceRight = 6, kFaceUp = 9;
// Frame offsets within a row, one per walk step.
inline constexpr std::array<int, 4> kWalkCycle{1, 0, 1, 2};

// Degrees from p1 to p2: atan2(dy, dx) x 57.29578.
float GetAim(Vec2 p1, Vec2 p2);
// Facing for an angle in degrees: (-135, -45) down; <= -135 or >= 135 left;
// (45, 135) up; [-45, 45] right.
int FacingFromAngle(float degrees);
// The sheet frame shown at walk step `step` (taken modulo 4) facing `facing`.
int WalkSprite(int facing, int step);
// The walk step after `step`: 0, 1, 2, 3, 0, ...
int NextWalkStep(int step);

// Orthographic size that fits the design (width x height pixels at
// pixelPerUnit) to a screen: the design height on a screen taller than the
// design, the design width on a wider one. Any size of 0 or less: the plain
// design height.
float CameraFitSize(Vec2 screen, float width = 900, float height = 1600, float pixelPerUnit = 200);

// One walking step: `from` moved toward `to` by at most maxStep.
Vec2 StepToward(Vec2 from, Vec2 to, float maxStep);
// The camera eased toward its target by the fraction clamp(dt x 7, 0, 1) of
// the remaining distance.
Vec2 EaseCamera(Vec2 camera, Vec2 target, float dt);

// The screen band between the battle panel and the footer (design pixels)
// where the field shows.
struct FieldBand {
    float top = 960;
    float bottom = 1480;
};
// Where the camera looks so that `hero` (world) appears at the band's centre
// on a camera of pixelsPerUnit, then limited so that the band shows nothing
// outside a map of mapSize world units (centred on an axis where the map is
// smaller than the band). A zero mapSize sets no limit.
Vec2 CameraTarget(Vec2 hero, Vec2 mapSize, float pixelsPerUnit, FieldBand band = {});

// What a chest gave.
struct ChestOpening {
    bool opened = false;  // false: it was open already and nothing changed
    int soubi = -1;       // the equipment drawn, -1 when none could be drawn
};
// Opens chest `chest` (its index in dropSoubiList): sets the flag, draws an
// equipment with row's drop rates (DrawSoubi) and raises that equipment's
// level by one. A chest already open, or an index outside the list (logged),
// changes nothing and draws nothing. Does not save.
ChestOpening OpenChest(SaveData& sd, int chest, const EnemyMaster& row, const rules::SoubiRanks& ranks, Random& rnd);
// The drop row every chest draws with, whatever map it stands on.
inline constexpr int kChestDropRow = 5;

}  // namespace qv::field
