// The field in the whole game on the headless backend, on the shipped maps:
// the hero and its camera, steering, exits, and what the map actors do to
// the record. The hero is walked by setting its destination (what a touch
// does) so that the physics world's contacts trigger the actors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "GameDriver.h"
#include "app/Wiring.h"
#include "battle/Popups.h"
#include "field/FieldBody.h"
#include "field/FieldRules.h"
#include "field/GameMaster.h"
#include "field/Hero.h"
#include "field/MapActors.h"
#include "field/MapScene.h"
#include "ui/BossPanel.h"
#include "ui/DialogPanel.h"
#include "ui/Tensei.h"

namespace qv::test {
namespace {


class FieldPlay : public GameDriver {
public:
    explicit FieldPlay(const std::string& name, bool keep = false) : GameDriver("qv-fieldplay-", name, keep) {
        Enter();
    }
    void Enter() {
        EnterBattle();
        CloseTutorial();
    }

    TouchPoint& Tp() { return *Hero::s_hero->touchPoint; }
    const field::TiledMap& Map(const std::string& scene) { return *field::LoadFieldMap(engine(), scene); }
    const field::MapObject& Object(const std::string& scene, const std::string& type, int nth = 0) {
        return *Map(scene).ObjectsOfType(type).at(static_cast<size_t>(nth));
    }
    Vec2 Centre(const std::string& scene, const field::MapObject& o) { return Map(scene).ObjectCentre(o); }

    // The node built for an object of the active scene, or nullptr once it is gone.
    Node* NodeOf(const std::string& scene, const field::MapObject& o) {
        Node* root = engine().scenes().SceneRoot(scene);
        Node* f = root ? root->ChildByName(field::kFieldNode) : nullptr;
        if (!f) return nullptr;
        const Vec2 at = Map(scene).ToWorld({o.rect.x, o.rect.y + o.rect.h});
        for (const auto& c : f->children())
            if (c->tag == o.type && !c->IsDestroyed() && Dist(c->pos, at) < 1e-3f) return c.get();
        return nullptr;
    }
    int CountOf(const std::string& scene, const std::string& type) {
        int n = 0;
        for (const field::MapObject* o : Map(scene).ObjectsOfType(type)) n += NodeOf(scene, *o) != nullptr;
        return n;
    }

    // The centre of an open cell beside the object that no other object covers.
    Vec2 Beside(const std::string& scene, const field::MapObject& o) {
        const field::TiledMap& m = Map(scene);
        const Vec2 c = m.ObjectCentre(o);
        const float tile = static_cast<float>(m.tileWidth) / field::kMapPixelsPerUnit;
        const float half = o.rect.w > 0 ? o.rect.w / field::kMapPixelsPerUnit * 0.5f : 0;
        for (Vec2 d : {Vec2{0, -1}, Vec2{-1, 0}, Vec2{1, 0}, Vec2{0, 1}}) {
            const Vec2 p = c + d * (half + tile * 0.5f);
            int tx = 0, ty = 0;
            m.CellAt(p, tx, ty);
            if (m.Solid(tx, ty)) continue;
            bool covered = false;
            for (const field::MapObject& other : m.objects) {
                if (other.point || &other == &o) continue;
                const Rect r{other.rect.x, other.rect.y, other.rect.w, other.rect.h};
                const Vec2 px = m.ToPixels(p);
                covered |= px.x > r.x - 48 && px.x < r.x + r.w + 48 && px.y > r.y - 48 && px.y < r.y + r.h + 48;
            }
            if (!covered) return p;
        }
        ADD_FAILURE() << "no open cell beside object " << o.id << " of " << scene;
        return c;
    }

