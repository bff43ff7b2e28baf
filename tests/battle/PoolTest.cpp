// Pools, floating numbers and friend portraits.
#include <gtest/gtest.h>

#include "../platform/EngineFixture.h"
#include "BattleFixture.h"
#include "battle/FriendImage.h"
#include "battle/Pools.h"
#include "platform/Json.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

// The battle's state is a base ahead of the engine: the pools' holders live
// in it, and it outlives the components that clear them.
struct PoolFixture : BattleState, EngineFixture {
    PoolFixture() : EngineFixture(DefaultResourceRoots(), std::filesystem::temp_directory_path() / "qv-pool-test") {
        Node& n = engine.scenes().Persistent().AddChild("Pool");
        pool = &n.AddComponent<DamageTextPool>();
        pool->textPrefab = "Effect/DamageText";
        pool->maxCount = 3;
        other = &engine.scenes().Persistent().AddChild("Other");
    }
    DamageTextPool* pool;
    Node* other;
};

TEST(Pools, AFullPoolGivesNothingAndAFreeInstanceComesBackAsItWasLeft) {
    // Proves GetInstance: instances are made up to maxCount and then nothing
    // is given; a closed instance is the next one given, under the parent it
    // was made under even when another is asked for; one destroyed from
    // outside is dropped and no longer counts.
    PoolFixture f;
    f.Step();
    DamageTextObject* a = f.pool->GetInstance();
    DamageTextObject* b = f.pool->GetInstance();
    DamageTextObject* c = f.pool->GetInstance(*f.other);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(c->node().parent(), f.other);
    EXPECT_EQ(f.pool->GetInstance(), nullptr);
    b->SetClose();
    EXPECT_EQ(f.pool->GetInstance(*f.other), b);
    EXPECT_EQ(b->node().parent(), &f.pool->node());
    a->node().Destroy();
    f.Step();
    DamageTextObject* d = f.pool->GetInstance();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d, b);
    EXPECT_EQ(f.pool->Count(), 3u);
}

TEST(Pools, TrimmingKeepsPrepareCountAndNeverTakesAnInstanceInUse) {
    // Proves RemoveObject and the trimming routine: free instances beyond
    // prepareCount go, oldest first, instances in use stay; a pass with
    // prepareCount at or above the count does nothing; Interval 0 stops the
    // routine and a positive value starts it again.
    PoolFixture f;
    f.pool->textPrefab = "Effect/ItemGetEffect";  // no animation: nothing closes itself
    f.pool->maxCount = 10;
    f.pool->prepareCount = 1;
    f.Step();
    std::vector<DamageTextObject*> got;
    for (int i = 0; i < 5; ++i) got.push_back(f.pool->GetInstance());
    for (int i = 0; i < 4; ++i) got[static_cast<size_t>(i)]->SetClose();
    f.pool->RemoveObject(10);
    EXPECT_EQ(f.pool->Count(), 5u);
    f.Step(60);  // the 1 s routine runs
    EXPECT_EQ(f.pool->Count(), 1u);
    EXPECT_EQ(f.pool->CountInUse(), 1u);  // the one in use survived

    f.pool->SetInterval(0);
    std::vector<DamageTextObject*> more;
    for (int i = 0; i < 3; ++i) more.push_back(f.pool->GetInstance());
    for (auto* m : more) m->SetClose();
    ASSERT_EQ(f.pool->Count(), 4u);
    f.Step(120);
    EXPECT_EQ(f.pool->Count(), 4u);  // no trimming while the interval is 0
    f.pool->SetInterval(1);          // a new routine, which trims at once
    f.Step(1);
    EXPECT_EQ(f.pool->Count(), 1u);
    EXPECT_EQ(f.pool->CountInUse(), 1u);
}

TEST(Pools, GetObjectPoolFindsOrAddsOneGenericPoolPerTemplate) {
    // Proves GetObjectPool: the holder "ObjectPool" is made once, the same
    // template gives the same pool from any pool class, another template a
    // new one; a generic pool's instance keeps its screen placement when it is
    // moved under the requested parent.
    PoolFixture f;
    Pool* a = Pool::GetObjectPool(f.engine, "Effect/DangerPanel");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(f.engine.Find("ObjectPool"), nullptr);
    EXPECT_EQ(EffectPool::GetObjectPool(f.engine, "Effect/DangerPanel"), a);
    EXPECT_NE(Pool::GetObjectPool(f.engine, "Effect/ItemGetEffect"), a);
    f.other->pos = {100, 50};
    Node* n = a->GetInstance(*f.other);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->parent(), f.other);
    const Json& t = *f.resources.Template("Effect/DangerPanel");
    EXPECT_EQ(n->WorldRect().y, t["pos"][1].get<float>());
}

