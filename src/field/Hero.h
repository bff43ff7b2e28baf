#pragma once
// The hero of the field: one world-space node that survives every scene
// change (persistent root, drawn between the field and what stands above it),
// its picture "CharaImage" from the walk sheet "Hero/<avatar>", its dynamic
// body (tag "Hero") and the touch marker nextPoint, a world-space node of its
// own. TouchPoint steers it toward the first touch over the field, walks it
// there step by step so walls stop it, and keeps the field camera on it.
#include <array>
#include <vector>

#include "field/FieldState.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Routine.h"

namespace qv::field {
class PhysicsBody;
}

namespace qv {

class TouchPoint : public Component {
public:
    // While true, a touch over the field steers the hero.
    static constexpr StateRef<&FieldState::isHeroMoveEnable> isHeroMoveEnable{};

    Camera* mainCamera = nullptr;
    Node* nextPoint = nullptr;        // the touch marker
    Vec2 cameraPoint{};               // where the camera eases to (world)
    float speed = 3;                  // speed / 100 world units per physics step
    Vec2 vec{};                       // the destination (world)
    int stateNumber = 0;              // the facing (0 down, 3 left, 6 right, 9 up)
    Node* sp = nullptr;               // "CharaImage"
    int spriteNum = 0;                // walk step 0..3
    std::vector<Sprite> charaImageList;
    std::array<int, 4> intList{1, 0, 1, 2};
    float changerSeconds = 0.18f;     // the walk animation's rate
    field::PhysicsBody* body = nullptr;

    // Finds sp, stops the hero; the marker and the camera already live in
    // the persistent root.
    void Init();
    // Reloads the sheet of the current avatar (SaveData::heroAvatarNumber).
    void SetHeroImage();
    // The camera onto cameraPoint at once.
    void SetCameraPosition();
    static void SetHeroMoveEnable(bool b) { isHeroMoveEnable = b; }
    // Stops the hero after 0.1 s (destination = where it stands, marker
    // hidden); the touch that was steering steers no more until it lifts.
    void DefaultNextPoint();
    static float GetAim(Vec2 p1, Vec2 p2);
    // The next frame of the walk cycle.
    void Changer();

    // The hero's centre in world units (its body's position).
    Vec2 Position() const;
    // Puts the hero's centre at p (and its destination there) and moves
    // cameraPoint with it; the camera itself is not moved.
    void PlaceAt(Vec2 p);
    // Recomputes cameraPoint from the hero's position and the current map.
    void UpdateCameraPoint();

    void Update(float dt) override;
    void FixedUpdate(float dt) override;

private:
    Routine StopRoutine();
    void ShowSprite();
    RoutineHandle stop_;
    bool steering_ = false;  // the current touch began over the field
    Vec2 restingAt_{-1e9f, -1e9f};  // where the last physics step found the hero
    float changerTime_ = 0;
};

class Hero : public Component {
public:
    // The single hero of the running game (null before the first map scene).
    static constexpr StateRef<&FieldState::hero> s_hero{};
    TouchPoint* touchPoint = nullptr;

    // Becomes s_hero unless one exists (then destroys its own node).
    void Awake();
    // Loads the avatar's sheet once the hero has started.
    void Start() override;
    void OnDestroy() override;
};

namespace field {
// The hero, made in the persistent root (with its marker, body and camera
// fit) the first time a field scene asks for it; afterwards the same one.
Hero& EnsureHero(Engine& engine);
// Stops the hero if there is one (DefaultNextPoint); nothing otherwise.
void StopHero();
// Node names of the hero and its marker in the persistent root.
inline constexpr const char* kHeroNode = "Hero";
inline constexpr const char* kTouchMarkerNode = "TouchMarker";
inline constexpr const char* kHeroTag = "Hero";
}  // namespace field

}  // namespace qv