    // Puts the hero beside the object and walks it in, until cond holds.
    bool WalkInto(const std::string& scene, const field::MapObject& o, const std::function<bool()>& cond,
                  double seconds = 3) {
        Tp().PlaceAt(Beside(scene, o));
        Frames(1);
        Tp().vec = Centre(scene, o);
        return StepUntil(cond, seconds);
    }
    void Reload(const std::string& scene) {
        engine().scenes().LoadScene(scene);
        Frames(3);
    }
    bool Shown(Node* n) { return n && !n->IsDestroyed() && n->ActiveInHierarchy(); }
};

// The hero is made once in the persistent root, enters Map0 at entry 0, and
// the camera settles with the hero at the field band's centre.
TEST(FieldHero, EntersTheSavedMapAtItsFirstEntryWithTheCameraOnIt) {
    FieldPlay g("hero");
    ASSERT_NE(Hero::s_hero.get(), nullptr);
    Node& hero = Hero::s_hero->node();
    EXPECT_EQ(hero.parent(), &g.engine().scenes().Persistent());
    EXPECT_TRUE(hero.worldSpace);
    EXPECT_EQ(hero.sortOrder, field::kHeroSortOrder);
    EXPECT_LT(Dist(g.Tp().Position(), g.Centre("Map0", g.Object("Map0", "StartPoint"))), 1e-3f);
    EXPECT_EQ(g.save().nowMapNumber, 0);

    const Camera& cam = g.engine().camera();
    EXPECT_FLOAT_EQ(cam.orthographicSize, 4.0f);
    g.Seconds(1);
    const Vec2 onScreen = cam.WorldToScreen(g.Tp().Position());
    EXPECT_NEAR(onScreen.x, 450, 1);
    EXPECT_NEAR(onScreen.y, 1220, 1);
    EXPECT_EQ(g.Sprite("Hero/CharaImage").rfind("Hero/0#", 0), 0u) << g.Sprite("Hero/CharaImage");
}

// Steering: only a touch that begins over the field moves the hero; a
// destination 0.1 away hides the marker at once while the hero walks on.
TEST(FieldHero, TouchSteersFromTheFieldOnlyAndAShortHopHidesTheMarkerAtOnce) {
    FieldPlay g("steer");
    TouchPoint& tp = g.Tp();
    const Vec2 start = tp.Position();
    const Camera& cam = g.engine().camera();
    g.Seconds(1);  // the camera settles

    // A touch on the battle panel (an interface button) steers nothing.
    g.TouchAt({450, 500});
    g.Seconds(0.3);
    EXPECT_LT(Dist(tp.Position(), start), 1e-4f);

    // Not while steering is switched off.
    TouchPoint::SetHeroMoveEnable(false);
    g.TouchAt(cam.WorldToScreen(start + Vec2{1, 0}));
    g.Seconds(0.3);
    EXPECT_LT(Dist(tp.Position(), start), 1e-4f);
    TouchPoint::SetHeroMoveEnable(true);

    // A tap 0.1 away: the marker is hidden in the same frame, the hero walks
    // the 0.1 over the next steps (0.03 a step).
    const Vec2 target = start + Vec2{0.1f, 0};
    g.TouchAt(cam.WorldToScreen(target));
    EXPECT_LT(Dist(tp.vec, target), 0.01f);
    EXPECT_FALSE(g.Active(field::kTouchMarkerNode)) << "the marker shows for a destination 0.1 away";
    EXPECT_EQ(tp.stateNumber, field::kFaceRight);
    g.Frames(1);
    EXPECT_GT(tp.Position().x, start.x);
    EXPECT_LT(tp.Position().x, target.x - 0.05f) << "the hero jumped instead of walking";
    g.Frames(8);
    EXPECT_LT(Dist(tp.Position(), target), 0.02f);

    // A far destination shows the marker and turns the hero.
    g.TouchAt(cam.WorldToScreen(tp.Position() + Vec2{0, -1.2f}));
    EXPECT_TRUE(g.Active(field::kTouchMarkerNode));
    EXPECT_EQ(tp.stateNumber, field::kFaceDown);
}

// The hero walks by velocity, so the map's walls stop it: a destination far
// outside the map leaves it pressed against the edge, inside the map.
TEST(FieldHero, WallsStopTheHeroAtTheMapsEdge) {
    FieldPlay g("walls");
    TouchPoint& tp = g.Tp();
    const Vec2 start = tp.Position();
    tp.vec = {-5, start.y};
    g.Seconds(5);
    EXPECT_GT(tp.Position().x, 0.15f);
    EXPECT_LT(tp.Position().x, start.x - 0.5f) << "the hero did not walk at all";
    EXPECT_GT(tp.Position().y, 0.0f);
}

// A chest opens once: one level of one equipment, saved at once, and it
// shows opened after the game is started again.
TEST(FieldActors, ChestOpensOnceRaisesOneLevelAndStaysOpen) {
    FieldPlay g("chest", /*keep=*/true);
    const field::MapObject& chest = g.Object("Map0", "SoubiDropItem");
    const int number = chest.properties.Int("dropSoubiNumber");
    auto levels = [&g] {
        int sum = 0;
        for (const auto& s : g.save().soubiDataList) sum += s ? s->level : 0;
        return sum;
    };
    const int before = levels();
    EXPECT_EQ(g.Sprite(g.NodeOf("Map0", chest)->Path()), "Field/chest_closed");
    ASSERT_TRUE(g.WalkInto("Map0", chest, [&] { return g.save().dropSoubiList[number] == 1; }));
    EXPECT_EQ(levels(), before + 1);
    const auto stored = SaveData::FromStoredText(*g.game->prefs().GetString("SaveData"), nullptr);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->dropSoubiList[number], 1) << "the chest was not saved at once";
    EXPECT_NE(FindNamed(*g.engine().Find("BattleCanvas"), "SoubiGetPrefab"), nullptr);

