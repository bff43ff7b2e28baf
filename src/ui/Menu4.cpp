// Menu 4: owned treasures with their level-ups, and the draw.
#include <fmt/format.h>

#include "model/Ability.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/DialogPanel.h"
#include "ui/FooterPanel.h"
#include "ui/Menu4.h"
#include "ui/MenuRules.h"
#include "ui/ScrollList.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
// kRowPitch is also the cell height set in BindMenu4, so the list height in Init matches the rows
// as laid out.
constexpr float kRowPitch = 85, kListPad = 95;  // menu units

// Worked out from the table and the record at each call, so it is current even when
// miGetHihouNumList is not.
std::vector<int> NotOwned() { return rules::NotOwnedHihou(Tables().hihou, Record().hihouDataList); }
}  // namespace

int HihouContent::BonusPercent(float hihouBonus, int level) { return rules::HihouBonusPercent(hihouBonus, level); }

int* HihouContent::ShowBoolInt() { return &Item(Record().hihouDataList, hihouNumber_).showBoolInt; }

// Returns the treasure's bonus percent, which FooterMenu4::Init adds up for the footer. An unowned
// treasure gives 0 and its row is hidden.
int HihouContent::Init(int num) {
    // Cleared first, so a row that ends up hidden doesn't keep the bonus of an earlier build.
    hBonus = 0;
    hihouNumber_ = num;
    const HihouMaster* h = Tables().hihou.Find(num);
    const int level = Item(Record().hihouDataList, num).level;
    if (!h || level == 0) {
        node().SetActive(false);
        return 0;
    }
    // Needed on each build, even at an unchanged level, because it was cleared above and
    // CheckLevelUpButton takes the price from it.
    hBonus = BonusPercent(h->HihouBonus, level);
    if (level != shownLevel_) {
        shownLevel_ = level;
        SetSprite(hihouImage, HihouSprite(num));
        SetText(hihouNameText, L(h->NameList));
        SetText(levelText, Lv(level));
        SetText(hihouBonusText, fmt::format("{}{}%", L(s1), hBonus));
        SetText(abilityText, AbilityLine(h->AbilityNumber, h->Amount + h->AmountRate * static_cast<float>(level)));
    }
    // Outside the level test, since the stone can change while the level does not.
    CheckLevelUpButton();
    node().SetActive(true);
    ScheduleNewCheck();
    return hBonus;
}

void HihouContent::CheckLevelUpButton() {
    const int price = rules::HihouLevelUpPrice(Item(Record().hihouDataList, hihouNumber_).level, hBonus);
    price_.Set(needAmountText, price);
    // Having exactly the price is enough, as in PressLevelUpButton.
    SetButtonEnabled(thisButton, Record().stone >= price);
}

void HihouContent::PressLevelUpButton() {
    SaveData& sd = Record();
    HihouData& d = Item(sd.hihouDataList, hihouNumber_);
    // The price is taken from the record before the level rises, and it uses the hBonus that the
    // last Init left.
    const int price = rules::HihouLevelUpPrice(d.level, hBonus);
    if (d.level == 0 || sd.stone < price) return;
    PlaySE(6);
    d.showBoolInt = 2;
    Show(newImage, false);
    // Stays disabled until the rebuild lets CheckLevelUpButton judge the next level's price
    // against the stone that is left.
    SetButtonEnabled(thisButton, false);
    sd.stone -= price;
    d.level += 1;
    // Payment and level are both changed before the save, so the saved record never holds one
    // without the other.
    sd.Save();
    Ability::SetTotalAbility(Tables());
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}

// ---- the menu ----

void FooterMenu4::ReadRecord(MenuFingerprint::Mode mode) {
    const SaveData& sd = Record();
    MenuFingerprint& f = builtFrom_;
    f.Begin(mode);
    // The level-up buttons and the draw button depend on the stone, so a change in it alone calls
    // for a rebuild.
    f.Add(sd.stone);
    f.Add(static_cast<long long>(hihouContentList.size()));
    f.Add(sd.hihouDataList);
}

void FooterMenu4::RefreshClosed(int num) {
    if (isFirstInited) {
        ReadRecord(MenuFingerprint::Mode::Check);
        if (builtFrom_.Same()) {
            // The unchanged rows need no rebuild, but a badge check scheduled earlier may still be
            // due.
            for (HihouContent* row : hihouContentList) row->CheckPendingBadge();
            return;
        }
    }
    Init(num);
}