TEST(Pools, AFloatingNumberRisesFadesAndClosesItself) {
    // Proves the template's animation: the number rises, its alpha falls in
    // the last part, and SetClose ends it, putting back its placement and alpha.
    PoolFixture f;
    f.Step();
    DamageTextObject* t = f.pool->GetInstance();
    ASSERT_NE(t, nullptr);
    ASSERT_GT(t->motion.seconds, 0);
    const Vec2 start = t->node().pos;
    f.Step(static_cast<int>(t->motion.seconds * 48 * 0.8f));
    EXPECT_LT(t->node().pos.y, start.y);
    EXPECT_LT(t->node().text->color.a, 255);
    f.Step(static_cast<int>(t->motion.seconds * 48 * 0.3f) + 2);
    EXPECT_FALSE(t->node().ActiveSelf());
    EXPECT_EQ(t->node().pos, start);
    EXPECT_EQ(t->node().text->color.a, 255);
}

TEST(Pools, TheBattlePanelShowsNothingFromAFullPoolWithoutComplaint) {
    // Proves the show operations against a full pool: more numbers than the
    // pool holds in one frame show maxCount of them and nothing breaks.
    BattleGame g("fullpool");
    g.EnterBattle();
    MainPanel& p = g.panel();
    for (int i = 0; i < 200; ++i) p.ShowFriendDamageText({450, 600}, "1", p.damageColor);
    Node* pool = g.engine().Find("BattleCanvas/MainPanel/FriendDamageTextPool");
    int active = 0;
    for (const auto& c : pool->children()) active += c->ActiveSelf();
    EXPECT_EQ(active, p.friendDamageTextPool->maxCount);
    g.Frames(2);
}

TEST(FriendImageTest, ShownOnlyWhenHiredAndSwitchedOn) {
    // Proves FriendImage.Init and FriendOnOff: level 0 hides the portrait
    // whatever the switch says; 0 shows it, 1 or any other value hides it;
    // its frame follows the enhancement level (19, 49, 99 are the last of a rank).
    BattleGame g("friendimage");
    g.EnterBattle();
    FriendImage& fi = *g.panel().friendImageObjectList[2];
    g.save().friendDataList[2]->isEnableBoolInt = 0;
    fi.Init(2);
    EXPECT_FALSE(fi.node().ActiveSelf());
    g.save().friendDataList[2]->friendLevel = 3;
    g.save().friendDataList[2]->kyokaLevel = 50;
    fi.Init(2);
    EXPECT_TRUE(fi.node().ActiveSelf());
    EXPECT_EQ(fi.rareFrameImage->image->sprite, g.cc().rareFrameImageList[2].path);
    fi.FriendOnOff(1);
    EXPECT_FALSE(fi.node().ActiveSelf());
    fi.FriendOnOff(0);
    EXPECT_TRUE(fi.node().ActiveSelf());
    fi.FriendOnOff(7);
    EXPECT_FALSE(fi.node().ActiveSelf());
    const int ranks[][2] = {{0, 0}, {19, 0}, {20, 1}, {49, 1}, {50, 2}, {99, 2}, {100, 3}};
    for (const auto& r : ranks) EXPECT_EQ(FriendImage::FrameRank(r[0]), r[1]) << r[0];
}

// The glyphs of the numbers now shown by the panel's pools of that name.
std::vector<Rect> LiveNumbers(BattleGame& g, std::initializer_list<const char*> pools) {
    std::vector<Rect> out;
    for (const char* name : pools)
        for (const auto& c : g.engine().Find(std::string("BattleCanvas/MainPanel/") + name)->children())
            if (auto* t = c->GetComponent<DamageTextObject>(); t && c->ActiveSelf()) out.push_back(t->TextRect());
    return out;
}

bool OnScreen(const Rect& r) { return r.x >= 0 && r.y >= 0 && r.x + r.w <= kDesignWidth && r.y + r.h <= kDesignHeight; }

