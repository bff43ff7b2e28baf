// Puts the battle interface together as a scene file would: the footer bar
// with its six menus in their places, the dialog host, the reincarnation
// effect and the header's stock. Each menu and dialog binds itself (its
// MenuN.cpp or its own source); the app connects them to the battle.
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/Popups.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/BossPanel.h"
#include "ui/DialogPanel.h"
#include "ui/FooterPanel.h"
#include "ui/Menu0.h"
#include "ui/Menu1.h"
#include "ui/Menu2.h"
#include "ui/Menu3.h"
#include "ui/Menu4.h"
#include "ui/Menu5.h"
#include "ui/Menus.h"
#include "ui/SoubiStok.h"
#include "ui/Tensei.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
// Puts node just below the transition cover, so that the cover and the loading
// cover stay on top of every menu.
void BelowCovers(Node& canvas, Node& node) {
    if (Node* cover = canvas.ChildByName("TranditionPanel")) node.SetSiblingIndex(cover->SiblingIndex());
}
}  // namespace

BattleMenus BuildBattleMenus(CommonCanvas& cc) {
    Node& canvas = cc.node();
    BattleMenus built;
    Node& footerParent = cc.footerRoot ? *cc.footerRoot : canvas;
    built.footer = BuildFooterPanel(footerParent);
    built.dialogs = BuildDialogPanel(canvas);
    if (built.dialogs) BelowCovers(canvas, built.dialogs->node());
    if (Node* effect = InstantiateLocalized(canvas.engine(), "Layout/UI/TenseiEffect", canvas)) {
        effect->SetActive(false);
        BelowCovers(canvas, *effect);
        if (built.dialogs && built.dialogs->tenseiPanel) built.dialogs->tenseiPanel->tenseiEffect = effect;
    }
    if (cc.header && cc.header->soubiStok) built.stok = &BindSoubiStok(*cc.header->soubiStok);
    return built;
}

FooterPanel* BuildFooterPanel(Node& parent) {
    Engine& e = parent.engine();
    Node* bar = InstantiateLocalized(e, "Layout/UI/Footer", parent);
    if (!bar) {
        Log::Error("the footer layout is missing; the menus are not there");
        return nullptr;
    }
    FooterPanel& fp = BindFooterPanel(*bar);
    Node* panel = fp.menuParent;
    if (!panel) return &fp;
    LayoutBinding b(*panel, "Footer/MenuParent");
    FooterMenu1* m1 = nullptr;
    FooterMenu2* m2 = nullptr;
    FooterMenu3* m3 = nullptr;
    FooterMenu4* m4 = nullptr;
    if (Node* n = b.Need("Menu0")) fp.menuList[0] = &BindMenu0(*n);
    if (Node* n = b.Need("Menu1")) fp.menuList[1] = m1 = &BindMenu1(*n);
    if (Node* n = b.Need("Menu2")) fp.menuList[2] = m2 = &BindMenu2(*n);
    if (Node* n = b.Need("Menu3")) fp.menuList[3] = m3 = &BindMenu3(*n);
    if (Node* n = b.Need("Menu4")) fp.menuList[4] = m4 = &BindMenu4(*n);
    if (Node* n = b.Need("Menu5")) fp.menuList[5] = &BindMenu5(*n);
    for (int i = 0; i < FooterPanel::kMenus; ++i)
        if (FooterMenuParent* m = fp.menuList[static_cast<size_t>(i)]; !m || !m->available)
            SetButtonEnabled(fp.footerButtonList[static_cast<size_t>(i)], false);
    // The menus whose rows follow the tables get them once the tables are
    // loaded: the footer's first set-up runs after the battle root has read them.
    if (m1 && m2 && m3 && m4)
        fp.beforeFirstInit = [m1, m2, m3, m4] {
            AddTableRows(*m1);
            AddTableRows(*m2);
            AddTableRows(*m3);
            AddTableRows(*m4);
        };
    return &fp;
}

namespace {
std::vector<std::function<void(Engine&)>>& Startups() {
    static std::vector<std::function<void(Engine&)>> list;
    return list;
}
}  // namespace

void AddMenuStartup(std::function<void(Engine&)> startup) { Startups().push_back(std::move(startup)); }

void RegisterMenus(Engine& engine) {
    for (const auto& s : Startups())
        if (s) s(engine);
}

}  // namespace qv
