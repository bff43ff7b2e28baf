/*
 * Builds a map scene's field logic and moves the hero between scenes. RegisterMapActors hands the
 * registry the object builders and SetUpScene, which gathers the entry points those builders made
 * and passes them to a GameMaster. Its Start then calls EnterField, which places the hero and the
 * camera. An exit closes the loop: MoveFloor writes s_StartPointNumber and loads the next scene,
 * whose GameMaster reads that number. The number therefore has to be written before the load.
 */
#include "field/GameMaster.h"

#include <algorithm>
#include <string>

#include "battle/BattleUtil.h"
#include "battle/CommonCanvas.h"
#include "battle/MainPanel.h"
#include "battle/Popups.h"
#include "field/FieldBody.h"
#include "field/FieldRules.h"
#include "field/Hero.h"
#include "field/MapActors.h"
#include "field/MapScene.h"
#include "field/ReviewCheck.h"
#include "field/TaisenField.h"
#include "model/SaveData.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

namespace {
constexpr double kExitDelay = 0.5;
constexpr int kExitSound = 4;
}  // namespace

void GameMaster::Start() {
    battle::PlayBGM(bgmNumber);
    field::EnterField(engine(), startPointList, s_StartPointNumber, mapSize, "map " + std::to_string(mapNumber));

    if (mapNumber < 0) return;  // a scene without a map number keeps the record's map
    battle::Record().nowMapNumber = mapNumber;
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas; cc && cc->mainPanel) cc->mainPanel->Init();
}

// The camera goes to the raw point here, without the map's limits; EnterField corrects that
// afterwards through SetCameraPosition. DefaultNextPoint ends the steering, so a finger still held
// from the last map does not set a new destination here.
void StartPoint::SetPoint() {
    Hero* hero = Hero::s_hero;
    if (!hero || !hero->touchPoint) return;
    TouchPoint& tp = *hero->touchPoint;
    tp.PlaceAt(point);
    if (tp.mainCamera) tp.mainCamera->position = point;
    tp.DefaultNextPoint();
}

void MoveFloor::OnHero() {
    // The flag is not reset, so touching the exit again during the delay cannot start a second
    // load.
    if (leaving_) return;
    leaving_ = true;
    battle::PlayLongSE(kExitSound);
    GameMaster::s_StartPointNumber = nextFloorPointNum;
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas; cc && cc->tranditionPanel)
        cc->tranditionPanel->ChangeScene(nextFloorName);
    engine().routines().Start(this, Leave());
}

Routine MoveFloor::Leave() {
    co_await WaitSeconds{kExitDelay};
    // Fetched before the load, so that stopping the panel's routines afterwards needs nothing from
    // this component, whose scene is being replaced.
    Engine& e = engine();
    e.scenes().LoadScene(nextFloorName);
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas; cc && cc->mainPanel) e.routines().StopAll(cc->mainPanel);
}

void StableAspect::Apply(Vec2 screen) {
    if (!cam) return;
    // With the defaults, 1600 / 2 / 200 gives size 4; a square screen gives 4 x (1 / 1.778) =
    // 2.25.
    cam->orthographicSize = field::CameraFitSize(screen, width, height, pixelPerUnit);
    // The first two tests keep zero out of the divisions. On a screen taller than the design the
    // viewport stays as it was.
    if (width > 0 && screen.x > 0 && height / width >= screen.y / screen.x) cam->viewport = {0, 0, 1, 1};
}

void DontDestroyObj::Start() {
    // Top-level means exactly one level below a root: a node without a parent is refused, and so
    // is one that has a grandparent.
    if (!node().parent() || node().parent()->parent()) {
        Log::Warn("DontDestroyObj on {}: only a top-level object survives scene changes", node().Path());
        return;
    }
    engine().scenes().DontDestroyOnLoad(node());
}

