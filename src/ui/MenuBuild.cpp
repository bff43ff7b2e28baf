// Builds the footer bar, its menus and rows, and the dialogs from their
// layouts and binds their components, as a scene file would.
#include <fmt/format.h>

#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/Popups.h"
#include "battle/SkillMaster.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/BossPanels.h"
#include "ui/FooterMenus.h"
#include "ui/MenuHooks.h"
#include "ui/Menus.h"
#include "ui/ScrollList.h"
#include "ui/Tensei.h"
#include "ui/TutorialPanel.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr int kSkillRows = 6;
constexpr float kRowPitch = 170;        // friend, skill and treasure rows (85 units)
constexpr float kSoubiCellW = 442, kSoubiLine = 150;  // two items per 75-unit line

// What each skill does, for its row (the rules are the battle's).
const std::array<LocalizedText, kSkillRows> kSkillNames = {{
    {"剛力の一撃", "Mighty Blow", "刚力一击", "강력한 일격"},
    {"黄金の手", "Golden Touch", "黄金之手", "황금의 손"},
    {"会心の一閃", "Single Flash", "会心一闪", "회심의 일섬"},
    {"仲間の鼓舞", "Rally Friends", "伙伴鼓舞", "동료 고무"},
    {"鷹の目", "Hawk Eye", "鹰之眼", "매의 눈"},
    {"破魔の刃", "Ward Breaker", "破魔之刃", "파마의 칼날"},
}};
const std::array<LocalizedText, kSkillRows> kSkillDescs = {{
    {"タップダメージ×(1+効果)", "Taps deal x(1 + power)", "点击伤害×(1+效果)", "탭 데미지×(1+효과)"},
    {"タップのたびにゴールド", "Every tap pays gold", "每次点击获得金币", "탭할 때마다 골드"},
    {"次の一撃が×(1+効果)", "Next hit deals x(1 + power)", "下一击×(1+效果)", "다음 일격 ×(1+효과)"},
    {"仲間のダメージ×(1+効果)", "Friends deal x(1 + power)", "伙伴伤害×(1+效果)", "동료 데미지×(1+효과)"},
    {"クリティカル率+効果%", "Critical chance + power %", "暴击率+效果%", "치명타 확률+효과%"},
    {"回復する属性を無効化", "Healing attributes hurt", "无效化回复属性", "회복 속성을 무효화"},
}};

ScrollList* AddScroll(Node* list) {
    if (!list) return nullptr;
    auto& s = list->AddComponent<ScrollList>();
    s.content = list->Find("Content");
    if (s.content) s.layoutHeight = s.minHeight = s.content->size.y;
    return &s;
}

void BindSkillRow(SkillContent& r, Node& n, int num) {
    r.levelText = Need(n, "LevelText");
    r.needGoldText = Need(n, "LevelUpButton/NeedGoldText");
    r.waitTimeText = Need(n, "UseButton/WaitLabel/WaitTimeText");
    r.koukaText = Need(n, "KoukaText");
    r.useTimeText = Need(n, "UseButton/UseTimeText");
    r.waitLabel = Need(n, "UseButton/WaitLabel");
    r.UpLevelText = Need(n, "LevelUpButton/UpLevelText");
    r.levelUpButton = Need(n, "LevelUpButton");
    r.useButton = Need(n, "UseButton");
    r.newImage = Need(n, "New");
    r.lockImage = Need(n, "Icon/LockImage");
    r.noSkillImage = Need(n, "Icon/NoSkillImage");
    r.koukaCaption = n.Find("KoukaCaption");
    r.useCaption = n.Find("UseButton/Text");
    r.skillNum = num;
    SetButtonEnabled(r.useButton, false);
    SetSprite(n.Find("Icon"), fmt::format("UI/skill/{}", num));
    SetText(n.Find("NameText"), L(kSkillNames[static_cast<size_t>(num)]));
    SetText(n.Find("DescText"), L(kSkillDescs[static_cast<size_t>(num)]));
    Bind(n, "LevelUpButton", [&r] { r.PressLevelUpButton(); });
    Bind(n, "UseButton", [&r] { r.PressUseButton(); });
}