// The first pair of rectangles that share area, as "i/j", or "" when none do.
std::string FirstOverlap(const std::vector<Rect>& rs) {
    for (size_t i = 0; i < rs.size(); ++i)
        for (size_t j = i + 1; j < rs.size(); ++j)
            if (Overlap(rs[i], rs[j])) return std::to_string(i) + "/" + std::to_string(j);
    return "";
}

// Every pair of candidate coordinates against every rectangle: the nearest
// free centre, ties to the pair first in `taken` order.
std::optional<Vec2> FreeSpotByEveryPair(Vec2 want, Vec2 size, const std::vector<Rect>& taken, const Rect& area,
                                        float gap) {
    auto freeAt = [&](Vec2 c) {
        const Rect r{c.x - size.x * 0.5f - gap, c.y - size.y * 0.5f - gap, size.x + 2 * gap, size.y + 2 * gap};
        return std::none_of(taken.begin(), taken.end(), [&r](const Rect& t) { return Overlap(r, t); });
    };
    if (freeAt(want)) return want;
    std::vector<float> xs{want.x}, ys{want.y};
    for (const Rect& t : taken) {
        xs.push_back(t.x - gap - size.x * 0.5f);
        xs.push_back(t.x + t.w + gap + size.x * 0.5f);
        ys.push_back(t.y - gap - size.y * 0.5f);
        ys.push_back(t.y + t.h + gap + size.y * 0.5f);
    }
    std::optional<Vec2> best;
    float bestDistance = -1;
    for (float x : xs)
        for (float y : ys) {
            const bool inside = x >= area.x && x <= area.x + area.w && y >= area.y && y <= area.y + area.h;
            const float dx = x - want.x, dy = y - want.y;
            const float distance = dx * dx + dy * dy;
            if ((bestDistance >= 0 && distance >= bestDistance) || !inside || !freeAt({x, y})) continue;
            best = Vec2{x, y};
            bestDistance = distance;
        }
    return best;
}

TEST(FloatingNumbers, TheFreeSpotIsTheNearestFreeCentreWithTiesToTheEarliestRectangle) {
    // Proves FreeSpot's choice against trying every pair: crowds of random
    // rectangles, some with columns from the top of the screen to the bottom
    // (as the tap numbers take), and crowds on a grid (where many centres
    // are equally near, so the tie rule decides), an area too small for any
    // free centre, and an empty crowd.
    Random rnd(11);
    const Vec2 size{120, 40};
    const Rect area{100, 200, 440, 180};
    int moved = 0, none = 0;
    for (int round = 0; round < 400; ++round) {
        const bool grid = round % 2 == 1;
        std::vector<Rect> taken;
        const int count = round % 40;
        for (int i = 0; i < count; ++i) {
            if (grid)
                taken.push_back({100.0f + 60.0f * static_cast<float>(rnd.Range(0, 8)),
                                 200.0f + 30.0f * static_cast<float>(rnd.Range(0, 6)), 60, 30});
            else if (round % 4 == 0 && i % 4 == 0)
                taken.push_back({rnd.Range(0.0f, 640.0f), 0, rnd.Range(10.0f, 120.0f), kDesignHeight});
            else
                taken.push_back({rnd.Range(0.0f, 640.0f), rnd.Range(100.0f, 500.0f), rnd.Range(10.0f, 200.0f),
                                 rnd.Range(10.0f, 60.0f)});
        }
        const Vec2 want = grid ? Vec2{320, 290} : Vec2{rnd.Range(100.0f, 540.0f), rnd.Range(200.0f, 380.0f)};
        const std::optional<Vec2> expected = FreeSpotByEveryPair(want, size, taken, area, 6);
        const std::optional<Vec2> got = FreeSpot(want, size, taken, area, 6);
        ASSERT_EQ(got.has_value(), expected.has_value()) << "round " << round;
        if (!expected) {
            ++none;
            continue;
        }
        EXPECT_EQ(got->x, expected->x) << "round " << round;
        EXPECT_EQ(got->y, expected->y) << "round " << round;
        if (got->x != want.x || got->y != want.y) ++moved;
    }
    EXPECT_GT(moved, 100);  // the search itself was exercised, not just the wanted spot
    EXPECT_GT(none, 0);     // and crowds with no room at all
    EXPECT_FALSE(FreeSpot({0, 0}, size, {{-100, -100, 200, 200}}, {-10, -10, 20, 20}, 6));
    EXPECT_EQ(FreeSpot({5, 5}, size, {}, {0, 0, 0, 0}, 6).value().x, 5);
}

