// Menu 1: the friends' rows and the friend dialog with its enhancement.
#include <fmt/format.h>

#include <algorithm>

#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/FriendImage.h"
#include "battle/MainPanel.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "ui/DialogPanel.h"
#include "ui/FooterPanel.h"
#include "ui/FriendStatusPanel.h"
#include "ui/Menu1.h"
#include "ui/MenuRules.h"
#include "ui/ScrollList.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;
using DC = DamageCalcMaster;

static_assert(FriendStatusPanel::MAX_LEVEL == rules::kKyokaMaxLevel, "the dialog shows the top level the price rule stops at");
static_assert(FriendStatusPanel::MAX_LEVEL <= SaveBounds::kKyokaLevelMax, "a loaded record would lose enhancement levels");

namespace {
// Menu units. A short list (two rows or fewer) keeps the window's height
// (355 units in the layout).
constexpr float kRowPitch = 85, kListPad = 95;

Characters* Chars() {
    CommonCanvas* cc = Canvas();
    return cc ? cc->characters : nullptr;
}
FriendImage* BattleFigure(int num) {
    CommonCanvas* cc = Canvas();
    if (!cc || !cc->mainPanel) return nullptr;
    auto& list = cc->mainPanel->friendImageObjectList;
    return num >= 0 && num < static_cast<int>(list.size()) ? list[static_cast<size_t>(num)] : nullptr;
}
}  // namespace

void SetFriendRareFrame(int kLevel, Node* image) { SetSprite(image, RareFrameSprite(FriendImage::FrameRank(kLevel))); }

// ---- a friend row ----

DamageSet FriendContent::Init(int num) {
    friendNum = num;
    const FriendMaster* row = Tables().friends.Find(num);
    Characters* ch = Chars();
    if (!row || !ch) {
        node().SetActive(false);
        return {};
    }
    const FriendData& fd = Item(Record().friendDataList, num);
    ContentCheck();
    if (fd.friendLevel != 0) CheckOnOffButton();
    // What follows from the level and the enhancement alone is written when they change.
    if (fd.friendLevel != shownLevel_ || fd.kyokaLevel != shownKyoka_) {
        shownLevel_ = fd.friendLevel;
        shownKyoka_ = fd.kyokaLevel;
        SetText(nameText, L(row->NameList));
        SetText(levelText, Lv(fd.friendLevel));
        SetSprite(friendImage, FriendSprite(num));
        SetSprite(zokuseiImage, ZokuseiSprite(row->ZokuseiNumber));
        SetFriendRareFrame(fd.kyokaLevel, rareFrameImage);
        SetText(skillText, AbilityLine(row->SkillNumber, row->skillPower, false));
        if (skillBar) {
            const int up = row->SkillUpCount;
            skillBar->scale = {up > 0 ? static_cast<float>(fd.friendLevel % up) / static_cast<float>(up) : 0.0f, 1};
        }
    }
    const DamageSet dps = rules::PerSecond(ch->CalcFriendDamage(num), row->Speed);
    dps_.Set(damageText, dps);
    node().SetActive(true);
    return dps;
}

void FriendContent::ContentCheck() {
    Characters* ch = Chars();
    const FriendMaster* row = Tables().friends.Find(friendNum);
    if (!ch || !row || friendNum >= static_cast<int>(ch->friendLevelUpContentList.size())) return;
    ch->CheckFriendLevelUp(friendNum);
    const LevelUpContent& c = ch->friendLevelUpContentList[static_cast<size_t>(friendNum)];
    const bool hired = Item(Record().friendDataList, friendNum).friendLevel != 0;
    FooterPanel* footer = FooterPanel::s_footerPanel;
    needGold_.Set(needGoldText, c.totalNeedGold);
    const std::string& caption = L(footerTopStringList);
    if (c.isEnableLevelUp) {
        SetButtonEnabled(levelUpButton, true);
        Show(newImage, !hired);
        if (!hired && footer) footer->ShowNewImage(1, true);
        Show(onOffButton, hired);
        upLevel_.Set(upLevelText, c.levelCount, caption);
    } else {
        Show(newImage, false);
        if (!hired && footer) footer->ShowNewImage(1, false);
        Show(onOffButton, hired);
        SetButtonEnabled(levelUpButton, false);
        upLevel_.Set(upLevelText, 1, caption);
    }
    upDamage_.Set(upDamageText, rules::PerSecond(c.nowAddDamage, row->Speed), "+", " DPS");
}