FooterMenu0& BindMenu0(Node& m) {
    auto& menu = m.AddComponent<FooterMenu0>();
    menu.scroll = AddScroll(m.Find("List"));
    Node* content = m.Find("List/Content");
    Node* heroNode = content ? content->Find("HeroContent") : nullptr;
    if (heroNode) {
        auto& h = menu.AddRow<HeroContent>(*heroNode);
        h.heroNameText = Need(*heroNode, "HeroNameText");
        h.levelText = Need(*heroNode, "LevelText");
        h.damageText = Need(*heroNode, "DamageText");
        h.needGoldText = Need(*heroNode, "LevelUpButton/NeedGoldText");
        h.upLevelText = Need(*heroNode, "LevelUpButton/UpLevelText");
        h.upDamageText = Need(*heroNode, "LevelUpButton/UpDamageText");
        h.levelUpButton = Need(*heroNode, "LevelUpButton");
        h.newImage = Need(*heroNode, "New");
        h.heroImage = Need(*heroNode, "HeroImage");
        Bind(*heroNode, "LevelUpButton", [&h] { h.PressLevelUpButton(); });
        Bind(*heroNode, "HeroImage", [&h] { h.PressHeroImage(); });
        Bind(*heroNode, "SelectLevelButton", [&menu] { menu.PressOpenSelectLevelButton(); });
        menu.heroContent = &h;
        menu.selectLevelButtonText = Need(*heroNode, "SelectLevelButton/Text");
    }
    if (content) {
        for (int i = 0; i < kSkillRows; ++i) {
            Node* row = InstantiateLocalized(m.engine(), "Layout/UI/SkillContent", *content);
            if (!row) break;
            row->name = fmt::format("Skill{}", i);
            row->SetSiblingIndex(1 + i);  // after the hero row, before the reincarnation row
            auto& r = menu.AddRow<SkillContent>(*row);
            BindSkillRow(r, *row, i);
            menu.skillContentList.push_back(&r);
        }
        menu.tenseiContent = content->Find("TenseiContent");
        menu.tenseiButton = content->Find("TenseiContent/TenseiButton");
        Bind(*content, "TenseiContent/TenseiButton", [&menu] { menu.PressTenseiButton(); });
    }
    menu.SelectLevelPanel = Need(m, "SelectLevelPanel");
    for (size_t i = 0; i < FooterMenu0::kLevelSteps.size(); ++i) {
        const int step = FooterMenu0::kLevelSteps[i];
        Bind(m, fmt::format("SelectLevelPanel/Step{}", i), [&menu, step] { menu.PressSelectLevelButton(step); });
    }
    return menu;
}

// A menu whose rows stand one per line in its "List".
template <class M> M& BindRowList(Node& m) {
    auto& menu = m.AddComponent<M>();
    menu.scroll = AddScroll(m.Find("List"));
    if (menu.scroll) menu.scroll->cell = {0, kRowPitch};
    menu.contentParent = m.Find("List/Content");
    return menu;
}

FooterMenu2& BindMenu2(Node& m) {
    auto& menu = m.AddComponent<FooterMenu2>();
    menu.scroll = AddScroll(m.Find("List"));
    if (menu.scroll) {
        menu.scroll->columns = 2;
        menu.scroll->cell = {kSoubiCellW, kSoubiLine};
        menu.scroll->padLeft = 8;
    }
    menu.contentParent = m.Find("List/Content");
    for (int i = 0; i < 5; ++i) {
        Node* s = Need(m, fmt::format("Slots/Slot{}", i));
        if (!s) continue;
        auto& slot = menu.AddRow<SoubiSlot>(*s);
        slot.kaihouAmount = FooterMenu2::kKaihouAmounts[static_cast<size_t>(i)];
        slot.thisButton = s;
        slot.bgImage = s;
        slot.rareFrame = Need(*s, "RareFrame");
        slot.soubiImage = Need(*s, "RareFrame/SoubiImage");
        slot.disableImage = Need(*s, "DisableImage");
        slot.disableText = Need(*s, "DisableImage/DisableText");
        slot.levelText = Need(*s, "LevelText");
        slot.footerMenu2 = &menu;
        s->button->onPress = [&slot] { slot.PressSlotButton(); };
        menu.soubiSlotList.push_back(&slot);
    }
    return menu;
}

FooterMenu4& BindMenu4(Node& m) {
    auto& menu = BindRowList<FooterMenu4>(m);
    menu.getHihouAmountText = Need(m, "Top/GetHihouAmountText");
    menu.needStoneText = Need(m, "Top/GetButton/NeedStoneText");
    menu.getButton = Need(m, "Top/GetButton");
    Bind(m, "Top/GetButton", [&menu] { menu.PressHihouGetButton(); });
    return menu;
}

FooterMenu5& BindMenu5(Node& m) {
    auto& menu = m.AddComponent<FooterMenu5>();
    menu.contentParent = m.Find("Content");
    for (size_t i = 0; i < 3; ++i) {
        menu.useButtonList[i] = Need(m, fmt::format("Content/Item{}/UseButton", i));
        menu.useAmountTextList[i] = Need(m, fmt::format("Content/Item{}/UseButton/PriceText", i));
    }
    menu.goldAmountText = Need(m, "Content/Item0/GoldAmountText");
    Bind(m, "Content/Item0/UseButton", [&menu] { menu.PressGoldButton(); });
    Bind(m, "Content/Item1/UseButton", [&menu] { menu.PressSkillButton(); });
    Bind(m, "Content/Item2/UseButton", [&menu] { menu.GatyaButton(); });
    return menu;
}

