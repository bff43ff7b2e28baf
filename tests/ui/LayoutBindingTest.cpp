// Binding by table: what a layout misses is named in one line, and every
// menu, row, dialog and popup of the battle binds to its shipped layout
// without missing anything.
#include <algorithm>

#include "../model/LogCapture.h"
#include "../platform/EngineFixture.h"
#include "MenuFixture.h"
#include "ui/BossStatusPrefab.h"
#include "ui/SoubiGetPrefab.h"
#include "ui/UiKit.h"

namespace qv::test {
namespace {

struct Panel {
    Node* title = nullptr;
    Node* deep = nullptr;
    Node* gone = nullptr;
    Node* hint = nullptr;
    Node* self = nullptr;
    int presses = 0;
    void Press() { ++presses; }
};

constexpr ui::NodeField<Panel> kFields[] = {
    {"Title", &Panel::title},
    {"Box/Deep", &Panel::deep},
    {"Box/Gone", &Panel::gone},
    {"Hint", &Panel::hint, ui::kOptional},
    {"", &Panel::self},
};

// A panel with a title, a box holding a button, and a plain label.
struct Tree : EngineFixture {
    Node& root = engine.scenes().Persistent().AddChild("Panel");
    Tree() {
        root.AddChild("Title");
        Node& box = root.AddChild("Box");
        box.AddChild("Deep").button = ButtonWidget{};
        root.AddChild("Label");
    }
};

std::vector<std::string> Misses(const LogCapture& log) {
    std::vector<std::string> out;
    std::copy_if(log.lines.begin(), log.lines.end(), std::back_inserter(out), [](const std::string& l) {
        return l.find(" misses: ") != std::string::npos || l.find(" is missing") != std::string::npos;
    });
    return out;
}

TEST(LayoutBinding, NamesEveryMissingPathInOneLine) {
    Tree t;
    Panel p;
    constexpr ui::ButtonField<Panel> buttons[] = {
        {"Box/Deep", &Panel::Press},
        {"Label", &Panel::Press},   // there, but no button
        {"Nowhere", &Panel::Press},
    };
    LogCapture log;
    EXPECT_FALSE(ui::BindFields(t.root, p, kFields, buttons, "Panel"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "layout Panel misses: Box/Gone, Label (no button), Nowhere");
    // What is there is bound all the same; the optional hint is not reported.
    EXPECT_EQ(p.title, t.root.Find("Title"));
    EXPECT_EQ(p.deep, t.root.Find("Box/Deep"));
    EXPECT_EQ(p.self, &t.root);
    EXPECT_EQ(p.gone, nullptr);
    EXPECT_EQ(p.hint, nullptr);
    t.root.Find("Box/Deep")->button->onPress();
    EXPECT_EQ(p.presses, 1);
    EXPECT_FALSE(t.root.Find("Label")->button);
}

TEST(LayoutBinding, ACompleteLayoutLogsNothing) {
    Tree t;
    t.root.Find("Box")->AddChild("Gone");
    t.root.AddChild("Hint");
    Panel p;
    LogCapture log;
    EXPECT_TRUE(ui::BindFields(t.root, p, kFields, "Panel"));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(p.hint, t.root.Find("Hint"));

    // A binding reports once, whether by Report or when it goes.
    {
        ui::LayoutBinding b(t.root, "Panel");
        EXPECT_EQ(b.Need("Missing"), nullptr);
        EXPECT_FALSE(b.Report());
        EXPECT_EQ(b.misses(), std::vector<std::string>{"Missing"});
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{"layout Panel misses: Missing"});
}

// The battle screen built from the shipped layouts: the footer with its six
// menus and every table row, the dialog host with its dialogs, the first-start
// tutorial, and the popups made on demand.
TEST(LayoutBinding, EveryShippedLayoutBindsCompletely) {
    LogCapture log;
    MenuGame g("layout-binding");
    g.EnterBattle();
    ASSERT_NE(FooterPanel::s_footerPanel, nullptr);
    ASSERT_NE(g.engine().Find("BattleCanvas/TutorialPrefab"), nullptr);
    for (int m = 0; m < FooterPanel::kMenus; ++m)
        EXPECT_NE(g.footer().menuList[static_cast<size_t>(m)], nullptr) << "menu " << m;
    auto& m1 = *static_cast<FooterMenu1*>(g.footer().menuList[1]);
    auto& m2 = *static_cast<FooterMenu2*>(g.footer().menuList[2]);
    auto& m3 = *static_cast<FooterMenu3*>(g.footer().menuList[3]);
    auto& m4 = *static_cast<FooterMenu4*>(g.footer().menuList[4]);
    EXPECT_EQ(m1.friendContentList.size(), g.cc().tables.friends.Size());
    EXPECT_EQ(m2.soubiContentList.size(), g.cc().tables.soubi.Size());
    EXPECT_EQ(m3.bossKakeraContentList.size(), g.cc().tables.enemy.Size());
    EXPECT_EQ(m3.areaBossKakeraContentList.size(), g.cc().tables.boss.Size());
    EXPECT_EQ(m4.hihouContentList.size(), g.cc().tables.hihou.Size());
    DialogPanel& d = g.dialogs();
    EXPECT_TRUE(d.bossPanel && d.bossWinPanel && d.friendPanel && d.hihouGetPanel && d.tenseiPanel);
    EXPECT_NE(SoubiStok::s_soubiStok, nullptr);
    EXPECT_NE(CreateBossStatusPrefab(g.engine()), nullptr);
    EXPECT_NE(ShowSoubiGet(g.engine(), 0), nullptr);
    g.Frames(1);
    EXPECT_EQ(Misses(log), std::vector<std::string>{});
}

}  // namespace
}  // namespace qv::test
