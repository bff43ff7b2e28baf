// Menu 1: the friends' rows.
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
#include "ui/Menu1.h"
#include "ui/MenuRules.h"
#include "ui/ScrollList.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;
using DC = DamageCalcMaster;

namespace {
// Menu units. A short list (two rows or fewer) keeps the window's height
// (355 units in the layout).
constexpr float kRowPitch = 85, kListPad = 95;
}  // namespace

// The enhancement level is turned into a frame by FriendImage::FrameRank, so the rule for the
// ranks is kept there and not repeated here.
void SetFriendRareFrame(int kLevel, Node* image) { SetSprite(image, RareFrameSprite(FriendImage::FrameRank(kLevel))); }

// ---- a friend row ----

DamageSet FriendContent::Init(int num) {
    // Stored first because ContentCheck and CheckOnOffButton find their friend through it.
    friendNum = num;
    const FriendMaster* row = Tables().friends.Find(num);
    Characters* ch = Chars();
    if (!row || !ch) {
        node().SetActive(false);
        // An empty DamageSet lets FooterMenu1::Init add the result without a special case.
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
            // The bar shows the progress to the next multiple of SkillUpCount: with a count of 10,
            // level 27 fills 0.7 of it and level 30 starts again at 0. A count of 0 gives an empty
            // bar and avoids the remainder by zero.
            skillBar->scale = {up > 0 ? static_cast<float>(fd.friendLevel % up) / static_cast<float>(up) : 0.0f, 1};
        }
    }
    // Computed at every refresh, outside the level check above, because it may change while this
    // friend's level does not. The same value is returned for the menu's total.
    const DamageSet dps = rules::PerSecond(ch->CalcFriendDamage(num), row->Speed);
    dps_.Set(damageText, dps);
    // FooterMenu1::Init switches off the rows of friends not yet hired, so the row offered next
    // has to be switched on again here.
    node().SetActive(true);
    return dps;
}

void FriendContent::ContentCheck() {
    Characters* ch = Chars();
    const FriendMaster* row = Tables().friends.Find(friendNum);
    if (!ch || !row || friendNum >= static_cast<int>(ch->friendLevelUpContentList.size())) return;
    // Refills this friend's entry in friendLevelUpContentList, which is read just below and again
    // by PressLevelUpButton.
    ch->CheckFriendLevelUp(friendNum);
    const LevelUpContent& c = ch->friendLevelUpContentList[static_cast<size_t>(friendNum)];
    // Level 0 means not hired yet, so for such a friend the level-up button is the hiring button
    // and the on/off button stays hidden.
    const bool hired = Item(Record().friendDataList, friendNum).friendLevel != 0;
    FooterPanel* footer = FooterPanel::s_footerPanel;
    needGold_.Set(needGoldText, c.totalNeedGold);
    const std::string& caption = L(footerTopStringList);
    if (c.isEnableLevelUp) {
        SetButtonEnabled(levelUpButton, true);
        Show(newImage, !hired);
        // Only a friend not yet hired touches the badge of menu 1. FooterMenu1::Init handles the
        // next friend last, so that row decides whether the badge is lit.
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
    // The gain is converted with the friend's Speed, like the damage text, so the two figures can
    // be compared.
    upDamage_.Set(upDamageText, rules::PerSecond(c.nowAddDamage, row->Speed), "+", " DPS");
}

// isEnableBoolInt works the other way round from its name: 0 is ON and anything else is OFF. The
// raw value also goes to the friend's battle figure, if there is one.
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
    // The mark is shown only for a friend not yet hired, so levelling a hired one leaves the badge
    // alone.
    if (Shown(newImage))
        if (FooterPanel* f = FooterPanel::s_footerPanel) f->ShowNewImage(1, false);
    if (ch->friendLevelUpContentList[static_cast<size_t>(friendNum)].isEnableLevelUp) ch->FriendLevelUp(friendNum);
    // The refresh follows the purchase because a hire changes which row is offered next.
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

void FooterMenu1::RefreshClosed(int num) {
    // The short refresh: it counts the hired friends and initialises one row, which keeps the
    // badge current without pricing every friend. The menu's strings keep their values from the
    // last full Init.
    const auto& friends = Record().friendDataList;
    const int rows = static_cast<int>(friendContentList.size());
    int hired = 0;
    for (int i = 0; i < rows; ++i)
        if (static_cast<size_t>(i) < friends.size() && friends[static_cast<size_t>(i)] &&
            friends[static_cast<size_t>(i)]->friendLevel != 0)
            ++hired;
    if (rows > 0) {
        // The count serves as the index of the next friend, which relies on friends being hired in
        // table order. With 3 of 10 hired it is row 3; with all 10 hired it stays at row 9, the
        // last.
        const int m = std::min(hired, rows - 1);
        friendContentList[static_cast<size_t>(m)]->Init(m);
    }
    FooterMenuParent::Init(num);
}

void FooterMenu1::Init(int num) {
    if (scroll) scroll->Uncull();  // the rows' flags are the rules' again
    // The left caption is fixed text, so it is set on the first Init and kept.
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
            // Hired friends alone enter the total; the next friend's row is initialised after the
            // sum and its result is dropped. When all are hired, the last row runs twice but is
            // counted once.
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
            // m + 1 rows are visible. Two or fewer keep the layout's height; five give 5 * 85 + 95
            // = 520 menu units. This must be set before Relayout.
            scroll->minHeight = m + 1 > 2 ? (static_cast<float>(m + 1) * kRowPitch + kListPad) * kUnit : scroll->layoutHeight;
            if (num == FooterPanel::nowOpenMenuNumber) scroll->Relayout();
        }
    }
    FooterMenuParent::Init(num);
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

void BindFriendRow(FriendContent& r, Node& n) { BindFields(n, r, kFriendFields, kFriendButtons, "FriendContent"); }
}  // namespace

FooterMenu1& BindMenu1(Node& m) {
    auto& menu = m.AddComponent<FooterMenu1>();
    menu.scroll = AddScroll(m.Find("List"));
    // The same pitch enters minHeight in FooterMenu1::Init, so both must change together.
    if (menu.scroll) menu.scroll->cell = {0, kRowPitch * kUnit};
    BindFields(m, menu, kMenu1Fields, "Menu1");
    return menu;
}

// Needs contentParent, so BindMenu1 must have run, and takes the row count from the friends table.
// FooterMenu1::Init uses a row's place in friendContentList as the friend number, so the order
// must match the table's numbering from 0.
void AddTableRows(FooterMenu1& menu) {
    FillRows(menu, menu.contentParent, "Layout/UI/FriendContent", Tables().friends.Size(), menu.friendContentList,
             &BindFriendRow);
}

}  // namespace qv