void BindFriendRow(FriendContent& r, Node& n) {
    r.nameText = Need(n, "NameText");
    r.levelText = Need(n, "LevelText");
    r.damageText = Need(n, "DamageText");
    r.skillText = Need(n, "SkillText");
    r.needGoldText = Need(n, "LevelUpButton/NeedGoldText");
    r.upLevelText = Need(n, "LevelUpButton/UpLevelText");
    r.upDamageText = Need(n, "LevelUpButton/UpDamageText");
    r.onOffText = Need(n, "OnOffButton/OnOffText");
    r.levelUpButton = Need(n, "LevelUpButton");
    r.onOffButton = Need(n, "OnOffButton");
    r.newImage = Need(n, "New");
    r.friendImage = Need(n, "FriendImage");
    r.rareFrameImage = Need(n, "FriendImage/RareFrame");
    r.zokuseiImage = Need(n, "FriendImage/Zokusei");
    r.offImageObject = Need(n, "FriendImage/OffImage");
    r.skillBar = Need(n, "SkillBar");
    Bind(n, "LevelUpButton", [&r] { r.PressLevelUpButton(); });
    Bind(n, "OnOffButton", [&r] { r.PressOnOffButton(); });
    Bind(n, "FriendImage", [&r] { r.PressFriendImage(); });
}

void BindSoubiRow(SoubiContent& r, Node& n) {
    r.badgeMenu = 2;
    r.thisImage = &n;
    r.thisButton = &n;
    r.soubiFrame = Need(n, "Frame");
    r.soubiImage = Need(n, "Frame/Image");
    r.newImage = Need(n, "New");
    r.soubiNameText = Need(n, "NameText");
    r.levelText = Need(n, "LevelText");
    r.abilityText = Need(n, "AbilityText");
    if (n.button) n.button->onPress = [&r] { r.PressSelfSoubi(); };
}

void BindHihouRow(HihouContent& r, Node& n) {
    r.badgeMenu = 4;
    r.thisButton = Need(n, "LevelUpButton");
    r.hihouImage = Need(n, "HihouImage");
    r.newImage = Need(n, "New");
    r.hihouNameText = Need(n, "NameText");
    r.levelText = Need(n, "LevelText");
    r.abilityText = Need(n, "AbilityText");
    r.hihouBonusText = Need(n, "HihouBonusText");
    r.needAmountText = Need(n, "LevelUpButton/NeedAmountText");
    Bind(n, "LevelUpButton", [&r] { r.PressLevelUpButton(); });
}

// One row per table row, built from the row template into the container, the
// way a scene holds one child per row.
template <class Row, class BindFn>
void FillRows(FooterMenuParent& menu, Node* container, const char* layout, size_t rows, std::vector<Row*>& out,
              BindFn bind) {
    if (!container) return;
    Engine& e = container->engine();
    for (size_t i = out.size(); i < rows; ++i) {
        Node* n = InstantiateLocalized(e, layout, *container);
        if (!n) return;
        n->name = fmt::format("Row{}", i);
        n->SetActive(false);
        Row& r = menu.AddRow<Row>(*n);
        bind(r, *n);
        out.push_back(&r);
    }
}

// The menus whose rows follow the tables get them once the tables are loaded:
// the footer's first set-up runs after the battle root has read them.
void FillTableRows(FooterMenu1& m1, FooterMenu2& m2, FooterMenu4& m4) {
    const MasterTables& t = Tables();
    FillRows(m1, m1.contentParent, "Layout/UI/FriendContent", t.friends.Size(), m1.friendContentList, &BindFriendRow);
    FillRows(m2, m2.contentParent, "Layout/UI/SoubiContent", t.soubi.Size(), m2.soubiContentList, &BindSoubiRow);
    FillRows(m4, m4.contentParent, "Layout/UI/HihouContent", t.hihou.Size(), m4.hihouContentList, &BindHihouRow);
}

void BindSoubiStok(Node& stokNode) {
    auto& stok = stokNode.AddComponent<SoubiStok>();
    SoubiStok::s_soubiStok = &stok;
    stok.button = &stokNode;
    Node* amount = stokNode.Find("AmountText");
    if (!amount) {
        // A count badge over the button's corner.
        amount = &stokNode.AddChild("AmountText");
        amount->pos = {stokNode.size.x - 34, -12};
        amount->size = {40, 40};
        amount->image = ImageWidget{};
        amount->image->color = {220, 40, 50, 255};
        amount->text = TextWidget{};
        amount->text->fontSize = 24;
        amount->text->bold = true;
        amount->text->color = {255, 255, 255, 255};
    }
    stok.stokAmountText = amount;
    if (stokNode.button) stokNode.button->onPress = [&stok] { stok.PressGetButton(); };
}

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