    g.Seconds(0.5);
    ASSERT_TRUE(g.WalkInto("Map0", chest, [] { return false; }, 0.5) == false);
    EXPECT_EQ(levels(), before + 1) << "a second contact gave more";

    g.Restart();
    g.Enter();
    Node* n = g.NodeOf("Map0", g.Object("Map0", "SoubiDropItem"));  // the map is read again by the new game
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->image->sprite, "Field/chest_open");
}

// An avatar pickup gives an avatar once; one whose group is complete, or
// whose flag is set, is not on the map.
TEST(FieldActors, AvatarPickupGivesOnceAndIsAbsentWhenSpentOrComplete) {
    FieldPlay g("avatar");
    g.Reload("Map4");  // the first map with two pickups
    ASSERT_EQ(g.CountOf("Map4", "AvatarDropItem"), 2);
    const field::MapObject& pickup = g.Object("Map4", "AvatarDropItem");
    const int flag = pickup.properties.Int("dropItemNumber");
    const int amount = g.save().getAvatarAmount;
    ASSERT_TRUE(g.WalkInto("Map4", pickup, [&] { return g.save().dropAvatorItemList[flag] == 1; }));
    EXPECT_EQ(g.save().getAvatarAmount, amount + 1);
    int owned = 0;
    for (int v : g.save().heroAvatarGetBoolIntList) owned += v;
    EXPECT_EQ(owned, amount + 1);
    EXPECT_NE(FindNamed(*g.engine().Find("BattleCanvas"), "AvatarGetPrefab"), nullptr);
    g.Frames(1);
    EXPECT_EQ(g.NodeOf("Map4", pickup), nullptr);

    g.Reload("Map4");
    EXPECT_EQ(g.CountOf("Map4", "AvatarDropItem"), 1) << "the taken pickup came back";
    for (int n = 0; n <= 9; ++n) g.save().heroAvatarGetBoolIntList[n] = 1;  // group 0 complete
    g.save().dropAvatorItemList[flag] = 0;
    g.Reload("Map4");
    EXPECT_EQ(g.CountOf("Map4", "AvatarDropItem"), 0);
}

// A person whose sheet name is empty takes the sheet "NPC/0", and turns to
// face the hero touching it from the right.
TEST(FieldActors, PersonWithoutSheetNameUsesSheetZeroAndFacesTheHero) {
    FieldPlay g("npc");
    field::MapObject o;
    o.type = "NPC";
    o.rect = {96, 96, 96, 96};
    Node* fieldNode = g.engine().scenes().SceneRoot("Map0")->ChildByName(field::kFieldNode);
    Node& n = fieldNode->AddChild("TestPerson");
    n.size = {0.48f, 0.48f};
    const auto* build = g.game->wiring().fieldActors.Find("NPC");
    ASSERT_NE(build, nullptr);
    (*build)(field::ActorSite{g.engine(), n, o, g.Map("Map0")});
    NPC* npc = n.GetComponent<NPC>();
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->npcImageName, "0");
    ASSERT_EQ(npc->charaImageList.size(), 12u);
    EXPECT_EQ(npc->charaImageList[0].path.rfind("NPC/0#", 0), 0u);
    npc->FaceHero(n.pos + n.size * 0.5f + Vec2{1, 0.2f});
    EXPECT_EQ(npc->stateNumber, field::kFaceRight);
}

