/*
 * Turns touches into the hero's walk and keeps the camera with it. Update runs per frame and turns
 * a held touch into a destination (vec) and a facing; FixedUpdate runs per physics step and turns
 * vec into a velocity for the body, then eases the camera. The body's position is the one both
 * work from, and the picture only follows the facing and the walk step. EnsureHero assembles all
 * the parts once, in an order that Awake and Init depend on.
 */
#include "field/Hero.h"

#include <cmath>
#include <string>

#include "field/FieldBody.h"
#include "field/FieldRules.h"
#include "field/GameMaster.h"
#include "field/MapScene.h"
#include "model/SaveData.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

namespace {
// The hero's footprint (its body sits in it) and its picture, which stands
// taller than the footprint; world units (one tile is 0.48).
constexpr Vec2 kHeroFoot{0.48f, 0.48f};
constexpr Vec2 kHeroPicture{0.48f, 0.64f};
// A body 0.4 across leaves 0.04 free on each side of a one-tile gap of 0.48.
constexpr float kHeroRadius = 0.2f;
constexpr Vec2 kMarkerSize{0.32f, 0.32f};
constexpr float kMarkerHideDistance = 0.12f;
constexpr double kStopDelay = 0.1;
}  // namespace

void TouchPoint::Init() {
    sp = node().ChildByName("CharaImage");
    if (!sp) Log::Warn("the hero has no CharaImage");
    DefaultNextPoint();
}

void TouchPoint::SetHeroImage() {
    const std::string sheet = "Hero/" + std::to_string(SaveData::Instance().heroAvatarNumber);
    charaImageList = engine().resources().LoadFolder(sheet);
    // The highest frame asked for is 9 + 2 = 11, hence twelve. Only an empty sheet is replaced by
    // Hero/0; a short one stays, and ShowSprite keeps the previous picture where a frame is
    // missing.
    if (charaImageList.size() < 12) {
        Log::Warn("hero sheet {} has {} frames, not 12", sheet, charaImageList.size());
        if (charaImageList.empty()) charaImageList = engine().resources().LoadFolder("Hero/0");
    }
    ShowSprite();
}

void TouchPoint::ShowSprite() {
    // For example, facing 6 at step 3 shows frame 6 + 2 = 8.
    const int i = field::WalkSprite(stateNumber, spriteNum);
    if (!sp || i < 0 || i >= static_cast<int>(charaImageList.size())) return;
    if (!sp->image) sp->image = ImageWidget{};
    sp->image->sprite = charaImageList[static_cast<size_t>(i)].path;
}

// Shows the current step before advancing, so a new facing appears only at the next tick, up to
// changerSeconds later.
void TouchPoint::Changer() {
    ShowSprite();
    spriteNum = field::NextWalkStep(spriteNum);
}

float TouchPoint::GetAim(Vec2 p1, Vec2 p2) { return field::GetAim(p1, p2); }

Vec2 TouchPoint::Position() const {
    if (body) return body->Position();
    return node().pos + node().size * 0.5f;
}

// Clearing the velocity and moving vec along keep the hero from drifting on or walking back to its
// old destination. The camera point comes last because it is computed from the new position.
void TouchPoint::PlaceAt(Vec2 p) {
    if (body) {
        body->SetPosition(p);
        body->SetVelocity({});
    }
    node().pos = p - node().size * 0.5f;
    vec = p;
    UpdateCameraPoint();
}

void TouchPoint::UpdateCameraPoint() {
    const float ppu = mainCamera ? mainCamera->PixelsPerUnit() : 200.0f;
    cameraPoint = field::CameraTarget(Position(), FieldState::Current().mapSize, ppu);
}

void TouchPoint::SetCameraPosition() {
    UpdateCameraPoint();
    if (mainCamera) mainCamera->position = cameraPoint;
}

// Steering ends at once, but vec stays until the routine runs, so the hero may walk on for 0.1 s.
// Stopping the pending routine first makes a repeated call restart that delay.
void TouchPoint::DefaultNextPoint() {
    steering_ = false;
    engine().routines().Stop(stop_);
    stop_ = engine().routines().Start(this, StopRoutine());
}

Routine TouchPoint::StopRoutine() {
    co_await WaitSeconds{kStopDelay};
    vec = Position();
    if (nextPoint) {
        nextPoint->pos = vec - nextPoint->size * 0.5f;
        nextPoint->SetActive(false);
    }
}