FriendStatusPanel& BindFriendStatusPanel(Node& n) {
    auto& p = n.AddComponent<FriendStatusPanel>();
    p.haveStoneText = Need(n, "KyokaBG/HaveStoneText");
    p.friendNameText = Need(n, "FriendNameText");
    p.statusText = Need(n, "StatusText");
    p.kyokaAmountText = Need(n, "KyokaAmountText");
    p.friendRateText = Need(n, "KyokaBG/FriendRateText");
    p.needAmountText = Need(n, "KyokaBG/KyokaButton/NeedAmountText");
    p.friendImage = Need(n, "FriendImage");
    p.rareFrame = Need(n, "FriendImage/RareFrame");
    p.zokuseiImage1 = Need(n, "Zokusei1");
    p.zokuseiImage2 = Need(n, "Zokusei2");
    p.kyokaButton = Need(n, "KyokaBG/KyokaButton");
    Bind(n, "KyokaBG/KyokaButton", [&p] { p.PressKyokaButton(); });
    Bind(n, "FriendImage", [&p] { p.PressChara(); });
    return p;
}

HihouGetPanel& BindHihouGetPanel(Node& n) {
    auto& p = n.AddComponent<HihouGetPanel>();
    p.hihouObject = Need(n, "HihouObject");
    p.hihouImage = Need(n, "HihouObject/HihouImage");
    p.hihouNameText = Need(n, "HihouObject/HihouNameText");
    p.hihouBonusText = Need(n, "HihouObject/HihouBonusText");
    p.abilityText = Need(n, "HihouObject/AbilityText");
    return p;
}

FooterPanel* BuildFooterPanel(Node& parent) {
    Engine& e = parent.engine();
    Node* bar = InstantiateLocalized(e, "Layout/UI/Footer", parent);
    if (!bar) {
        Log::Error("the footer layout is missing; the menus are not there");
        return nullptr;
    }
    auto& fp = bar->AddComponent<FooterPanel>();
    FooterPanel::s_footerPanel = &fp;
    fp.menuParent = Need(*bar, "MenuParent");
    fp.leftText = Need(*bar, "MenuParent/TopBar/LeftText");
    fp.rightText = Need(*bar, "MenuParent/TopBar/RightText");
    fp.stoneText = Need(*bar, "Bar/StoneText");
    fp.crystalText = Need(*bar, "Bar/CrystalText");
    fp.areaBossTextBG = Need(*bar, "Bar/AreaBossTextBG");
    Bind(*bar, "MenuParent/TopBar/CloseButton", [&fp] { fp.PressParentCloseButton(); });
    for (int i = 0; i < FooterPanel::kMenus; ++i) {
        const auto k = static_cast<size_t>(i);
        fp.footerButtonList[k] = Need(*bar, fmt::format("Tabs/Tab{}/Button", i));
        fp.newImageList[k] = Need(*bar, fmt::format("Tabs/Tab{}/Button/New", i));
        Bind(*bar, fmt::format("Tabs/Tab{}/Button", i), [&fp, i] { fp.PressMenuButton(i); });
    }
    Node* panel = fp.menuParent;
    if (!panel) return &fp;
    auto menu = [&](const char* name) { return Need(*panel, name); };
    FooterMenu1* m1 = nullptr;
    FooterMenu2* m2 = nullptr;
    FooterMenu4* m4 = nullptr;
    if (Node* n = menu("Menu0")) fp.menuList[0] = &BindMenu0(*n);
    if (Node* n = menu("Menu1")) fp.menuList[1] = m1 = &BindRowList<FooterMenu1>(*n);
    if (Node* n = menu("Menu2")) fp.menuList[2] = m2 = &BindMenu2(*n);
    if (Node* n = menu("Menu3")) {
        auto& m3 = n->AddComponent<FooterMenu3>();
        m3.available = false;  // no fragments menu yet: its tab stays disabled
        fp.menuList[3] = &m3;
    }
    if (Node* n = menu("Menu4")) fp.menuList[4] = m4 = &BindMenu4(*n);
    if (Node* n = menu("Menu5")) fp.menuList[5] = &BindMenu5(*n);
    for (int i = 0; i < FooterPanel::kMenus; ++i)
        if (FooterMenuParent* m = fp.menuList[static_cast<size_t>(i)]; !m || !m->available)
            SetButtonEnabled(fp.footerButtonList[static_cast<size_t>(i)], false);
    if (m1 && m2 && m4) fp.beforeFirstInit = [m1, m2, m4] { FillTableRows(*m1, *m2, *m4); };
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
