// The node tree, layouts, hit testing, the wheel and scene changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "platform/Layout.h"
#include "platform/PathCache.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

// A resource root with one popup template in it.
fs::path TemplateRoot() {
    // One folder per process: CTest runs the cases of this file side by side.
    fs::path root = fs::temp_directory_path() / ("qv-node-test-" + std::to_string(::getpid()));
    fs::create_directories(root / "Effect");
    std::ofstream(root / "Effect/Popup.json") << R"({
      "name": "Popup", "size": [900, 1600], "raycast": true,
      "children": [
        {"name": "Panel", "center": [450, 800], "size": [600, 400], "scale": [1, 1],
         "children": [
           {"name": "Ok", "pos": [100, 300], "size": [200, 80], "button": {"pressable": true},
            "children": [{"name": "Label", "size": [200, 80], "text": {"content": "OK", "fontSize": 40}}]},
           {"name": "Locked", "pos": [350, 300], "size": [200, 80], "button": {"pressable": false}}
         ]},
        {"name": "Bad", "size": "oops", "text": {"color": "red"}}
      ]})";
    return root;
}

struct Counter : Component {};

TEST(Node, TemplateBuildsTreeFoundByPath) {
    test::EngineFixture f({TemplateRoot()});
    Node& root = f.engine.scenes().Persistent();
    Node* popup = f.engine.Instantiate("Effect/Popup", root);
    ASSERT_NE(popup, nullptr);
    Node* label = f.engine.Find("Popup/Panel/Ok/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text->content, "OK");
    EXPECT_EQ(label->Path(), "Popup/Panel/Ok/Label");
    // "center" places the panel's middle; children are relative to its top-left.
    EXPECT_EQ(f.engine.Find("Popup/Panel")->pos, (Vec2{150, 600}));
    Rect ok = f.engine.Find("Popup/Panel/Ok")->WorldRect();
    EXPECT_FLOAT_EQ(ok.x, 250);
    EXPECT_FLOAT_EQ(ok.y, 900);
    // A key of the wrong type keeps its default instead of failing the build.
    Node* bad = f.engine.Find("Popup/Bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->size, (Vec2{0, 0}));
    EXPECT_EQ(f.engine.Find("Popup/Nope"), nullptr);
    EXPECT_EQ(f.engine.Instantiate("Effect/Missing", root), nullptr);
}

TEST(Node, ScaleAboutCentreCarriesChildren) {
    test::EngineFixture f({TemplateRoot()});
    f.engine.Instantiate("Effect/Popup", f.engine.scenes().Persistent());
    Node* panel = f.engine.Find("Popup/Panel");
    panel->scale = {0.5f, 0.5f};
    Rect r = panel->WorldRect();
    EXPECT_FLOAT_EQ(r.x, 300);
    EXPECT_FLOAT_EQ(r.w, 300);
    Rect ok = f.engine.Find("Popup/Panel/Ok")->WorldRect();
    EXPECT_FLOAT_EQ(ok.x, 300 + 100 * 0.5f);
    EXPECT_FLOAT_EQ(ok.w, 100);
}

TEST(Node, TransformsAndRectanglesAreTheScalarStepsToTheBit) {
    // The transform and the rectangle test may be computed several lanes at
    // a time; what is hit and drawn must not move by one rounding for it,
    // also for fractions, flips, zeros of either sign, overflow and NaN.
    // The reference makes each step alone (volatile: no fused steps).
    auto reference = [](const Node& n, const Transform& parent) {
        volatile float hx = n.size.x * 0.5f, hy = n.size.y * 0.5f;
        volatile float ax = n.pos.x + hx, ay = n.pos.y + hy;
        volatile float bx = hx * n.scale.x, by = hy * n.scale.y;
        volatile float lx = ax - bx, ly = ay - by;
        volatile float mx = lx * parent.scale.x, my = ly * parent.scale.y;
        return Transform{{parent.offset.x + mx, parent.offset.y + my},
                         {parent.scale.x * n.scale.x, parent.scale.y * n.scale.y}};
    };
    auto bits = [](const Transform& t) {
        std::array<std::uint32_t, 4> b;
        std::memcpy(b.data(), &t, sizeof b);
        return b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vec2 pos, size, scale;
        Transform parent;
    };
    const Case cases[] = {
        {{10, 20}, {300, 80}, {1, 1}, {}},
        {{-270.422791f, 0.7f}, {-945.224792f, 33.3f}, {0.206483603f, 1.9f}, {{12.5f, -3.25f}, {0.5f, 0.75f}}},
        {{-0.f, 0}, {0, -0.f}, {-1, 1}, {{-0.f, -0.f}, {-2, 0.3f}}},
        {{1e30f, -1e30f}, {3e38f, 1e-40f}, {1e10f, 0}, {{1e38f, 1}, {10, -0.f}}},
        {{nan, 1}, {2, inf}, {1, nan}, {{inf, -inf}, {0, 1}}},
    };
    test::EngineFixture f;
    Node& n = f.engine.scenes().Persistent().AddChild("n");
    for (const Case& c : cases) {
        n.pos = c.pos;
        n.size = c.size;
        n.scale = c.scale;
        const Transform t = n.TransformUnder(c.parent);
        EXPECT_EQ(bits(t), bits(reference(n, c.parent))) << c.pos.x << "," << c.scale.x;
        // The rectangle test against the rectangle, on and around its edges.
        const Rect r = n.RectOf(t);
        for (float x : {r.x, r.x + r.w, std::nextafter(r.x + r.w, -inf), r.x - 1, 0.f})
            for (float y : {r.y, r.y + r.h, std::nextafter(r.y, -inf), r.y + r.h * 0.5f, nan})
                EXPECT_EQ(n.RectHolds(t, {x, y}), r.Contains({x, y})) << x << "," << y;
    }
}

TEST(Node, PressesGoToTheTopmostTargetOnly) {
    test::EngineFixture f({TemplateRoot()});
    f.engine.Instantiate("Effect/Popup", f.engine.scenes().Persistent());
    int ok = 0, locked = 0;
    f.engine.Find("Popup/Panel/Ok")->button->onPress = [&] { ++ok; };
    f.engine.Find("Popup/Panel/Locked")->button->onPress = [&] { ++locked; };

    ASSERT_TRUE(f.engine.Press("Popup/Panel/Ok"));
    f.Step();
    EXPECT_EQ(ok, 1);
    // Not pressable: it takes the touch but does nothing.
    ASSERT_TRUE(f.engine.Press("Popup/Panel/Locked"));
    f.Step();
    EXPECT_EQ(locked, 0);
    // Elsewhere the full-screen raycast target catches the touch.
    EXPECT_EQ(f.engine.HitTest({10, 10}), f.engine.Find("Popup"));

    // A cover added later lies on top and takes every touch.
    Node& cover = f.engine.scenes().Persistent().AddChild("Cover");
    cover.size = {900, 1600};
    cover.raycastTarget = true;
    EXPECT_FALSE(f.engine.Press("Popup/Panel/Ok"));
    cover.SetActive(false);
    EXPECT_TRUE(f.engine.Press("Popup/Panel/Ok"));
    f.Step();
    EXPECT_EQ(ok, 2);

    // What moves, shows or changes draw order without changing the tree's
    // shape is hit where it is now.
    Node* okNode = f.engine.Find("Popup/Panel/Ok");
    const Vec2 was = okNode->WorldRect().Center();
    okNode->pos.y -= 200;
    EXPECT_EQ(f.engine.HitTest(was), f.engine.Find("Popup"));
    EXPECT_EQ(f.engine.HitTest(okNode->WorldRect().Center()), okNode);
    cover.SetActive(true);
    EXPECT_EQ(f.engine.HitTest(okNode->WorldRect().Center()), &cover);
    cover.sortOrder = -1;  // now drawn first, under the popup
    EXPECT_EQ(f.engine.HitTest(okNode->WorldRect().Center()), okNode);
    okNode->pos.y += 200;
    cover.SetActive(false);

    // A finger that slides off the button before lifting presses nothing.
    const Vec2 c = f.engine.Find("Popup/Panel/Ok")->WorldRect().Center();
    f.engine.PushTouch(Engine::TouchPhase::Down, c);
    f.engine.PushTouch(Engine::TouchPhase::Up, {10, 10});
    f.Step();
    EXPECT_EQ(ok, 2);
}

// The topmost node taking a touch at p, found by walking the whole tree in
// draw order: what a hit list made afresh answers.
Node* TopmostByWalk(const Engine& engine, Vec2 p) {
    Node* hit = nullptr;
    auto walk = [&](auto& self, Node& n) -> void {
        if (!n.ActiveSelf() || n.IsDestroyed()) return;
        const bool inside = n.WorldRect().Contains(p);
        if (n.clipChildren && !inside) return;
        if ((n.button || n.raycastTarget || n.input) && inside) hit = &n;
        for (const auto& c : n.children()) self(self, *c);
    };
    for (Node* top : engine.DrawList()) walk(walk, *top);
    return hit;
}

// The hit list is made again only along the ways to a change of shape; every
// kind of change, in a part of the tree the last list held and in one it
// left out, must answer as a walk of the whole tree does.
TEST(Node, TheHitListMadeAlongTheChangesAnswersAsTheWholeTree) {
    test::EngineFixture f;
    Node& root = f.engine.scenes().Persistent();
    auto box = [](Node& n, Vec2 pos, Vec2 size, bool button) -> Node& {
        n.pos = pos;
        n.size = size;
        if (button) n.button = ButtonWidget{};
        return n;
    };
    Node& menu = box(root.AddChild("Menu"), {0, 0}, {400, 400}, false);
    Node& rowA = box(menu.AddChild("RowA"), {0, 0}, {400, 100}, false);
    Node& buyA = box(rowA.AddChild("Buy"), {300, 0}, {100, 100}, true);
    box(rowA.AddChild("Label"), {0, 0}, {300, 100}, false);
    Node& rowB = box(menu.AddChild("RowB"), {0, 100}, {400, 100}, false);
    box(rowB.AddChild("Buy"), {300, 0}, {100, 100}, true);
    Node& pictures = box(root.AddChild("Pictures"), {0, 0}, {400, 400}, false);  // takes nothing
    Node& frame = box(pictures.AddChild("Frame"), {0, 200}, {200, 200}, false);
    box(frame.AddChild("Picture"), {0, 0}, {200, 200}, false);
    Node* doomed = nullptr;

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing yet", [] {}},
        {"a button in the part left out", [&] { box(frame.AddChild("Badge"), {50, 50}, {50, 50}, true); }},
        {"a row added to a held part", [&] { doomed = &box(box(menu.AddChild("RowC"), {0, 200}, {400, 100}, false).AddChild("Buy"), {0, 0}, {100, 100}, true); }},
        {"siblings reordered over each other", [&] {
             rowB.pos = {0, 0};
             rowB.SetSiblingIndex(0);
         }},
        {"a held subtree moved into the part left out", [&] { rowA.SetParent(frame); }},
        {"a button freed", [&] {
             doomed->Destroy();
             f.Step();
         }},
        {"the tops' order changed", [&] { pictures.sortOrder = -1; }},
        {"a held subtree moved back", [&] { rowA.SetParent(menu); }},
        {"a clipping window around a held part", [&] {
             menu.clipChildren = true;
             menu.size = {400, 150};
             box(menu.AddChild("Spacer"), {0, 0}, {1, 1}, false);
         }},
    };
    for (const auto& [what, change] : changes) {
        change();
        for (float x = 25; x < 400; x += 50)
            for (float y = 25; y < 400; y += 50)
                ASSERT_EQ(f.engine.HitTest({x, y}), TopmostByWalk(f.engine, {x, y})) << what << " at " << x << "," << y;
    }
    EXPECT_EQ(f.engine.HitTest(buyA.WorldRect().Center()), &buyA);
}

TEST(Node, AClippingWindowAndTheWheel) {
    // A window that clips a button running past its bottom edge, and a
    // component on the window that takes the wheel while `takes` says so.
    test::EngineFixture f;
    Node& root = f.engine.scenes().Persistent();
    Node& window = root.AddChild("Window");
    window.pos = {100, 100};
    window.size = {400, 300};
    window.clipChildren = true;
    Node& button = window.AddChild("Row").AddChild("Button");
    button.pos = {0, 250};
    button.size = {200, 100};  // 350..450 on screen: the window ends at 400
    button.button = ButtonWidget{};
    struct Wheel : WheelComponent {
        bool takes = true;
        std::vector<float> turns;
        bool TakesWheel() const override { return takes; }
        void OnWheel(float notches) override { turns.push_back(notches); }
    };
    auto& wheel = window.AddComponent<Wheel>();

    EXPECT_EQ(f.engine.HitTest({150, 390}), &button);
    EXPECT_EQ(f.engine.HitTest({150, 410}), nullptr) << "the clipped part";
    // Over the button or over the window's empty part the turn goes to the window.
    f.engine.PushWheel({150, 390}, -1);
    f.engine.PushWheel({450, 150}, 0.5f);
    f.engine.PushWheel({150, 410}, 2);  // under the window
    f.Step();
    EXPECT_EQ(wheel.turns, (std::vector<float>{-1, 0.5f}));
    // A cover over the window keeps the wheel, and a window that takes none passes it by.
    Node& cover = root.AddChild("Cover");
    cover.size = {900, 1600};
    cover.raycastTarget = true;
    EXPECT_EQ(f.engine.WheelTarget({450, 150}), nullptr);
    cover.SetActive(false);
    EXPECT_EQ(f.engine.WheelTarget({450, 150}), &wheel);
    wheel.takes = false;
    EXPECT_EQ(f.engine.WheelTarget({450, 150}), nullptr);
    // A wheel taker given to a node that holds nothing else, after the hit
    // list was made, takes the turns over it from then on.
    cover.SetActive(false);
    Node& pane = root.AddChild("Pane");
    pane.pos = {600, 100};
    pane.size = {200, 200};
    EXPECT_EQ(f.engine.WheelTarget({700, 200}), nullptr);
    auto& late = pane.AddComponent<Wheel>();
    EXPECT_EQ(f.engine.WheelTarget({700, 200}), &late);
}

TEST(Node, APressIsDecidedWhereTheFingerLiftsEvenWhenEndingAnEditCoversTheButton) {
    // A tap on a button while a text input has the focus: ending the edit
    // (the down's work) puts a cover over the button, so the lift at the same
    // point lands on the cover and the button is not pressed.
    test::EngineFixture f;
    Node& root = f.engine.scenes().Persistent();
    Node& field = root.AddChild("Field");
    field.size = {200, 80};
    field.input = TextInputWidget{};
    Node& ok = root.AddChild("Ok");
    ok.pos = {0, 200};
    ok.size = {200, 80};
    int pressed = 0;
    ok.button = ButtonWidget{true, [&] { ++pressed; }};
    field.input->onEndEdit = [&](const std::string&) {
        Node& cover = root.AddChild("Cover");
        cover.size = {900, 1600};
        cover.raycastTarget = true;
    };
    ASSERT_TRUE(f.engine.Press("Field"));
    f.Step();
    ASSERT_TRUE(field.input->focused);
    ASSERT_TRUE(f.engine.Press("Ok"));
    f.Step();
    EXPECT_FALSE(field.input->focused);
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(f.engine.Press("Ok")) << "the cover is there";
}

TEST(Node, APathCacheAnswersWhatFindAnswersAfterTheTreeChanges) {
    // Each change to the tree after the lookups were remembered: the cache's
    // answer for every path is the engine's own, never a moved, renamed or
    // freed node.
    test::EngineFixture f;
    Node& root = f.engine.scenes().Persistent();
    Node& menu = root.AddChild("Menu");
    Node& other = root.AddChild("Other");
    menu.AddChild("Row").AddChild("Button");
    menu.AddChild("Row2");
    // Names of the lengths a name check may compare each its own way.
    for (const char* name : {"Caption", "ButtonPanel1", "AVeryLongButtonName1"}) menu.AddChild(name);
    const std::vector<std::string> paths{"Menu/Row/Button", "Menu/Row",     "Menu/Row2",         "Other/Row",
                                         "Other/Row/Button", "Menu/Caption", "Menu/ButtonPanel1", "Menu/AVeryLongButtonName1"};
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"a letter inside longer names changed", [&] {
             menu.Find("Caption")->name = "CaptiXn";
             menu.Find("ButtonPanel1")->name = "ButtonPaXel1";
             menu.Find("AVeryLongButtonName1")->name = "AVeryLongButXonName1";
         }},
        {"deactivated", [&] { menu.Find("Row")->SetActive(false); }},
        {"renamed", [&] { menu.Find("Row")->name = "Old"; }},
        {"renamed back", [&] { menu.Find("Old")->name = "Row"; }},
        {"a sibling renamed onto the path", [&] { menu.Find("Row2")->name = "Row"; }},
        {"that sibling moved first", [&] { menu.children().back()->SetSiblingIndex(0); }},
        {"moved to another parent", [&] { menu.Find("Row")->SetParent(other); }},
        {"destroyed and swept", [&] {
             other.Find("Row")->Destroy();
             f.Step();
         }},
        {"made again", [&] { other.AddChild("Row").AddChild("Button"); }},
        {"the first one destroyed", [&] {
             menu.Find("Row")->Destroy();
             f.Step();
         }},
    };
    // Both ways of remembering: the shared cache and one object per path.
    PathCache cache;
    std::vector<CachedPath> held;
    for (const auto& p : paths) held.emplace_back(p);
    const auto expectEngines = [&](const std::string& when) {
        for (size_t i = 0; i < paths.size(); ++i) {
            Node* const want = f.engine.Find(paths[i]);
            EXPECT_EQ(cache.Find(f.engine, paths[i]), want) << paths[i] << when;
            EXPECT_EQ(held[i].Find(f.engine), want) << paths[i] << " (held)" << when;
        }
    };
    expectEngines("");
    for (const auto& [what, change] : changes) {
        change();
        expectEngines(std::string(" after ") + what);
    }
    EXPECT_NE(cache.Find(f.engine, "Other/Row/Button"), nullptr);
}