void FriendContent::CheckOnOffButton() {
    const int off = Item(Record().friendDataList, friendNum).isEnableBoolInt;
    SetText(onOffText, off == 0 ? "ON" : "OFF");
    Show(offImageObject, off != 0);
    if (FriendImage* fi = BattleFigure(friendNum)) fi->FriendOnOff(off);
}

void FriendContent::PressLevelUpButton() {
    Characters* ch = Chars();
    if (!ch || friendNum >= static_cast<int>(ch->friendLevelUpContentList.size())) return;
    PlaySE(6);
    if (Shown(newImage))
        if (FooterPanel* f = FooterPanel::s_footerPanel) f->ShowNewImage(1, false);
    if (ch->friendLevelUpContentList[static_cast<size_t>(friendNum)].isEnableLevelUp) ch->FriendLevelUp(friendNum);
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}

void FriendContent::PressOnOffButton() {
    FriendData& fd = Item(Record().friendDataList, friendNum);
    fd.isEnableBoolInt = fd.isEnableBoolInt == 0 ? 1 : 0;
    CheckOnOffButton();
}

void FriendContent::PressFriendImage() {
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->OpenFriendStatusPanel(friendNum);
}

// ---- the menu ----

void FooterMenu1::Init(int num) {
    if (scroll) scroll->Uncull();  // the rows' flags are the rules' again
    if (!isFirstInited) {
        leftString = L(footerTopStringList);
        isFirstInited = true;
    }
    const auto& friends = Record().friendDataList;
    DamageSet total;
    int hired = 0;
    const int rows = static_cast<int>(friendContentList.size());
    for (int i = 0; i < rows; ++i) {
        FriendContent* row = friendContentList[static_cast<size_t>(i)];
        const bool isHired = static_cast<size_t>(i) < friends.size() && friends[static_cast<size_t>(i)] &&
                             friends[static_cast<size_t>(i)]->friendLevel != 0;
        if (isHired) {
            total = DC::CalcPlus(total, row->Init(i));
            ++hired;
        } else {
            row->node().SetActive(false);
        }
    }
    rightString = DC::CalcTani(total).Str();
    if (rows > 0) {
        const int m = std::min(hired, rows - 1);
        friendContentList[static_cast<size_t>(m)]->Init(m);
        if (scroll) {
            scroll->minHeight = m + 1 > 2 ? (static_cast<float>(m + 1) * kRowPitch + kListPad) * kUnit : scroll->layoutHeight;
            if (num == FooterPanel::nowOpenMenuNumber) scroll->Relayout();
        }
    }
    FooterMenuParent::Init(num);
}

// ---- the friend dialog ----

void FriendStatusPanel::FriendStatusPanelInit(int friendNum) {
    friendNumber = friendNum;
    const FriendMaster* row = Tables().friends.Find(friendNum);
    if (!row) return;
    SetText(friendNameText, L(row->NameList));
    SetSprite(friendImage, fmt::format("FriendStatus/{}", friendNum + 100));
    const std::string z = ZokuseiSprite(row->ZokuseiNumber);
    SetSprite(zokuseiImage1, z);
    SetSprite(zokuseiImage2, z);
    CheckContent();
    DialogParent::Init();
}

void FriendStatusPanel::CheckContent() {
    const FriendMaster* row = Tables().friends.Find(friendNumber);
    Characters* ch = Chars();
    if (!row || !ch) return;
    SaveData& sd = Record();
    const FriendData& fd = Item(sd.friendDataList, friendNumber);
    const int k = fd.kyokaLevel;
    SetFriendRareFrame(k, rareFrame);
    if (FriendImage* fi = BattleFigure(friendNumber)) fi->Init(friendNumber);
    SetText(statusText, fmt::format("{}\n{}\n{}s", Lv(fd.friendLevel), DC::CalcTani(ch->CalcFriendDamage(friendNumber)).View(),
                                    General(row->Speed)));
    SetText(friendRateText, fmt::format("x {} %", k * 100));
    SetText(needAmountText, fmt::format("x {}", rules::KyokaPrice(k)));
    SetText(haveStoneText, fmt::format("{}", sd.crystal));
    if (k >= MAX_LEVEL) {
        SetText(kyokaAmountText, "+MAX");
        Show(kyokaButton, false);
    } else {
        SetText(kyokaAmountText, k == 0 ? std::string() : fmt::format("+{}", k));
        Show(kyokaButton, true);
        SetButtonEnabled(kyokaButton, rules::CanKyoka(k, sd.crystal));
    }
}