// An exit loads the named map at the named entry, behind the cover, and
// ends the battle panel's routines; the hero is the same object there.
TEST(FieldExits, ExitLoadsTheNamedMapAtTheNamedEntryAndStopsTheBattlePanel) {
    FieldPlay g("exit");
    const field::MapObject& exit = g.Object("Map0", "MoveFloor");
    const std::string next = exit.properties.String("nextFloorName");
    const int entry = exit.properties.Int("nextFloorPointNum");
    ASSERT_EQ(next, "Map1");
    Hero* hero = Hero::s_hero;
    RoutineHandle panelWait = g.engine().routines().Start(g.cc().mainPanel, [](void) -> Routine {
        co_await WaitSeconds{100};
    }());
    g.ClearSounds();
    ASSERT_TRUE(g.WalkInto("Map0", exit, [&] { return g.Active("BattleCanvas/TranditionPanel"); }));
    EXPECT_EQ(g.Played("Sound/LongSE/4"), 1);
    EXPECT_EQ(GameMaster::s_StartPointNumber.get(), entry);
    ASSERT_TRUE(g.StepUntil([&] { return g.engine().scenes().IsLoaded(next); }, 2));
    EXPECT_TRUE(panelWait.Done()) << "the battle panel's routines went on";
    g.Frames(2);
    EXPECT_EQ(g.save().nowMapNumber, 1);
    EXPECT_EQ(Hero::s_hero.get(), hero);
    const field::MapObject* at = nullptr;
    for (const field::MapObject* p : g.Map(next).ObjectsOfType("StartPoint"))
        if (p->properties.Int("index") == entry) at = p;
    ASSERT_NE(at, nullptr);
    EXPECT_LT(Dist(g.Tp().Position(), g.Centre(next, *at)), 0.05f);
    ASSERT_TRUE(g.StepUntil([&] { return !g.Active("BattleCanvas/TranditionPanel"); }, 2));
    EXPECT_FALSE(g.Text("BattleCanvas/Header/MapNameText").empty());
}

// An area boss opens its dialog and stops the hero; when it falls its object
// goes and the hero walks through where it stood; a beaten boss stays away.
TEST(FieldActors, BeatenAreaBossLeavesTheWayOpen) {
    FieldPlay g("boss");
    const field::MapObject& boss = g.Object("Map0", "BossObject");
    ASSERT_TRUE(g.WalkInto("Map0", boss, [&] { return BossObject::nowBattleBossObject.get() != nullptr; }));
    EXPECT_EQ(&BossObject::nowBattleBossObject->node(), g.NodeOf("Map0", boss));
    DialogPanel* d = DialogPanel::s_dialogPanel;
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(g.Shown(&d->bossPanel->node()));
    g.Seconds(0.2);
    EXPECT_LT(Dist(g.Tp().vec, g.Tp().Position()), 1e-3f) << "the hero was not stopped";

    g.save().bossWinList[0] = 1;
    g.cc().events.areaBossFell.Emit();
    g.Frames(1);
    EXPECT_EQ(g.NodeOf("Map0", boss), nullptr);
    EXPECT_EQ(BossObject::nowBattleBossObject.get(), nullptr);
    d->CloseDialogPanel();
    g.Seconds(0.2);
    const Vec2 where = g.Centre("Map0", boss);
    g.Tp().vec = where;
    EXPECT_TRUE(g.StepUntil([&] { return Dist(g.Tp().Position(), where) < 0.01f; }, 2)) << "the way stayed shut";

    g.Reload("Map0");
    EXPECT_EQ(g.CountOf("Map0", "BossObject"), 0);
}

// Reincarnation reloads the map with its chests closed and its bosses back.
TEST(FieldActors, ReincarnationClosesChestsAndBringsBossesBack) {
    FieldPlay g("tensei");
    for (int b = 0; b <= 3; ++b) g.save().bossWinList[b] = 1;
    g.save().dropSoubiList.assign(100, 1);
    g.Reload("Map0");
    ASSERT_EQ(g.CountOf("Map0", "BossObject"), 0);
    const field::MapObject& chest = g.Object("Map0", "SoubiDropItem");
    ASSERT_EQ(g.NodeOf("Map0", chest)->image->sprite, "Field/chest_open");
    GameMaster::s_StartPointNumber = 1;

    DialogPanel* d = DialogPanel::s_dialogPanel;
    ASSERT_NE(d, nullptr);
    d->OpenTenseiPael();
    g.Seconds(2.2);
    ASSERT_NE(d->tenseiPanel, nullptr);
    d->tenseiPanel->PressTenseiButton();
    ASSERT_TRUE(g.StepUntil([&] { return g.NodeOf("Map0", chest) && g.CountOf("Map0", "BossObject") == 1; }, 4));
    EXPECT_EQ(g.NodeOf("Map0", chest)->image->sprite, "Field/chest_closed");
    EXPECT_EQ(GameMaster::s_StartPointNumber.get(), 0);
    EXPECT_LT(Dist(g.Tp().Position(), g.Centre("Map0", g.Object("Map0", "StartPoint"))), 0.05f);
}

}  // namespace
}  // namespace qv::test