namespace field {

void EnterField(Engine& e, const std::vector<StartPoint*>& points, int wanted, Vec2 mapSize, std::string_view what) {
    // Must come before the hero is placed: PlaceAt recomputes the camera's target and reads this
    // size for its limits.
    FieldState::Current().mapSize = mapSize;
    Hero& hero = EnsureHero(e);
    // Gives null both for an index outside the list and for a gap inside it, so the two cases
    // share the fallbacks below.
    auto at = [&points](int i) -> StartPoint* {
        return i >= 0 && i < static_cast<int>(points.size()) ? points[static_cast<size_t>(i)] : nullptr;
    };
    StartPoint* entry = at(wanted);
    if (!entry) {
        Log::Warn("{} has no entry point {}; using entry 0", what, wanted);
        entry = at(0);
    }
    if (!entry) {
        // Without a break the last non-null entry wins: for {null, null, A, B} the hero enters at
        // B.
        for (StartPoint* p : points)
            if (p) entry = p;
    }
    if (entry) {
        entry->SetPoint();
    } else {
        Log::Warn("{} has no entry point at all; the hero stands at the map's centre", what);
        if (hero.touchPoint) {
            hero.touchPoint->PlaceAt(mapSize * 0.5f);
            hero.touchPoint->DefaultNextPoint();
        }
    }
    if (hero.touchPoint) hero.touchPoint->SetCameraPosition();
}

Vec2 MapWorldSize(const TiledMap& map) {
    return {static_cast<float>(map.width * map.tileWidth) / kMapPixelsPerUnit,
            static_cast<float>(map.height * map.tileHeight) / kMapPixelsPerUnit};
}

// Slots follow the index, not the child order: indices 0 and 2 give {p0, null, p2}. When two share
// an index, the first child keeps the slot.
std::vector<StartPoint*> CollectStartPoints(Node& fieldNode, const TiledMap& map) {
    std::vector<StartPoint*> list;
    for (const auto& child : fieldNode.children()) {
        StartPoint* p = child->GetComponent<StartPoint>();
        if (!p) continue;
        // The list grows to fit the index a map supplies, so this bound holds it to 100 slots.
        if (p->index < 0 || p->index > 99) {
            Log::Warn("map {}: entry point index {} ignored", map.sceneName, p->index);
            continue;
        }
        if (static_cast<int>(list.size()) <= p->index) list.resize(static_cast<size_t>(p->index) + 1, nullptr);
        if (list[static_cast<size_t>(p->index)])
            Log::Warn("map {}: two entry points with index {}", map.sceneName, p->index);
        else
            list[static_cast<size_t>(p->index)] = p;
    }
    return list;
}

namespace {

void BuildStartPoint(const ActorSite& s) {
    auto& p = s.node.AddComponent<StartPoint>();
    p.index = s.object.properties.Int("index", 0);
    p.point = s.map.ObjectCentre(s.object);
}

void BuildMoveFloor(const ActorSite& s) {
    auto& f = s.node.AddComponent<MoveFloor>();
    f.nextFloorName = s.object.properties.String("nextFloorName");
    f.nextFloorPointNum = s.object.properties.Int("nextFloorPointNum", 0);
    if (f.nextFloorName.empty()) Log::Warn("map {}: exit {} names no scene", s.map.sceneName, s.object.id);
    // The callback keeps a reference to f, so it must not run once this component is gone.
    AddActorBody(s, true, [&f] { f.OnHero(); });
}

void SetUpScene(Engine& engine, Node& fieldNode, const TiledMap& map) {
    // The hero exists before the first field frame, so builders and the
    // scene's start find it.
    EnsureHero(engine);
    if (map.sceneName == kTaisenScene) {
        SetUpTaisenScene(engine, fieldNode, map);
        return;
    }
    auto& gm = fieldNode.AddComponent<GameMaster>();
    gm.mapNumber = map.properties.Int("mapNumber", -1);
    gm.bgmNumber = map.properties.Int("bgmNumber", 0);
    gm.mapSize = MapWorldSize(map);
    // Looks for StartPoint components on the children, so the object builders must have run by
    // now.
    gm.startPointList = CollectStartPoints(fieldNode, map);
    // The store-review request (once per record) waits for a player who has
    // come some way: the maps from the fourth on carry the check, so a new
    // player's first minutes are not interrupted by it.
    if (gm.mapNumber >= ReviewCheck::kFirstMap) fieldNode.AddComponent<ReviewCheck>();
}

}  // namespace

void RegisterMapActors(ActorRegistry& registry) {
    registry.Add("StartPoint", BuildStartPoint);
    registry.Add("MoveFloor", BuildMoveFloor);
    RegisterActorBuilders(registry);
    registry.SetSceneSetup(SetUpScene);
}

}  // namespace field

}  // namespace qv
