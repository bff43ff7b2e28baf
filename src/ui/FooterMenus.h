#pragma once
// The six footer menus and their rows: hero and skills (0), friends (1),
// equipment (2), boss fragments (3: an empty menu whose tab stays disabled),
// treasures (4) and items (5). Each Init rebuilds its rows from the record and
// the growth state; row presses spend and end with FooterPanel::Koushin.
#include <array>
#include <string>
#include <vector>

#include "model/DamageSet.h"
#include "model/Localize.h"
#include "platform/Math.h"
#include "platform/Resources.h"
#include "ui/DialogPanel.h"
#include "ui/FooterPanel.h"
#include "ui/UiKit.h"

namespace qv {

class ScrollList;

// ---- menu 0: hero and skills ----

class HeroContent : public MenuRow {
public:
    using MenuRow::MenuRow;
    // The avatar's frames are loaded; cleared when the avatar changes.
    static inline bool isGotHeroImage = false;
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

// ---- menu 1: friends ----

class FriendContent : public MenuRow {
public:
    using MenuRow::MenuRow;
    Node* nameText = nullptr;
    Node* levelText = nullptr;
    Node* damageText = nullptr;
    Node* skillText = nullptr;
    Node* needGoldText = nullptr;
    Node* upLevelText = nullptr;
    Node* upDamageText = nullptr;
    Node* onOffText = nullptr;
    Node* levelUpButton = nullptr;
    Node* onOffButton = nullptr;
    Node* newImage = nullptr;
    Node* rareFrameImage = nullptr;
    Node* zokuseiImage = nullptr;
    Node* friendImage = nullptr;
    Node* skillBar = nullptr;
    Node* offImageObject = nullptr;
    int friendNum = 0;
    LocalizedText footerTopStringList{"レベルアップ x", "LEVEL UP x", "LEVEL UP x", "레벨 업 x"};

    // Fills row num; returns the friend's damage per second.
    DamageSet Init(int num);
    void ContentCheck();
    void CheckOnOffButton();
    void PressLevelUpButton();
    void PressOnOffButton();
    void PressFriendImage();

private:
    int shownLevel_ = -1, shownKyoka_ = -1;
    ui::ShownNumber dps_, needGold_, upDamage_;
    ui::ShownInt upLevel_;
};

class FooterMenu1 : public FooterMenuParent {
public:
    Node* contentParent = nullptr;
    ScrollList* scroll = nullptr;
    std::vector<FriendContent*> friendContentList;
    bool isFirstInited = false;
    LocalizedText footerTopStringList{"合計DPS", "Total DPS", "总量 DPS", "총 DPS"};

    void Init(int num) override;
};

// The rarity frame of an enhancement level: 0 up to 19, 1 up to 49, 2 up to 99, 3 from 100.
void SetFriendRareFrame(int kLevel, Node* image);

class FriendStatusPanel : public DialogParent {
public:
    static constexpr int MAX_LEVEL = 100;

    Node* haveStoneText = nullptr;
    Node* friendNameText = nullptr;
    Node* statusText = nullptr;
    Node* kyokaAmountText = nullptr;
    Node* friendRateText = nullptr;
    Node* needAmountText = nullptr;
    Node* friendImage = nullptr;
    Node* rareFrame = nullptr;
    Node* zokuseiImage1 = nullptr;
    Node* zokuseiImage2 = nullptr;
    Node* kyokaButton = nullptr;
    int friendNumber = 0;

    void FriendStatusPanelInit(int friendNum);
    void CheckContent();
    // Crystals k + 10 for enhancement k + 1; saves and refreshes.
    void PressKyokaButton();
    void PressChara();
};

FriendStatusPanel& BindFriendStatusPanel(Node& n);

// ---- menu 2: equipment ----

class FooterMenu2;

class SoubiContent : public NewBadgeRow {
public:
    using NewBadgeRow::NewBadgeRow;
    Node* thisImage = nullptr;
    Node* thisButton = nullptr;
    Node* soubiImage = nullptr;
    Node* soubiFrame = nullptr;
    Node* soubiNameText = nullptr;
    Node* levelText = nullptr;
    Node* abilityText = nullptr;

    void Init(int num);
    void PressSelfSoubi();
    void SetBGColor();
    void SetSelectColor();
    int SoubiNumber() const { return soubiNumber_; }
    int* ShowBoolInt() override;

private:
    int soubiNumber_ = 0;
    int shownLevel_ = -1;
};

class SoubiSlot : public MenuRow {
public:
    using MenuRow::MenuRow;
    // The selected slot; 0 when the program starts, not saved.
    static inline int nowSelectSlotNumber = 0;
    static constexpr Vec2 kSelectedSize{79, 50};
    static constexpr Vec2 kSize{79, 45};

    int kaihouAmount = 0;
    Node* rareFrame = nullptr;
    Node* soubiImage = nullptr;
    Node* disableImage = nullptr;
    Node* bgImage = nullptr;
    Node* disableText = nullptr;
    Node* levelText = nullptr;
    Node* thisButton = nullptr;
    FooterMenu2* footerMenu2 = nullptr;
    LocalizedText s1{"転生\n", "Reincarnation\n", "转生\n", "전생\n"};

    void Init(int num);
    void PressSlotButton();
    int SlotNumber() const { return slotNumber_; }

private:
    int slotNumber_ = 0;
};

class FooterMenu2 : public FooterMenuParent {
public:
    static constexpr Color selectColor{219, 204, 32, 255};
    static constexpr Color soubiColor{74, 100, 153, 255};
    static constexpr Color miSoubiColor{40, 40, 40, 255};
    // The reincarnations that open slots 0..4.
    static constexpr std::array<int, 5> kKaihouAmounts{0, 1, 3, 6, 10};

