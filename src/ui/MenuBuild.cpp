// Puts the battle interface together as a scene file would: the footer bar
// with its six menus in their places, the dialog host, the reincarnation
// effect and the header's stock, and the battle's hooks into them. Each
// menu and dialog binds itself (its MenuN.cpp or its own source).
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
#include "ui/MenuHooks.h"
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

void ExtendCanvas(Node& canvas) {
    CommonCanvas* cc = canvas.GetComponent<CommonCanvas>();
    Node& footerParent = cc && cc->footerRoot ? *cc->footerRoot : canvas;
    FooterPanel* footer = BuildFooterPanel(footerParent);
    DialogPanel* dialogs = BuildDialogPanel(canvas);
    if (dialogs) BelowCovers(canvas, dialogs->node());
    if (Node* effect = InstantiateLocalized(canvas.engine(), "Layout/UI/TenseiEffect", canvas)) {
        effect->SetActive(false);
        BelowCovers(canvas, *effect);
        if (dialogs && dialogs->tenseiPanel) dialogs->tenseiPanel->tenseiEffect = effect;
    }
    if (cc && cc->header && cc->header->soubiStok) BindSoubiStok(*cc->header->soubiStok);

    BattleHooks& h = CommonCanvas::Hooks();
    if (footer) {
        h.footerInit = [] {
            if (FooterPanel* f = FooterPanel::s_footerPanel) f->Init();
        };
        h.footerKoushin = [] {
            if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
        };
        h.footerSetCrystalText = [] {
            if (FooterPanel* f = FooterPanel::s_footerPanel) f->SetCrystalText();
        };
        h.hideAreaBossBanner = [] {
            if (FooterPanel* f = FooterPanel::s_footerPanel) f->CheckAreaBossBattle(false);
        };
    }
    if (dialogs) {
        h.openBossWinPanel = [](int bossTableNumber, float t) {
            if (DialogPanel* d = DialogPanel::s_dialogPanel) d->OpenBossWinPanel(bossTableNumber, t);
        };
        h.openTaisenKakuninPanel = [] {
            if (DialogPanel* d = DialogPanel::s_dialogPanel) d->OpenTaisenKakuninPanel();
        };
        h.openRankingPanel = [] {
            if (DialogPanel* d = DialogPanel::s_dialogPanel) d->OpenRankingPanel();
        };
    }
    auto stok = [] {
        if (SoubiStok* s = SoubiStok::s_soubiStok) s->Init();
    };
    h.soubiStokInit = stok;
    h.soubiStokRefresh = stok;
}
}  // namespace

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
    FooterMenu4* m4 = nullptr;
    if (Node* n = b.Need("Menu0")) fp.menuList[0] = &BindMenu0(*n);
    if (Node* n = b.Need("Menu1")) fp.menuList[1] = m1 = &BindMenu1(*n);
    if (Node* n = b.Need("Menu2")) fp.menuList[2] = m2 = &BindMenu2(*n);
    if (Node* n = b.Need("Menu3")) fp.menuList[3] = &BindMenu3(*n);
    if (Node* n = b.Need("Menu4")) fp.menuList[4] = m4 = &BindMenu4(*n);
    if (Node* n = b.Need("Menu5")) fp.menuList[5] = &BindMenu5(*n);
    for (int i = 0; i < FooterPanel::kMenus; ++i)
        if (FooterMenuParent* m = fp.menuList[static_cast<size_t>(i)]; !m || !m->available)
            SetButtonEnabled(fp.footerButtonList[static_cast<size_t>(i)], false);
    // The menus whose rows follow the tables get them once the tables are
    // loaded: the footer's first set-up runs after the battle root has read them.
    if (m1 && m2 && m4)
        fp.beforeFirstInit = [m1, m2, m4] {
            AddTableRows(*m1);
            AddTableRows(*m2);
            AddTableRows(*m4);
        };
    return &fp;
}

MenuHooks& MenuHooks::Get() {
    static MenuHooks hooks;
    return hooks;
}

void ResetMenuStatics() {
    FooterPanel::nowOpenMenuNumber = -1;
    FooterPanel::s_footerPanel = nullptr;
    DialogPanel::s_dialogPanel = nullptr;
    BossPanel::bossTableNumber = 0;
    SoubiSlot::nowSelectSlotNumber = 0;
    HeroContent::isGotHeroImage = false;
    SoubiStok::s_soubiStok = nullptr;
    MenuHooks::Get() = MenuHooks{};
}

namespace {
std::vector<std::function<void(Engine&)>>& Startups() {
    static std::vector<std::function<void(Engine&)>> list;
    return list;
}
}  // namespace

void AddMenuStartup(std::function<void(Engine&)> startup) { Startups().push_back(std::move(startup)); }

void RegisterMenus(Engine& engine) {
    ResetMenuStatics();
    CommonCanvas::Hooks().canvasExtensions.push_back([](Node& canvas) { ExtendCanvas(canvas); });
    for (const auto& s : Startups())
        if (s) s(engine);
}

}  // namespace qv
