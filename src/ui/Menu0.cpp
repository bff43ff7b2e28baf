// Menu 0: the hero row, the six skill rows, the level-step chooser and the
// reincarnation row.
#include <fmt/format.h>

#include <algorithm>

#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/SkillMaster.h"
#include "platform/Engine.h"
#include "battle/Popups.h"
#include "ui/DialogPanel.h"
#include "ui/FooterPanel.h"
#include "ui/Menu0.h"
#include "ui/ScrollList.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;
using DC = DamageCalcMaster;

// PressSelectLevelButton stores these steps unchanged in levelUpTani, so a new step must lie in 1
// to kLevelUpTaniMax or the build stops here.
static_assert(std::ranges::all_of(FooterMenu0::kLevelSteps, [](int s) { return s >= 1 && s <= SaveBounds::kLevelUpTaniMax; }),
              "a loaded record would lose the chosen level step");

namespace {
SkillMaster* Skills() {
    CommonCanvas* cc = Canvas();
    return cc ? cc->skillMaster : nullptr;
}
// Returns a pointer into SkillMaster's own list, or null without a canvas, without a skill master
// or for a number outside the list. The rows look it up again on each call instead of keeping it.
Skill* SkillAt(int n) {
    SkillMaster* sm = Skills();
    if (!sm || n < 0 || n >= static_cast<int>(sm->skillList.size())) return nullptr;
    return &sm->skillList[static_cast<size_t>(n)];
}
void FooterBadge(int menu, bool on) {
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->ShowNewImage(menu, on);
}
void Refresh() {
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}
}  // namespace

// ---- the hero row ----

std::string HeroContent::Init() {
    SaveData& sd = Record();
    // The flag lives in the shared UiState, not in the row, so the sheet is loaded once and later
    // refreshes skip the folder until the flag is cleared.
    if (!isGotHeroImage) {
        const std::string path = fmt::format("Hero/{}", sd.heroAvatarNumber);
        spList = engine().resources().LoadFolder(path);
        // The avatar's sheet, cut into its frames; without one the hero
        // menu's own icon stands in.
        if (spList.empty()) spList.push_back(Sprite{"UI/menu/0", 0, 0});
        // Set even when the fallback icon was used, so an avatar without a sheet does not search
        // its folder at every refresh.
        isGotHeroImage = true;
        num = 0;
        // Starting above the half-second threshold makes the very next Update draw the new avatar
        // instead of leaving the old picture up for another half second.
        timer = 1;
    }
    // Runs before the null check below because it makes the same check itself. Without Characters
    // the name and level are still written, and the menu gets an empty leftString.
    ContentCheck();
    SetText(heroNameText, sd.heroName);
    level_.Set(levelText, sd.heroLevel, "Lv.");
    Characters* ch = Chars();
    if (!ch) return {};
    const DamageSet damage = ch->CalcHeroDamage();
    damage_.Set(damageText, damage);
    return DC::CalcTani(damage).Str();
}

// Has Characters recompute the hero's offer, then displays it. The offer stays in
// heroLevelUpContent, where PressLevelUpButton reads it again, so the button acts on the values
// last shown here.
void HeroContent::ContentCheck() {
    Characters* ch = Chars();
    if (!ch) return;
    ch->CheckHeroLevelUp();
    const LevelUpContent& c = ch->heroLevelUpContent;
    needGold_.Set(needGoldText, c.totalNeedGold);
    const std::string& caption = L(footerTopStringList);
    if (c.isEnableLevelUp) {
        SetButtonEnabled(levelUpButton, true);
        // The mark and the footer badge are lit for a hero still at level 1, to point at the first
        // level-up. PressLevelUpButton puts both out.
        if (Record().heroLevel == 1) {
            Show(newImage, true);
            FooterBadge(0, true);
        }
        upLevel_.Set(upLevelText, c.levelCount, caption);
    } else {
        SetButtonEnabled(levelUpButton, false);
        // With nothing affordable the caption falls back to one level, whatever step is chosen,
        // while the cost above still comes from the offer.
        upLevel_.Set(upLevelText, 1, caption);
    }
    upDamage_.Set(upDamageText, c.nowAddDamage, "+");
}