    Node* contentParent = nullptr;
    ScrollList* scroll = nullptr;
    std::vector<SoubiSlot*> soubiSlotList;
    std::vector<SoubiContent*> soubiContentList;
    bool isFirstInited = false;
    LocalizedText footerTopStringList{"獲得装備", "Acquisition equipment", "采集设备", "획득 장비"};

    void Init(int num) override;
    SoubiContent* Row(int soubiNum) const;

private:
    int shownOwned_ = -1;
};

// The equipment-obtained popup every source of equipment shows before it
// raises the item's level.
class SoubiGetPrefab : public Component {
public:
    Node* childPanel = nullptr;
    Node* rareFrame = nullptr;
    Node* soubiImage = nullptr;
    Node* newImage = nullptr;
    Node* soubiNameText = nullptr;
    Node* panelBgButton = nullptr;

    void Init(int getNum);
    void SelfDestroy();
};

// Creates the popup from "Effect/SoubiGetPrefab" under the interface and
// shows equipment n (the caller then raises its level).
SoubiGetPrefab* ShowSoubiGet(Engine& engine, int n);

// The header's stock of dropped equipment waiting to be taken.
class SoubiStok : public Component {
public:
    static inline SoubiStok* s_soubiStok = nullptr;
    Node* stokAmountText = nullptr;
    Node* button = nullptr;

    void Init();
    void GetSoubiStok(int soubiNum);
    void PressGetButton();
    void OnDestroy() override;
};

// ---- menu 3: boss fragments (empty; its tab stays disabled) ----

class FooterMenu3 : public FooterMenuParent {
public:
    void Init(int num) override;
};

// ---- menu 4: treasures ----

class HihouContent : public NewBadgeRow {
public:
    using NewBadgeRow::NewBadgeRow;
    Node* thisButton = nullptr;
    Node* hihouImage = nullptr;
    Node* hihouNameText = nullptr;
    Node* levelText = nullptr;
    Node* abilityText = nullptr;
    Node* hihouBonusText = nullptr;
    Node* needAmountText = nullptr;
    int hBonus = 0;
    LocalizedText s1{"秘宝ボーナス +", "Benefit of Treasures +", "珍宝效益 +", "비보의 혜택 +"};

    // Builds row num; its treasure bonus in whole percent (0 when not owned).
    int Init(int num);
    void CheckLevelUpButton();
    void PressLevelUpButton();
    int* ShowBoolInt() override;
    int HihouNumber() const { return hihouNumber_; }
    // The level-up price at level L with bonus hBonus: L + hBonus / 5.
    static int LevelUpPrice(int level, int hBonus) { return level + hBonus / 5; }
    // HihouBonus x L x 100 in 32-bit floats, truncated.
    static int BonusPercent(float hihouBonus, int level);

private:
    int hihouNumber_ = 0;
    int shownLevel_ = -1;
    ui::ShownInt price_;
};

class FooterMenu4 : public FooterMenuParent {
public:
    Node* contentParent = nullptr;
    ScrollList* scroll = nullptr;
    Node* getHihouAmountText = nullptr;
    Node* needStoneText = nullptr;
    Node* getButton = nullptr;
    std::vector<HihouContent*> hihouContentList;
    bool isFirstInited = false;
    std::vector<int> miGetHihouNumList;
    LocalizedText footerTopStringList{"ボーナス合計", "Benefit of Treasures", "珍宝效益", "비보의 혜택"};
    int getNeedStoneAmount = 1;

    void Init(int num) override;
    void SetHeader();
    void PressHihouGetButton();

private:
    int shownSum_ = -1;
    ui::ShownInt owned_, price_;
};

class HihouGetPanel : public DialogParent {
public:
    Node* hihouObject = nullptr;
    Node* hihouImage = nullptr;
    Node* hihouNameText = nullptr;
    Node* hihouBonusText = nullptr;
    Node* abilityText = nullptr;
    std::vector<int> miGetHihouNumList;
    LocalizedText s1{"秘宝ボーナス +", "Benefit of Treasures +", "珍宝效益 +", "비보의 혜택 +"};

    // Draws one treasure not yet owned, raises it to level 1, saves, shows it.
    // With every treasure owned nothing is drawn (logged).
    void Init() override;
    void ShowHihouObject();
};

HihouGetPanel& BindHihouGetPanel(Node& n);

// ---- menu 5: items ----

class FooterMenu5 : public FooterMenuParent {
public:
    // Crystal prices of gold, skill refresh and the equipment draw.
    // Taps give about one crystal a minute and a watched video five: gold
    // worth some twenty hero levels costs a quarter hour of that, a cool-down
    // reset a little less, a draw from map 9's drop pool twice as much.
    static constexpr std::array<int, 3> kUseAmounts{20, 15, 40};

    Node* contentParent = nullptr;
    std::array<Node*, 3> useButtonList{};
    std::array<int, 3> useAmountList = kUseAmounts;
    std::array<Node*, 3> useAmountTextList{};
    Node* goldAmountText = nullptr;
    DamageSet goldSet;

    void Init(int num) override;
    void CheckContent();
    void PressGoldButton();
    void PressSkillButton();
    void GatyaButton();

private:
    ui::ShownNumber gold_;
    std::array<ui::ShownInt, 3> prices_{};
};

}  // namespace qv