void TouchPoint::Update(float dt) {
    changerTime_ += dt;
    // A rate of 0 or less turns the animation off; in the loop below it would never use up the
    // time.
    if (changerSeconds > 0) {
        // A long frame catches up: 0.5 s at 0.18 advances two steps and carries 0.14 over.
        while (changerTime_ >= changerSeconds) {
            changerTime_ -= changerSeconds;
            Changer();
        }
    }

    // Only a touch that began over the field steers, and only until it
    // lifts or the hero is stopped.
    const TouchState& t = engine().touch();
    const field::FieldBand band;
    // Decided only in the frame the touch begins, so a drag that leaves the band goes on steering.
    // The top edge counts as field, the bottom edge does not.
    if (t.began)
        steering_ = !t.overInterface && t.position.y >= band.top && t.position.y < band.bottom &&
                    t.position.x >= 0 && t.position.x < kDesignWidth;
    // Disabling movement leaves steering_ alone, so a touch still held takes over again once
    // movement is enabled.
    if (steering_ && isHeroMoveEnable && mainCamera) {
        // Converted anew each frame, because the moving camera puts a different world point under
        // a still finger.
        vec = mainCamera->ScreenToWorld(t.position);
        if (nextPoint) {
            nextPoint->pos = vec - nextPoint->size * 0.5f;
            nextPoint->SetActive(true);
        }
        stateNumber = field::FacingFromAngle(GetAim(Position(), vec));
    }
    // Comes after the steering, so a tap that begins and lifts within one frame still sets a
    // destination.
    if (!t.down) steering_ = false;
}

void TouchPoint::FixedUpdate(float dt) {
    const Vec2 here = Position();
    // Standing on its destination, not moved since the last step, under a
    // camera that has arrived: nothing to do (the hero mostly stands).
    if (here == restingAt_ && vec == here && (!mainCamera || mainCamera->position == cameraPoint)) return;
    restingAt_ = here;
    if (mainCamera) {
        UpdateCameraPoint();
        Vec2 eased = field::EaseCamera(mainCamera->position, cameraPoint, dt);
        const Vec2 left = cameraPoint - eased;
        // Easing covers only a fraction of the rest each step; the snap, within 0.0001 units, lets
        // the early return above take effect.
        if (left.x * left.x + left.y * left.y < 1e-8f) eased = cameraPoint;  // arrived: a pixel is 0.005
        mainCamera->position = eased;
    }
    if (body && dt > 0) {
        // A velocity that covers the step in one physics step: walls stop it.
        const Vec2 next = field::StepToward(here, vec, speed / 100.0f);
        body->SetVelocity((next - here) * (1.0f / dt));
    }
    const Vec2 d = vec - here;
    if (nextPoint && std::sqrt(d.x * d.x + d.y * d.y) < kMarkerHideDistance) nextPoint->SetActive(false);
}

void Hero::Awake() {
    // A second hero leaves before touchPoint is set, so its Start loads nothing, and the check in
    // OnDestroy keeps it from clearing the real one.
    if (s_hero && s_hero != this) {
        node().Destroy();
        return;
    }
    s_hero = this;
    touchPoint = node().GetComponent<TouchPoint>();
    if (touchPoint) touchPoint->Init();
}

void Hero::Start() {
    if (touchPoint && s_hero == this) touchPoint->SetHeroImage();
}

void Hero::OnDestroy() {
    if (s_hero == this) s_hero = nullptr;
}

namespace field {

Hero& EnsureHero(Engine& engine) {
    if (Hero* h = Hero::s_hero) return *h;
    Node& persistent = engine.scenes().Persistent();

    Node& marker = persistent.AddChild(kTouchMarkerNode);
    marker.worldSpace = true;
    marker.sortOrder = kHeroSortOrder - 1;  // over the field, under the hero
    marker.size = kMarkerSize;
    marker.image = ImageWidget{};
    marker.image->sprite = "Field/touch_marker";
    marker.SetActive(false);

    Node& n = persistent.AddChild(kHeroNode);
    n.worldSpace = true;
    n.sortOrder = kHeroSortOrder;
    n.tag = kHeroTag;
    n.size = kHeroFoot;
    Node& picture = n.AddChild("CharaImage");
    picture.size = kHeroPicture;
    picture.image = ImageWidget{};

    BodyDef def;
    def.type = BodyDef::Type::Dynamic;
    def.radius = kHeroRadius;
    def.tag = kHeroTag;
    def.position = kHeroFoot * 0.5f;
    auto& body = n.AddComponent<PhysicsBody>(def);
    body.Create(def);

    auto& aspect = n.AddComponent<StableAspect>();
    aspect.cam = &engine.camera();
    aspect.Apply();

    // The camera, marker and body are wired before Awake, and TouchPoint is added before Hero,
    // because Awake looks it up and calls Init. Init in turn needs the CharaImage child, and
    // SetHeroImage needs the sp that Init finds.
    auto& tp = n.AddComponent<TouchPoint>();
    tp.mainCamera = &engine.camera();
    tp.nextPoint = &marker;
    tp.body = &body;
    auto& hero = n.AddComponent<Hero>();
    hero.Awake();
    tp.SetHeroImage();
    return hero;
}

void StopHero() {
    if (Hero* h = Hero::s_hero; h && h->touchPoint) h->touchPoint->DefaultNextPoint();
}

}  // namespace field

}  // namespace qv