void HeroContent::PressLevelUpButton() {
    Characters* ch = Chars();
    if (!ch) return;
    PlaySE(6);
    // The badge of menu 0 is shared with the skill rows. The hero's press clears it only if the
    // hero's own mark was lit, so an ordinary level-up leaves a badge lit for a learnable skill
    // alone.
    if (Shown(newImage)) {
        Show(newImage, false);
        FooterBadge(0, false);
    }
    // The offer on screen was computed at the last refresh; gold only grew since.
    if (ch->heroLevelUpContent.isEnableLevelUp) ch->HeroLevelUp();
    Refresh();
}

void HeroContent::PressHeroImage() {
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->OpenHeroStatusPanel();
}

// Steps the picture each time more than half a second has gathered, then starts again from zero.
// While num runs 0, 1, 2, 3, the frames are 1, 0, 1, 2, and then the cycle repeats.
void HeroContent::Update(float dt) {
    if (spList.empty() || !heroImage) return;
    timer += dt;
    if (timer <= 0.5f) return;
    timer = 0;
    const size_t frame = static_cast<size_t>(imageNumList[static_cast<size_t>(num)]);
    SetSprite(heroImage, spList[frame < spList.size() ? frame : 0].path);
    num = (num + 1) % static_cast<int>(imageNumList.size());
}

// ---- the skill rows ----

void SkillContent::Init(int num) {
    skillNum = num;
    const Skill* s = SkillAt(num);
    if (!s) {
        node().SetActive(false);
        return;
    }
    SaveData& sd = Record();
    const int level = Item(sd.skillDataList, num).skillLevel;
    // shownLevel_ starts at -1, which no level equals, so the first Init writes all the
    // level-bound texts. Later refreshes touch just the cost and the buttons until the level
    // moves.
    const bool changed = level != shownLevel_;
    shownLevel_ = level;
    // -1 means no time is on display. Resetting both makes Update write the current time again
    // even if its rounded value is the one shown before the level changed.
    if (changed) shownTimer_ = shownWait_ = -1;
    if (level >= 1) {
        if (level < s->maxLevel) {
            if (changed) SetText(UpLevelText, L(footerTopStringList3));
            cost_.Set(needGoldText, s->needGoldSet);
            SetButtonEnabled(levelUpButton, DC::CalcBool(sd.goldSet, s->needGoldSet));
        } else {
            SetText(UpLevelText, L(footerTopStringList2));
            SetText(needGoldText, "");
            // The text was emptied directly, not through cost_, so cost_ must drop its remembered
            // number; otherwise a later Set with the same cost could leave the text blank.
            cost_.Forget();
            SetButtonEnabled(levelUpButton, false);
        }
        if (changed) {
            Show(waitLabel, false);
            SetText(waitTimeText, "");
            SetText(levelText, Lv(level));
            SetText(koukaText, Rounded(s->skillPower));
            Show(koukaCaption, true);
            Show(lockImage, false);
            Show(noSkillImage, false);
        }
    } else {
        if (changed) {
            SetText(UpLevelText, Lv(s->unlockLevel) + L(footerTopStringList1));
            SetText(levelText, "");
            SetText(koukaText, "");
            Show(koukaCaption, false);
            SetText(useTimeText, "");
            SetText(waitTimeText, "");
            Show(waitLabel, false);
            Show(useCaption, true);
            Show(lockImage, true);
            Show(noSkillImage, true);
        }
        cost_.Set(needGoldText, s->needGoldSet);
        // Update returns early for an unlearned skill and would leave the use button as it was, so
        // it is switched off here.
        SetButtonEnabled(useButton, false);
        // Learning needs both the hero level and the gold; raising a learned skill, above, needs
        // the gold alone.
        const bool can = sd.heroLevel >= s->unlockLevel && DC::CalcBool(sd.goldSet, s->needGoldSet);
        Show(newImage, can);
        // This row lights the shared badge but does not clear it when the skill is out of reach,
        // since the hero row or another skill may have lit it.
        if (can) FooterBadge(0, true);
        SetButtonEnabled(levelUpButton, can);
    }
}