TEST(Node, DestroyIsDeferredToTheEndOfTheFrame) {
    // A component that destroys its siblings while the update loop runs over
    // them: they are skipped from then on, stay valid, and go at the sweep.
    test::EngineFixture f;
    Node& root = f.engine.scenes().Persistent();
    struct Killer : Component {
        void Update(float) override {
            for (const auto& c : node().parent()->children())
                if (c.get() != &node()) c->Destroy();
            survivors = node().parent()->children().size();
        }
        size_t survivors = 0;
    };
    auto& killer = root.AddChild("killer").AddComponent<Killer>();
    int updates = 0, destroyed = 0;
    struct Victim : Component {
        int* updates;
        int* destroyed;
        Victim(int* u, int* d) : updates(u), destroyed(d) {}
        void Update(float) override { ++*updates; }
        void OnDestroy() override { ++*destroyed; }
    };
    for (int i = 0; i < 4; ++i) root.AddChild("v" + std::to_string(i)).AddComponent<Victim>(&updates, &destroyed);
    f.Step();
    EXPECT_EQ(killer.survivors, 5u);  // nothing was freed mid-frame
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(destroyed, 4);
    ASSERT_EQ(root.children().size(), 1u);
    EXPECT_EQ(root.children()[0]->name, "killer");
}

