// The Box2D world behind IPhysics2D, and the contact-free stand-in that bare
// engines take.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "platform/box2d/Box2DPhysics.h"

namespace qv {
namespace {

struct Contact {
    BodyId self, other;
    std::string otherTag;
    bool trigger;
    friend bool operator==(const Contact&, const Contact&) = default;
};

struct Box2D : ::testing::Test {
    std::unique_ptr<IPhysics2D> world = MakeBox2DPhysics();
    std::vector<Contact> contacts;
    BodyId Add(BodyDef def) {
        const BodyId id = world->Create(def);
        world->OnContact(id, [this, id](BodyId other, const std::string& tag, bool trigger) {
            contacts.push_back({id, other, tag, trigger});
        });
        return id;
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) world->Step(0.02f);
    }
};

TEST_F(Box2D, BothSidesHearOfAContactByTagAndASensorNeverPushes) {
    const BodyId hero = Add({BodyDef::Type::Dynamic, {0, 0}, {0.5f, 0.5f}, 0, false, "Player"});
    const BodyId exit = Add({BodyDef::Type::Static, {2, 0}, {0.5f, 0.5f}, 0, true, "Exit"});
    world->SetVelocity(hero, {5, 0});
    Run(50);
    EXPECT_THAT(contacts, ::testing::UnorderedElementsAre(Contact{hero, exit, "Exit", true},
                                                          Contact{exit, hero, "Player", true}))
        << "one begin, reported once to each body";
    EXPECT_GT(world->Position(hero).x, 4.0f) << "a trigger lets the hero walk through";

    contacts.clear();
    const BodyId wall = Add({BodyDef::Type::Static, {8, 0}, {0.5f, 3}, 0, false, "Wall"});
    Run(50);
    EXPECT_THAT(contacts, ::testing::UnorderedElementsAre(Contact{hero, wall, "Wall", false},
                                                          Contact{wall, hero, "Player", false}));
    EXPECT_LT(world->Position(hero).x, 7.5f) << "a solid wall stops it";
}

TEST_F(Box2D, DestroyingInsideACallbackWaitsForTheStepToEnd) {
    const BodyId hero = Add({BodyDef::Type::Dynamic, {0, 0}, {0.5f, 0.5f}, 0, false, "Player"});
    const BodyId coin = world->Create({BodyDef::Type::Static, {1.5f, 0}, {0.5f, 0.5f}, 0, true, "Coin"});
    const BodyId coin2 = world->Create({BodyDef::Type::Static, {1.5f, 0.2f}, {0.5f, 0.5f}, 0, true, "Coin"});
    int picked = 0;
    world->OnContact(hero, [&](BodyId other, const std::string& tag, bool) {
        if (tag == "Coin") ++picked, world->Destroy(other);
    });
    world->SetVelocity(hero, {5, 0});
    Run(30);
    EXPECT_EQ(picked, 2);
    EXPECT_EQ(world->Position(coin), (Vec2{})) << "gone: an unknown body has no place";
    EXPECT_EQ(world->Position(coin2), (Vec2{}));
    world->Clear();
    EXPECT_EQ(world->Position(hero), (Vec2{}));
    world->Step(0.02f);  // an empty world steps for nothing
}

TEST(NullPhysics, BodiesMoveByTheirVelocityAndNeverTouch) {
    NullPhysics p;
    int calls = 0;
    const BodyId a = p.Create({BodyDef::Type::Dynamic, {0, 0}, {1, 1}, 0, false, "A"});
    const BodyId wall = p.Create({BodyDef::Type::Static, {1, 0}, {1, 1}, 0, false, "Wall"});
    p.OnContact(a, [&](BodyId, const std::string&, bool) { ++calls; });
    p.SetVelocity(a, {2, 0});
    p.SetVelocity(wall, {2, 0});  // a static body does not move
    for (int i = 0; i < 10; ++i) p.Step(0.1f);
    EXPECT_NEAR(p.Position(a).x, 2.0f, 1e-5f);
    EXPECT_EQ(p.Position(wall), (Vec2{1, 0}));
    EXPECT_EQ(calls, 0);
    p.Destroy(a);
    EXPECT_EQ(p.Position(a), (Vec2{}));
}

TEST(Physics, EveryChangeThatMovesABodyMovesTheRevision) {
    // The field's bodies keep the last position they were told while the
    // revision stands: each way a position can change must move it, in both
    // worlds, and a world where nothing moves must leave it (or nothing is saved).
    for (const bool box2d : {true, false}) {
        SCOPED_TRACE(box2d ? "Box2D" : "NullPhysics");
        std::unique_ptr<IPhysics2D> world = box2d ? MakeBox2DPhysics() : std::make_unique<NullPhysics>();
        const BodyId hero = world->Create({BodyDef::Type::Dynamic, {0, 0}, {0.5f, 0.5f}, 0, false, "Player"});
        world->Step(0.02f);
        if (box2d) {
            const std::uint64_t resting = world->Revision();
            world->Step(0.02f);
            EXPECT_EQ(world->Revision(), resting) << "a resting world takes no step";
        }
        const std::pair<const char*, std::function<void()>> changes[] = {
            {"put somewhere", [&] { world->SetPosition(hero, {3, 1}); }},
            {"set moving and stepped", [&] {
                 world->SetVelocity(hero, {2, 0});
                 world->Step(0.02f);
             }},
            {"another body made", [&] { world->Create({BodyDef::Type::Static, {9, 9}, {1, 1}, 0, false, "Wall"}); }},
            {"removed", [&] { world->Destroy(hero); }},
            {"cleared", [&] { world->Clear(); }},
        };
        for (const auto& [what, change] : changes) {
            const std::uint64_t before = world->Revision();
            change();
            EXPECT_NE(world->Revision(), before) << what;
        }
    }
}

// The backend's timer stands in for the library's own inside the library's
// step as well: a library built to bind its calls to itself would read the
// clock a dozen times a step again, and show time in the profile.
TEST(Box2DTimers, AStepReadsNoClock) {
    b2World world(b2Vec2(0, 0));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.linearVelocity.Set(1, 0);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    world.CreateBody(&def)->CreateFixture(&circle, 1);
    // Summed: one step is short enough for a real clock to read zero too.
    float timed = 0;
    for (int i = 0; i < 50; ++i) {
        world.Step(0.02f, 8, 3);
        const b2Profile& p = world.GetProfile();
        timed += p.step + p.solve + p.solveVelocity + p.solvePosition + p.broadphase;
    }
    EXPECT_EQ(timed, 0.0f);
}

}  // namespace
}  // namespace qv
