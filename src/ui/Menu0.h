#pragma once
// Menu 0, the hero and his skills: the hero row, the six skill rows, the
// level-step chooser and the reincarnation row. Each Init rebuilds from the
// record and the growth state; presses spend and end with FooterPanel::Koushin.
#include <array>
#include <string>
#include <vector>

#include "model/Localize.h"
#include "platform/Resources.h"
#include "ui/FooterMenu.h"
#include "ui/UiKit.h"
#include "ui/UiState.h"

namespace qv {

class HeroContent : public MenuRow {
public:
    using MenuRow::MenuRow;
    // The avatar's frames are loaded; cleared when the avatar changes.
    static constexpr StateRef<&UiState::isGotHeroImage> isGotHeroImage{};
    static constexpr std::array<int, 4> imageNumList{1, 0, 1, 2};

    Node* heroNameText = nullptr;
    Node* levelText = nullptr;
    Node* damageText = nullptr;
    Node* needGoldText = nullptr;
    Node* upLevelText = nullptr;
    Node* upDamageText = nullptr;
    Node* levelUpButton = nullptr;
    Node* newImage = nullptr;
    Node* heroImage = nullptr;
    std::vector<Sprite> spList;
    int num = 0;
    float timer = 1;
    LocalizedText footerTopStringList{"レベルアップ x", "LEVEL UP x", "LEVEL UP x", "레벨 업 x"};

    // Fills the row; returns the tap-damage text.
    std::string Init();
    void ContentCheck();
    void PressLevelUpButton();
    void PressHeroImage();
    // The idle animation, every frame while the menu is open.
    void Update(float dt);

private:
    ui::ShownNumber damage_, needGold_, upDamage_;
    ui::ShownInt level_, upLevel_;
};

class SkillContent : public MenuRow {
public:
    using MenuRow::MenuRow;
    Node* levelText = nullptr;
    Node* needGoldText = nullptr;
    Node* waitTimeText = nullptr;
    Node* koukaText = nullptr;
    Node* useTimeText = nullptr;
    Node* waitLabel = nullptr;
    Node* UpLevelText = nullptr;
    Node* levelUpButton = nullptr;
    Node* useButton = nullptr;
    Node* newImage = nullptr;
    Node* lockImage = nullptr;
    Node* noSkillImage = nullptr;
    Node* koukaCaption = nullptr;  // the label before the power; only for a learned skill
    Node* useCaption = nullptr;    // the use button's word; hidden under the cool-down label
    int skillNum = 0;
    LocalizedText footerTopStringList1{"アンロック", "UNLOCK", "开锁", "잠금 해제"};
    LocalizedText footerTopStringList2{"最大レベル", "MAX", "MAX", "MAX"};
    LocalizedText footerTopStringList3{"レベルアップ", "LEVEL UP", "LEVEL UP", "레벨 업"};

    void Init(int num);
    void PressLevelUpButton();
    void PressUseButton();
    // The timers of a learned skill, every frame while the menu is open.
    void Update(float dt);

private:
    int shownLevel_ = -1;
    int shownTimer_ = -1, shownWait_ = -1;  // tenths acting, whole seconds waiting
    ui::ShownNumber cost_;
};

class FooterMenu0 : public FooterMenuParent {
public:
    // The values of the chooser's steps: one level, ten, a hundred, and MAX:
    // as many as affordable, up to 200 at once. Every refresh prices each
    // friend's offer level by level, so MAX bounds the refresh's work.
    static constexpr std::array<int, 4> kLevelSteps{1, 11, 101, 201};

    HeroContent* heroContent = nullptr;
    ScrollList* scroll = nullptr;
    std::vector<SkillContent*> skillContentList;
    Node* SelectLevelPanel = nullptr;
    Node* selectLevelButtonText = nullptr;
    Node* tenseiContent = nullptr;
    Node* tenseiButton = nullptr;
    int menuNum = 0;
    LocalizedText footerTopStringList{"タップダメージ", "Tap damage", "点击损害", "탭 데미지"};

    void Init(int num) override;
    // Drives the rows' per-frame displays.
    void Update(float dt) override;
    void PressOpenSelectLevelButton();
    void PressSelectLevelButton(int upLevel);
    void PressTenseiButton();
    // "Lv x1", "Lv x10", "Lv x100" or "Lv xMAX" for a levelUpTani.
    static std::string StepCaption(int levelUpTani);

private:
    int shownTani_ = -1;
};

// Binds menu 0 to its node of the footer layout and builds its skill rows
// from "Layout/UI/SkillContent".
FooterMenu0& BindMenu0(Node& m);

}  // namespace qv
