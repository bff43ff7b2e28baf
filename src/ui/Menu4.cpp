// Menu 4: owned treasures with their level-ups, and the draw with its dialog.
#include <fmt/format.h>

#include "model/Ability.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/FooterMenus.h"
#include "ui/ScrollList.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr float kRowPitch = 85, kListPad = 95;  // menu units

std::vector<int> NotOwned() {
    std::vector<int> list;
    const auto& all = Tables().hihou.All();
    auto& data = Record().hihouDataList;
    for (size_t i = 0; i < all.size(); ++i)
        if (Item(data, static_cast<int>(i)).level == 0) list.push_back(static_cast<int>(i));
    return list;
}
}  // namespace

int HihouContent::BonusPercent(float hihouBonus, int level) {
    const float b = hihouBonus * static_cast<float>(level) * 100.0f;
    return static_cast<int>(b);
}

int* HihouContent::ShowBoolInt() { return &Item(Record().hihouDataList, hihouNumber_).showBoolInt; }

int HihouContent::Init(int num) {
    hBonus = 0;
    hihouNumber_ = num;
    const HihouMaster* h = Tables().hihou.Find(num);
    const int level = Item(Record().hihouDataList, num).level;
    if (!h || level == 0) {
        node().SetActive(false);
        return 0;
    }
    hBonus = BonusPercent(h->HihouBonus, level);
    if (level != shownLevel_) {
        shownLevel_ = level;
        SetSprite(hihouImage, HihouSprite(num));
        SetText(hihouNameText, L(h->NameList));
        SetText(levelText, Lv(level));
        SetText(hihouBonusText, fmt::format("{}{}%", L(s1), hBonus));
        SetText(abilityText, AbilityLine(h->AbilityNumber, h->Amount + h->AmountRate * static_cast<float>(level)));
    }
    CheckLevelUpButton();
    node().SetActive(true);
    ScheduleNewCheck();
    return hBonus;
}

void HihouContent::CheckLevelUpButton() {
    const int price = LevelUpPrice(Item(Record().hihouDataList, hihouNumber_).level, hBonus);
    price_.Set(needAmountText, price);
    SetButtonEnabled(thisButton, Record().stone >= price);
}

void HihouContent::PressLevelUpButton() {
    SaveData& sd = Record();
    HihouData& d = Item(sd.hihouDataList, hihouNumber_);
    const int price = LevelUpPrice(d.level, hBonus);
    if (d.level == 0 || sd.stone < price) return;
    PlaySE(6);
    d.showBoolInt = 2;
    Show(newImage, false);
    SetButtonEnabled(thisButton, false);
    sd.stone -= price;
    d.level += 1;
    sd.Save();
    Ability::SetTotalAbility(Tables());
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}

// ---- the menu ----

void FooterMenu4::Init(int num) {
    if (scroll) scroll->Uncull();  // the rows' flags are the rules' again
    if (!isFirstInited) {
        rightString = L(footerTopStringList);
        isFirstInited = true;
    }
    int sum = 0, owned = 0;
    for (size_t i = 0; i < hihouContentList.size(); ++i) {
        sum += hihouContentList[i]->Init(static_cast<int>(i));
        if (Item(Record().hihouDataList, static_cast<int>(i)).level != 0) ++owned;
    }
    SetHeader();
    if (sum != shownSum_) {
        shownSum_ = sum;
        leftString = fmt::format("{}%", sum);
    }
    if (scroll) {
        scroll->minHeight = owned <= 2 ? scroll->layoutHeight : (static_cast<float>(owned) * kRowPitch + kListPad) * kUnit;
        if (num == FooterPanel::nowOpenMenuNumber) scroll->Relayout();
    }
    FooterMenuParent::Init(num);
}

void FooterMenu4::SetHeader() {
    miGetHihouNumList = NotOwned();
    const int rows = static_cast<int>(Tables().hihou.Size());
    const int k = rows - static_cast<int>(miGetHihouNumList.size());
    getNeedStoneAmount = k * k + 1;
    owned_.Set(getHihouAmountText, k, "", fmt::format("/{}", rows));
    if (!miGetHihouNumList.empty()) {
        Show(getButton, true);
        price_.Set(needStoneText, getNeedStoneAmount);
        SetButtonEnabled(getButton, Record().stone >= getNeedStoneAmount);
    } else {
        Show(getButton, false);
    }
}

void FooterMenu4::PressHihouGetButton() {
    SaveData& sd = Record();
    if (NotOwned().empty() || sd.stone < getNeedStoneAmount) return;
    PlayLongSE(0);
    sd.stone -= getNeedStoneAmount;
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->OpenHihouGetPanel();
}

// ---- the draw dialog ----

void HihouGetPanel::Init() {
    Show(hihouObject, false);
    miGetHihouNumList = NotOwned();
    if (miGetHihouNumList.empty()) {
        Log::Warn("treasure draw with every treasure owned; nothing drawn");
        return;
    }
    const int pick = engine().random().Range(0, static_cast<int>(miGetHihouNumList.size()));
    const int t = miGetHihouNumList[static_cast<size_t>(pick)];
    SaveData& sd = Record();
    Item(sd.hihouDataList, t).level += 1;
    sd.Save();
    const HihouMaster* h = Tables().hihou.Find(t);
    SetSprite(hihouImage, HihouSprite(t));
    if (h) {
        SetText(hihouNameText, L(h->NameList));
        SetText(hihouBonusText, L(s1) + General(h->HihouBonus * 100.0f) + "%");
        SetText(abilityText, AbilityLine(h->AbilityNumber, h->Amount + h->AmountRate, false));
    }
    Ability::SetTotalAbility(Tables());
    ShowHihouObject();
    DialogParent::Init();
}

void HihouGetPanel::ShowHihouObject() {
    Show(hihouObject, true);
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}

}  // namespace qv