void FooterMenu4::Init(int num) {
    if (scroll) scroll->Uncull();  // the rows' flags are the rules' again
    if (!isFirstInited) {
        rightString = L(footerTopStringList);
        isFirstInited = true;
    }
    int sum = 0, owned = 0;
    for (size_t i = 0; i < hihouContentList.size(); ++i) {
        // Hidden rows add 0, so bonuses of 5, 0 and 12 give a footer of 17%.
        sum += hihouContentList[i]->Init(static_cast<int>(i));
        if (Item(Record().hihouDataList, static_cast<int>(i)).level != 0) ++owned;
    }
    SetHeader();
    if (sum != shownSum_) {
        shownSum_ = sum;
        leftString = fmt::format("{}%", sum);
    }
    if (scroll) {
        // One treasure to a line: 4 owned need 4 * 85 + 95 = 435 menu units. Up to 2 keep the
        // layout's own height.
        scroll->minHeight = owned <= 2 ? scroll->layoutHeight : (static_cast<float>(owned) * kRowPitch + kListPad) * kUnit;
        if (num == FooterPanel::nowOpenMenuNumber) scroll->Relayout();
    }
    // Kept after the rows and header are built, so the next closed refresh compares with the
    // values now on screen.
    ReadRecord(MenuFingerprint::Mode::Keep);
    FooterMenuParent::Init(num);
}

// Sets the draw price that PressHihouGetButton later charges, so it has to run again whenever a
// treasure is gained.
void FooterMenu4::SetHeader() {
    miGetHihouNumList = NotOwned();
    const int rows = static_cast<int>(Tables().hihou.Size());
    // Owned is the table size less the missing ones: 20 rows with 14 missing give 6, and the price
    // follows from that 6.
    const int k = rows - static_cast<int>(miGetHihouNumList.size());
    getNeedStoneAmount = rules::HihouDrawPrice(k);
    owned_.Set(getHihouAmountText, k, "", fmt::format("/{}", rows));
    if (!miGetHihouNumList.empty()) {
        Show(getButton, true);
        price_.Set(needStoneText, getNeedStoneAmount);
        SetButtonEnabled(getButton, Record().stone >= getNeedStoneAmount);
    } else {
        // With the table complete there is nothing left to draw, so the button goes instead of
        // being greyed out.
        Show(getButton, false);
    }
}

void FooterMenu4::PressHihouGetButton() {
    SaveData& sd = Record();
    // The missing treasures are looked up afresh, while the price is the one the header showed.
    if (NotOwned().empty() || sd.stone < getNeedStoneAmount) return;
    PlayLongSE(0);
    sd.stone -= getNeedStoneAmount;
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->OpenHihouGetPanel();
}

// ---- binding ----

namespace {
constexpr NodeField<HihouContent> kHihouFields[] = {
    {"LevelUpButton", &HihouContent::thisButton},
    {"HihouImage", &HihouContent::hihouImage},
    {"New", &HihouContent::newImage},
    {"NameText", &HihouContent::hihouNameText},
    {"LevelText", &HihouContent::levelText},
    {"AbilityText", &HihouContent::abilityText},
    {"HihouBonusText", &HihouContent::hihouBonusText},
    {"LevelUpButton/NeedAmountText", &HihouContent::needAmountText},
};
constexpr ButtonField<HihouContent> kHihouButtons[] = {
    {"LevelUpButton", &HihouContent::PressLevelUpButton},
};

constexpr NodeField<FooterMenu4> kMenu4Fields[] = {
    {"List/Content", &FooterMenu4::contentParent},
    {"Top/GetHihouAmountText", &FooterMenu4::getHihouAmountText},
    {"Top/GetButton/NeedStoneText", &FooterMenu4::needStoneText},
    {"Top/GetButton", &FooterMenu4::getButton},
};
constexpr ButtonField<FooterMenu4> kMenu4Buttons[] = {
    {"Top/GetButton", &FooterMenu4::PressHihouGetButton},
};

void BindHihouRow(HihouContent& r, Node& n) {
    // Tells the row's badge which footer menu it belongs to.
    r.badgeMenu = 4;
    BindFields(n, r, kHihouFields, kHihouButtons, "HihouContent");
}
}  // namespace

FooterMenu4& BindMenu4(Node& m) {
    auto& menu = m.AddComponent<FooterMenu4>();
    menu.scroll = AddScroll(m.Find("List"));
    if (menu.scroll) menu.scroll->cell = {0, kRowPitch * kUnit};
    BindFields(m, menu, kMenu4Fields, kMenu4Buttons, "Menu4");
    return menu;
}

// Adding rows changes the count in ReadRecord, so the next closed refresh fills them through Init.
void AddTableRows(FooterMenu4& menu) {
    FillRows(menu, menu.contentParent, "Layout/UI/HihouContent", Tables().hihou.Size(), menu.hihouContentList,
             &BindHihouRow);
}

}  // namespace qv