void FriendStatusPanel::PressKyokaButton() {
    SaveData& sd = Record();
    FriendData& fd = Item(sd.friendDataList, friendNumber);
    const int k = fd.kyokaLevel;
    if (!rules::CanKyoka(k, sd.crystal)) return;
    PlaySE(7);
    sd.crystal -= rules::KyokaPrice(k);
    fd.kyokaLevel += 1;
    sd.Save();
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
    CheckContent();
}

void FriendStatusPanel::PressChara() {
    PlaySE(12);
    if (friendImage) engine().tweens().ShakeScale(*friendImage, {0.1f, 0.1f}, 0.4f);
}

// ---- binding ----

namespace {
constexpr NodeField<FriendContent> kFriendFields[] = {
    {"NameText", &FriendContent::nameText},
    {"LevelText", &FriendContent::levelText},
    {"DamageText", &FriendContent::damageText},
    {"SkillText", &FriendContent::skillText},
    {"LevelUpButton/NeedGoldText", &FriendContent::needGoldText},
    {"LevelUpButton/UpLevelText", &FriendContent::upLevelText},
    {"LevelUpButton/UpDamageText", &FriendContent::upDamageText},
    {"OnOffButton/OnOffText", &FriendContent::onOffText},
    {"LevelUpButton", &FriendContent::levelUpButton},
    {"OnOffButton", &FriendContent::onOffButton},
    {"New", &FriendContent::newImage},
    {"FriendImage", &FriendContent::friendImage},
    {"FriendImage/RareFrame", &FriendContent::rareFrameImage},
    {"FriendImage/Zokusei", &FriendContent::zokuseiImage},
    {"FriendImage/OffImage", &FriendContent::offImageObject},
    {"SkillBar", &FriendContent::skillBar},
};
constexpr ButtonField<FriendContent> kFriendButtons[] = {
    {"LevelUpButton", &FriendContent::PressLevelUpButton},
    {"OnOffButton", &FriendContent::PressOnOffButton},
    {"FriendImage", &FriendContent::PressFriendImage},
};

constexpr NodeField<FooterMenu1> kMenu1Fields[] = {
    {"List/Content", &FooterMenu1::contentParent},
};

constexpr NodeField<FriendStatusPanel> kFriendPanelFields[] = {
    {"KyokaBG/HaveStoneText", &FriendStatusPanel::haveStoneText},
    {"FriendNameText", &FriendStatusPanel::friendNameText},
    {"StatusText", &FriendStatusPanel::statusText},
    {"KyokaAmountText", &FriendStatusPanel::kyokaAmountText},
    {"KyokaBG/FriendRateText", &FriendStatusPanel::friendRateText},
    {"KyokaBG/KyokaButton/NeedAmountText", &FriendStatusPanel::needAmountText},
    {"FriendImage", &FriendStatusPanel::friendImage},
    {"FriendImage/RareFrame", &FriendStatusPanel::rareFrame},
    {"Zokusei1", &FriendStatusPanel::zokuseiImage1},
    {"Zokusei2", &FriendStatusPanel::zokuseiImage2},
    {"KyokaBG/KyokaButton", &FriendStatusPanel::kyokaButton},
};
constexpr ButtonField<FriendStatusPanel> kFriendPanelButtons[] = {
    {"KyokaBG/KyokaButton", &FriendStatusPanel::PressKyokaButton},
    {"FriendImage", &FriendStatusPanel::PressChara},
};

void BindFriendRow(FriendContent& r, Node& n) { BindFields(n, r, kFriendFields, kFriendButtons, "FriendContent"); }
}  // namespace

FooterMenu1& BindMenu1(Node& m) {
    auto& menu = m.AddComponent<FooterMenu1>();
    menu.scroll = AddScroll(m.Find("List"));
    if (menu.scroll) menu.scroll->cell = {0, kRowPitch * kUnit};
    BindFields(m, menu, kMenu1Fields, "Menu1");
    return menu;
}

void AddTableRows(FooterMenu1& menu) {
    FillRows(menu, menu.contentParent, "Layout/UI/FriendContent", Tables().friends.Size(), menu.friendContentList,
             &BindFriendRow);
}

FriendStatusPanel& BindFriendStatusPanel(Node& n) {
    auto& p = n.AddComponent<FriendStatusPanel>();
    BindFields(n, p, kFriendPanelFields, kFriendPanelButtons, "FriendStatusPanel");
    return p;
}

}  // namespace qv