// Shows one of three states, tested in this order: acting, cooling down, ready. An unlearned skill
// returns at once, so the texts and the disabled button set by Init stand.
void SkillContent::Update(float) {
    const Skill* s = SkillAt(skillNum);
    if (!s || Item(Record().skillDataList, skillNum).skillLevel < 1) return;
    // The texts change ten times a second at most: format only then.
    if (s->isUsing) {
        // Tenths are cut, not rounded: 2.37 seconds gives 23, and so does 2.31, so the text is not
        // formatted again between them. A timer just below zero counts as 0.
        const int tenths = static_cast<int>(std::max(0.0f, s->usingTimer) * 10.0f);
        if (tenths != shownTimer_) {
            shownTimer_ = tenths;
            SetText(useTimeText, Seconds1(s->usingTimer));
        }
        SetButtonEnabled(useButton, false);
        return;
    }
    // Runs once after the skill stops acting: a value of 0 or more means a time is still
    // displayed, and -1 records that it has been wiped.
    if (shownTimer_ >= 0) {
        shownTimer_ = -1;
        SetText(useTimeText, "");
    }
    // The cool-down label stands where the button's word is: one at a time.
    Show(useCaption, !s->isWaiting);
    if (s->isWaiting) {
        Show(waitLabel, true);
        SetButtonEnabled(useButton, false);
        // Compared in whole seconds: 65.9 and 65.2 both give 65 and cost one write. The ready
        // branch resets shownWait_ to -1, so the next cool-down writes its first time.
        const int whole = static_cast<int>(std::max(0.0f, s->waitTimer));
        if (whole != shownWait_) {
            shownWait_ = whole;
            SetText(waitTimeText, MinSec(s->waitTimer));
        }
    } else {
        Show(waitLabel, false);
        shownWait_ = -1;
        SetText(waitTimeText, "");
        // Runs every frame while the skill is ready, so a switch-off made elsewhere, such as in
        // PressUseButton, lasts until the next Update that finds the skill idle.
        SetButtonEnabled(useButton, true);
    }
}

void SkillContent::PressLevelUpButton() {
    SkillMaster* sm = Skills();
    const Skill* s = SkillAt(skillNum);
    if (!sm || !s) return;
    SaveData& sd = Record();
    // Level and gold are read from the record again, not taken from the button's state, because
    // either may have changed since the last Init.
    const int level = Item(sd.skillDataList, skillNum).skillLevel;
    // What the row offered: below the top level, gold strictly above the cost,
    // and for learning the hero level the skill asks for.
    if (level >= s->maxLevel || !DC::CalcBool(sd.goldSet, s->needGoldSet) ||
        (level == 0 && sd.heroLevel < s->unlockLevel))
        return;
    PlaySE(6);
    Show(newImage, false);
    // The badge goes out before the purchase. An Init that runs afterwards can light it again for
    // another learnable skill, which clearing it last would undo.
    FooterBadge(0, false);
    sm->SkillLevelUp(skillNum);
    // Rebuilds this row at once; the new level differs from shownLevel_, so the level-bound texts
    // are rewritten too.
    Init(skillNum);
}

void SkillContent::PressUseButton() {
    SkillMaster* sm = Skills();
    const Skill* s = SkillAt(skillNum);
    if (!sm || !s || !s->IsReady(Item(Record().skillDataList, skillNum).skillLevel)) return;
    PlaySE(9);
    // Switched off at once so the row answers the press in the same frame; from then on Update
    // sets the button from the skill's timers.
    SetButtonEnabled(useButton, false);
    sm->SkillUse(skillNum);
    sm->ShowEffect(skillNum);
}

// ---- the menu ----

std::string FooterMenu0::StepCaption(int levelUpTani) {
    // Steps above 1 are stored as the level count plus one: 11 reads "Lv x10" and 101 reads "Lv
    // x100". From 102 up the caption is MAX, so 201 lands there, and 1 or less reads "Lv x1".
    if (levelUpTani >= 102) return "Lv xMAX";
    return fmt::format("Lv x{}", levelUpTani <= 1 ? 1 : levelUpTani - 1);
}

void FooterMenu0::Init(int num) {
    if (scroll) scroll->Uncull();  // the rows' flags are the rules' again
    menuNum = num;
    if (heroContent) leftString = heroContent->Init();
    rightString = L(footerTopStringList);
    for (size_t i = 0; i < skillContentList.size(); ++i) skillContentList[i]->Init(static_cast<int>(i));
    if (Record().levelUpTani != shownTani_) {
        shownTani_ = Record().levelUpTani;
        SetText(selectLevelButtonText, StepCaption(shownTani_));
    }
    Show(tenseiContent, true);
    // The reincarnation row is always shown, but its button works only once entry 3 of bossWinList
    // is not zero.
    SetButtonEnabled(tenseiButton, At(Record().bossWinList, 3) != 0);
    // Relayout is left out while another menu is open.
    if (scroll && num == FooterPanel::nowOpenMenuNumber) scroll->Relayout();
    FooterMenuParent::Init(num);
}