TEST(Node, UpdatesFollowActivityInTheHierarchyWhateverChangesIt) {
    // The engine keeps a list of the components to update instead of asking
    // every node each frame: every way a node's activity in the hierarchy
    // changes must reach that list, and the order of updates stays the
    // order in which components were added.
    test::EngineFixture f;
    Node& root = f.engine.scenes().Persistent();
    std::vector<std::string> log;
    struct Logger : Component {
        std::vector<std::string>* log;
        std::string id;
        std::function<void()> during;
        Logger(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
        void Start() override { log->push_back(id + ":start"); }
        void Update(float) override {
            log->push_back(id);
            if (during) std::exchange(during, nullptr)();
        }
    };
    Node& shelf = root.AddChild("shelf");
    Node& hidden = root.AddChild("hidden");
    hidden.SetActive(false);
    auto& a = shelf.AddChild("a").AddComponent<Logger>(&log, "a");
    auto& b = hidden.AddChild("b").AddComponent<Logger>(&log, "b");
    auto& c = shelf.AddChild("c").AddComponent<Logger>(&log, "c");
    auto frame = [&] {
        log.clear();
        f.Step();
        return log;
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(frame(), (L{"a:start", "a", "c:start", "c"}));  // b's node is hidden by its parent
    EXPECT_FALSE(b.node().ActiveInHierarchy());

    // Shown ahead of the loop: updates in the same frame, in its place.
    a.during = [&] { hidden.SetActive(true); };
    EXPECT_EQ(frame(), (L{"a", "b:start", "b", "c"}));
    // Hidden and shown again ahead of the loop: still in its place.
    a.during = [&] {
        c.node().SetActive(false);
        c.node().SetActive(true);
    };
    EXPECT_EQ(frame(), (L{"a", "b", "c"}));
    // Hidden ahead of the loop: skipped from then on.
    a.during = [&] { c.node().SetActive(false); };
    EXPECT_EQ(frame(), (L{"a", "b"}));
    // Shown behind the loop: first updates next frame.
    b.during = [&] { c.node().SetActive(true); };
    EXPECT_EQ(frame(), (L{"a", "b", "c"}));

    // Moved under a hidden parent and back; a child added inactive under a
    // hidden parent stays out when the parent shows, and in when both do.
    c.node().SetParent(hidden);
    hidden.SetActive(false);
    EXPECT_EQ(frame(), (L{"a"}));
    c.node().SetParent(shelf);
    EXPECT_EQ(frame(), (L{"a", "c"}));
    Node& late = hidden.AddChild("late");
    late.SetActive(false);
    late.AddComponent<Logger>(&log, "d");
    hidden.SetActive(true);
    EXPECT_EQ(frame(), (L{"a", "b", "c"}));
    late.SetActive(true);
    EXPECT_EQ(frame(), (L{"a", "b", "c", "d:start", "d"}));

    // Added during the loop: next frame. Destroyed: never again, while a
    // sibling's activity is untouched.
    a.during = [&] { shelf.AddChild("e").AddComponent<Logger>(&log, "e"); };
    EXPECT_EQ(frame(), (L{"a", "b", "c", "d"}));
    EXPECT_EQ(frame(), (L{"a", "b", "c", "d", "e:start", "e"}));
    b.during = [&] { hidden.Destroy(); };
    EXPECT_EQ(frame(), (L{"a", "b", "c", "e"}));
    EXPECT_EQ(frame(), (L{"a", "c", "e"}));

    // One that hides its own node in its start still has that frame's
    // update, and none after.
    struct HidesItself : Logger {
        using Logger::Logger;
        void Start() override {
            Logger::Start();
            node().SetActive(false);
        }
    };
    shelf.AddChild("h").AddComponent<HidesItself>(&log, "h");
    EXPECT_EQ(frame(), (L{"a", "c", "e", "h:start", "h"}));
    EXPECT_EQ(frame(), (L{"a", "c", "e"}));
}

TEST(Node, ASleeperIsLeftOutUntilWokenAndThenUpdatesInItsPlace) {
    // Sleep takes a component out of the updates whatever its node does;
    // Wake puts it back in its own place of the order: in the same frame
    // when the loop has not passed it yet, else in the next.
    test::EngineFixture f;
    Node& root = f.engine.scenes().Persistent();
    std::vector<std::string> log;
    struct Sleeper : Component {
        std::vector<std::string>* log;
        std::string id;
        bool sleepAfter = false;
        std::function<void()> during;
        Sleeper(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
        void Update(float) override {
            log->push_back(id);
            if (during) std::exchange(during, nullptr)();
            if (std::exchange(sleepAfter, false)) Sleep();
        }
        void WakeUp() { Wake(); }
    };
    auto& a = root.AddChild("a").AddComponent<Sleeper>(&log, "a");
    auto& s = root.AddChild("s").AddComponent<Sleeper>(&log, "s");
    auto& z = root.AddChild("z").AddComponent<Sleeper>(&log, "z");
    auto frame = [&] {
        log.clear();
        f.Step();
        return log;
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(frame(), (L{"a", "s", "z"}));
    s.sleepAfter = true;
    EXPECT_EQ(frame(), (L{"a", "s", "z"}));
    EXPECT_EQ(frame(), (L{"a", "z"}));
    // Its node hidden and shown again: still asleep.
    s.node().SetActive(false);
    s.node().SetActive(true);
    EXPECT_EQ(frame(), (L{"a", "z"}));
    // Woken ahead of the loop: this frame, in its place.
    a.during = [&] { s.WakeUp(); };
    EXPECT_EQ(frame(), (L{"a", "s", "z"}));
    // Woken behind the loop: the next frame.
    s.sleepAfter = true;
    EXPECT_EQ(frame(), (L{"a", "s", "z"}));
    z.during = [&] { s.WakeUp(); };
    EXPECT_EQ(frame(), (L{"a", "z"}));
    EXPECT_EQ(frame(), (L{"a", "s", "z"}));
    // Woken while its node is hidden: from when the node shows.
    s.sleepAfter = true;
    EXPECT_EQ(frame(), (L{"a", "s", "z"}));
    s.node().SetActive(false);
    s.WakeUp();
    EXPECT_EQ(frame(), (L{"a", "z"}));
    s.node().SetActive(true);
    EXPECT_EQ(frame(), (L{"a", "s", "z"}));
}

TEST(Node, AComponentWithOnlyAPhysicsStepKeepsItsSteps) {
    // Its update is the base one, asked once; its steps go on.
    test::EngineFixture f;
    struct Stepper : Component {
        int steps = 0;
        void FixedUpdate(float) override { ++steps; }
    };
    auto& st = f.engine.scenes().Persistent().AddChild("stepper").AddComponent<Stepper>();
    f.Step(48);  // one second: 50 steps of 0.02
    EXPECT_EQ(st.steps, 50);
    st.node().SetActive(false);
    f.Step(48);
    EXPECT_EQ(st.steps, 50);
    st.node().SetActive(true);
    f.Step(48);
    EXPECT_EQ(st.steps, 100);
}

TEST(Scene, LoadsApplyBetweenFramesAndPersistentObjectsSurvive) {
    test::EngineFixture f;
    auto& scenes = f.engine.scenes();
    Counter* inA = nullptr;
    scenes.Register("A", [&](Node& root) {
        inA = &root.AddChild("thing").AddComponent<Counter>();
        root.AddChild("keeper").AddComponent<Counter>();
    });
    scenes.Register("B", [](Node& root) { root.AddChild("b"); });
    std::vector<std::string> events;
    scenes.sceneLoaded.Connect([&](const std::string& s) { events.push_back("loaded " + s); });
    scenes.sceneUnloaded.Connect([&](const std::string& s) { events.push_back("unloaded " + s); });
    scenes.activeSceneChanged.Connect(
        [&](const std::string& a, const std::string& b) { events.push_back("active " + a + ">" + b); });

    scenes.LoadScene("A");
    EXPECT_FALSE(scenes.IsLoaded("A"));  // queued, not yet applied
    f.Step();
    ASSERT_TRUE(scenes.IsLoaded("A"));
    Node* keeper = scenes.SceneRoot("A")->Find("keeper");
    scenes.DontDestroyOnLoad(*keeper);

    auto op = scenes.LoadSceneAsync("B");
    f.Step();
    EXPECT_FALSE(op->isDone);  // a background load takes one more frame
    f.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(scenes.IsLoaded("A"));
    EXPECT_EQ(scenes.ActiveScene(), "B");
    EXPECT_NE(f.engine.Find("keeper"), nullptr);
    EXPECT_EQ(f.engine.Find("thing"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded A", "active >A", "unloaded A", "loaded B", "active A>B"}));

    EXPECT_FALSE(scenes.LoadScene("Nowhere")->isDone);
}

}  // namespace
}  // namespace qv