TEST(FloatingNumbers, FriendHitTextsStayOnScreenAndClearOfTheirNeighbours) {
    // Proves the strip's layout: every portrait's hit text lies on screen
    // (the first column's is not cut at the left edge), and the texts of
    // portraits that stand side by side, which are wider than a portrait,
    // are on different lines; texts on one line keep apart.
    BattleGame g("hittexts");
    g.EnterBattle();
    std::vector<std::pair<Rect, std::string>> boxes;
    for (const auto& cell : g.panel().friendBG->children()) {
        Node* box = cell->Find("DamageTextObject");
        ASSERT_NE(box, nullptr);
        const Rect r = box->WorldRect();
        EXPECT_TRUE(OnScreen(r)) << cell->name << " at " << r.x << ".." << r.x + r.w;
        for (const auto& [other, name] : boxes)
            EXPECT_FALSE(Overlap(r, other)) << cell->name << " and " << name;
        boxes.push_back({r, cell->name});
    }
    EXPECT_EQ(boxes.size(), g.cc().friendMasterTable.Size());
}

TEST(FloatingNumbers, TapNumbersTakeTurnsBesideTheOpponentAndNeverPileUp) {
    // Proves where tap numbers go: at six taps a second, every number shown
    // stays on screen, clear of the opponent's middle (its face), and clear of
    // every other number still rising.
    BattleGame g("tapnumbers");
    g.EnterBattle();
    MainPanel& p = g.panel();
    p.d = p.maxD = DamageSet(30, 1);  // the opponent outlives the taps
    g.characters().heroDamageSet = DamageSet(0, 123.45f);
    const float face = p.enemyImage->WorldRect().Center().x;
    size_t most = 0;
    for (int tap = 0; tap < 18; ++tap) {
        ASSERT_TRUE(g.Tap());
        for (int f = 0; f < 8; ++f) {
            const std::vector<Rect> shown = LiveNumbers(g, {"DamageTextPool", "CriticalDamageTextPool"});
            most = std::max(most, shown.size());
            for (const Rect& r : shown) {
                EXPECT_TRUE(OnScreen(r)) << "tap " << tap;
                EXPECT_TRUE(r.x + r.w < face || r.x > face) << "tap " << tap << " covers the face";
            }
            EXPECT_EQ(FirstOverlap(shown), "") << "tap " << tap << ", frame " << f;
            if (f < 7) g.Frames(1);
        }
    }
    EXPECT_GE(most, 4u);  // several were up at once
}

TEST(FloatingNumbers, FriendNumbersMakeRoomForEachOtherAndForTapNumbers) {
    // Proves the friend numbers' placement: several hits in one frame, drawn
    // at random in the same spread, end up apart, on screen, within the
    // spread, and out of the columns that tap numbers are rising through.
    BattleGame g("friendnumbers");
    g.EnterBattle();
    MainPanel& p = g.panel();
    p.d = p.maxD = DamageSet(30, 1);
    g.characters().heroDamageSet = DamageSet(0, 5.0f);
    ASSERT_TRUE(g.Tap());
    ASSERT_TRUE(g.Tap());
    const Vec2 anchor{450, 630};
    for (int i = 0; i < 6; ++i) p.ShowFriendDamageText(anchor, "253.14 M", p.damageColor);
    const std::vector<Rect> taps = LiveNumbers(g, {"DamageTextPool"});
    const std::vector<Rect> friends = LiveNumbers(g, {"FriendDamageTextPool"});
    ASSERT_EQ(taps.size(), 2u);
    ASSERT_EQ(friends.size(), 6u);
    EXPECT_EQ(FirstOverlap(friends), "");
    for (const Rect& f : friends) {
        EXPECT_TRUE(OnScreen(f));
        const Vec2 c = f.Center();
        EXPECT_LE(std::abs(c.x - anchor.x), 220.0f);
        EXPECT_LE(c.y, anchor.y + 0.5f);
        EXPECT_GE(c.y, anchor.y - 180.5f);
        for (const Rect& t : taps) EXPECT_TRUE(f.x >= t.x + t.w || f.x + f.w <= t.x) << "in a tap number's column";
    }
}

}  // namespace
}  // namespace qv::test