void FooterMenu0::Update(float dt) {
    if (heroContent && heroContent->node().ActiveSelf()) heroContent->Update(dt);
    for (SkillContent* s : skillContentList)
        if (s->node().ActiveSelf()) s->Update(dt);
}

void FooterMenu0::PressOpenSelectLevelButton() {
    PlaySE(0);
    Show(SelectLevelPanel, !Shown(SelectLevelPanel));
}

void FooterMenu0::PressSelectLevelButton(int upLevel) {
    PlaySE(0);
    // The record must change before Init below, which rebuilds the offers and the caption from it.
    Record().levelUpTani = upLevel;
    SetText(selectLevelButtonText, StepCaption(upLevel));
    // The step buttons sit on the open panel, so this toggle closes it.
    Show(SelectLevelPanel, !Shown(SelectLevelPanel));
    Init(menuNum);
}

void FooterMenu0::PressTenseiButton() {
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->OpenTenseiPael();
}

// ---- binding ----

namespace {
// Sizes both text tables and the number of rows built in BindMenu0. A row beyond the skill
// master's list hides itself in Init.
constexpr int kSkillRows = 6;

// What each skill does, for its row (the rules are the battle's).
const std::array<LocalizedText, kSkillRows> kSkillNames = {{
    {"剛力の一撃", "Mighty Blow", "刚力一击", "강력한 일격"},
    {"黄金の手", "Golden Touch", "黄金之手", "황금의 손"},
    {"会心の一閃", "Single Flash", "会心一闪", "회심의 일섬"},
    {"仲間の鼓舞", "Rally Friends", "伙伴鼓舞", "동료 고무"},
    {"鷹の目", "Hawk Eye", "鹰之眼", "매의 눈"},
    {"破魔の刃", "Ward Breaker", "破魔之刃", "파마의 칼날"},
}};
// Indexed by skill number, in the same order as kSkillNames.
const std::array<LocalizedText, kSkillRows> kSkillDescs = {{
    {"タップダメージ×(1+効果)", "Taps deal x(1 + power)", "点击伤害×(1+效果)", "탭 데미지×(1+효과)"},
    {"タップのたびにゴールド", "Every tap pays gold", "每次点击获得金币", "탭할 때마다 골드"},
    {"次の一撃が×(1+効果)", "Next hit deals x(1 + power)", "下一击×(1+效果)", "다음 일격 ×(1+효과)"},
    {"仲間のダメージ×(1+効果)", "Friends deal x(1 + power)", "伙伴伤害×(1+效果)", "동료 데미지×(1+효과)"},
    {"クリティカル率+効果%", "Critical chance + power %", "暴击率+效果%", "치명타 확률+효과%"},
    {"回復する属性を無効化", "Healing attributes hurt", "无效化回复属性", "회복 속성을 무효화"},
}};

constexpr NodeField<HeroContent> kHeroFields[] = {
    {"HeroNameText", &HeroContent::heroNameText},
    {"LevelText", &HeroContent::levelText},
    {"DamageText", &HeroContent::damageText},
    {"LevelUpButton/NeedGoldText", &HeroContent::needGoldText},
    {"LevelUpButton/UpLevelText", &HeroContent::upLevelText},
    {"LevelUpButton/UpDamageText", &HeroContent::upDamageText},
    {"LevelUpButton", &HeroContent::levelUpButton},
    {"New", &HeroContent::newImage},
    {"HeroImage", &HeroContent::heroImage},
};
constexpr ButtonField<HeroContent> kHeroButtons[] = {
    {"LevelUpButton", &HeroContent::PressLevelUpButton},
    {"HeroImage", &HeroContent::PressHeroImage},
};

constexpr NodeField<SkillContent> kSkillFields[] = {
    {"LevelText", &SkillContent::levelText},
    {"LevelUpButton/NeedGoldText", &SkillContent::needGoldText},
    {"UseButton/WaitLabel/WaitTimeText", &SkillContent::waitTimeText},
    {"KoukaText", &SkillContent::koukaText},
    {"UseButton/UseTimeText", &SkillContent::useTimeText},
    {"UseButton/WaitLabel", &SkillContent::waitLabel},
    {"LevelUpButton/UpLevelText", &SkillContent::UpLevelText},
    {"LevelUpButton", &SkillContent::levelUpButton},
    {"UseButton", &SkillContent::useButton},
    {"New", &SkillContent::newImage},
    {"Icon/LockImage", &SkillContent::lockImage},
    {"Icon/NoSkillImage", &SkillContent::noSkillImage},
    {"KoukaCaption", &SkillContent::koukaCaption, kOptional},
    {"UseButton/Text", &SkillContent::useCaption, kOptional},
};
constexpr ButtonField<SkillContent> kSkillButtons[] = {
    {"LevelUpButton", &SkillContent::PressLevelUpButton},
    {"UseButton", &SkillContent::PressUseButton},
};

// The menu's own nodes; the hero row and the reincarnation row are part of
// the menu's layout, the skill rows are added to its list.
constexpr NodeField<FooterMenu0> kMenu0Fields[] = {
    {"SelectLevelPanel", &FooterMenu0::SelectLevelPanel},
    {"List/Content/HeroContent/SelectLevelButton/Text", &FooterMenu0::selectLevelButtonText},
    {"List/Content/TenseiContent", &FooterMenu0::tenseiContent, kOptional},
    {"List/Content/TenseiContent/TenseiButton", &FooterMenu0::tenseiButton, kOptional},
};
// The four step buttons are absent here because each passes its own value; BindMenu0 binds them
// with lambdas.
constexpr ButtonField<FooterMenu0> kMenu0Buttons[] = {
    {"List/Content/HeroContent/SelectLevelButton", &FooterMenu0::PressOpenSelectLevelButton},
    {"List/Content/TenseiContent/TenseiButton", &FooterMenu0::PressTenseiButton},
};

// num indexes the text tables unchecked, so it must be below kSkillRows. BindFields comes first
// because it fills useButton, which is then held off until Update finds a learned, idle skill.
void BindSkillRow(SkillContent& r, Node& n, int num) {
    BindFields(n, r, kSkillFields, kSkillButtons, "SkillContent");
    r.skillNum = num;
    SetButtonEnabled(r.useButton, false);
    SetSprite(n.Find("Icon"), fmt::format("UI/skill/{}", num));
    SetText(n.Find("NameText"), L(kSkillNames[static_cast<size_t>(num)]));
    SetText(n.Find("DescText"), L(kSkillDescs[static_cast<size_t>(num)]));
}
}  // namespace

FooterMenu0& BindMenu0(Node& m) {
    auto& menu = m.AddComponent<FooterMenu0>();
    menu.scroll = AddScroll(m.Find("List"));
    LayoutBinding b(m, "Menu0");
    Node* content = b.Need("List/Content");
    if (Node* heroNode = b.Need("List/Content/HeroContent")) {
        auto& h = menu.AddRow<HeroContent>(*heroNode);
        BindFields(*heroNode, h, kHeroFields, kHeroButtons, "HeroContent");
        menu.heroContent = &h;
    }
    b.Fields(menu, kMenu0Fields);
    b.Buttons(menu, kMenu0Buttons);
    if (content) {
        for (int i = 0; i < kSkillRows; ++i) {
            Node* row = InstantiateLocalized(m.engine(), "Layout/UI/SkillContent", *content);
            // The rows share one template, so the first failure ends the loop.
            if (!row) break;
            row->name = fmt::format("Skill{}", i);
            row->SetSiblingIndex(1 + i);  // after the hero row, before the reincarnation row
            auto& r = menu.AddRow<SkillContent>(*row);
            BindSkillRow(r, *row, i);
            // FooterMenu0::Init passes each row its index in this list as the skill number, so the
            // rows must be added in skill order.
            menu.skillContentList.push_back(&r);
        }
    }
    for (size_t i = 0; i < FooterMenu0::kLevelSteps.size(); ++i) {
        const int step = FooterMenu0::kLevelSteps[i];
        // step is captured by value because it ends with the loop pass, and menu by reference
        // because the component lives on the node. Step0 to Step3 pass 1, 11, 101 and 201.
        b.Button(fmt::format("SelectLevelPanel/Step{}", i), [&menu, step] { menu.PressSelectLevelButton(step); });
    }
    return menu;
}

}  // namespace qv
