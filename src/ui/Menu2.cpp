// Menu 2: owned equipment, the five slots, the obtained popup and the
// header's stock of dropped items.
#include <fmt/format.h>

#include "battle/CommonCanvas.h"
#include "battle/Popups.h"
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
constexpr float kLinePitch = 75, kListPad = 85;  // menu units
constexpr int kLocked = -10, kEmpty = -1;

void Refresh() {
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}
void SetSlotSize(Node* button, Vec2 units) {
    if (!button) return;
    // The slot grows upward from its lower edge, as the tabs do.
    const float bottom = button->pos.y + button->size.y;
    button->size = units * kUnit;
    button->pos.y = bottom - button->size.y;
}
}  // namespace

// ---- an item row ----

int* SoubiContent::ShowBoolInt() { return &Item(Record().soubiDataList, soubiNumber_).showBoolInt; }

void SoubiContent::Init(int num) {
    soubiNumber_ = num;
    const SoubiMaster* s = Tables().soubi.Find(num);
    const int level = Item(Record().soubiDataList, num).level;
    if (!s || level == 0) {
        node().SetActive(false);
        return;
    }
    SetPressable(thisButton, true);
    SetColor(thisImage, FooterMenu2::miSoubiColor);
    if (level != shownLevel_) {
        shownLevel_ = level;
        SetSprite(soubiImage, SoubiSprite(num));
        SetText(soubiNameText, L(s->NameList));
        SetText(levelText, Lv(level));
        SetText(abilityText, AbilityLine(s->AbilityNumber, s->Amount + s->AmountRate * static_cast<float>(level)));
        SetSprite(soubiFrame, RareFrameSprite(s->RareRate));
    }
    node().SetActive(true);
    ScheduleNewCheck();
}

void SoubiContent::SetBGColor() {
    SetColor(thisImage, FooterMenu2::soubiColor);
    SetPressable(thisButton, false);
}

void SoubiContent::SetSelectColor() {
    SetColor(thisImage, FooterMenu2::selectColor);
    SetPressable(thisButton, false);
}

void SoubiContent::PressSelfSoubi() {
    SaveData& sd = Record();
    const int slot = SoubiSlot::nowSelectSlotNumber;
    if (!Pressable(thisButton) || Item(sd.soubiDataList, soubiNumber_).level == 0 ||
        At(sd.soubiSlotList, slot) == kLocked)
        return;
    PlaySE(0);
    Item(sd.soubiDataList, soubiNumber_).showBoolInt = 2;
    Show(newImage, false);
    SetPressable(thisButton, false);
    At(sd.soubiSlotList, slot) = soubiNumber_;
    Ability::SetTotalAbility(Tables());
    Refresh();
}

// ---- a slot ----

void SoubiSlot::Init(int num) {
    slotNumber_ = num;
    SaveData& sd = Record();
    int& worn = At(sd.soubiSlotList, num);
    if (worn == kLocked && sd.preStageCount >= kaihouAmount) worn = kEmpty;
    if (worn == kLocked) {
        SetColor(bgImage, FooterMenu2::miSoubiColor);
        SetPressable(thisButton, false);
        Show(disableImage, true);
        Show(soubiImage, false);
        SetSprite(rareFrame, "UI/frame_empty");
        SetText(levelText, "");
        SetText(disableText, L(s1) + std::to_string(kaihouAmount));
        SetSlotSize(thisButton, kSize);
        return;
    }
    Show(disableImage, false);
    const bool selected = slotNumber_ == nowSelectSlotNumber;
    SetPressable(thisButton, !selected);
    SetColor(bgImage, selected ? FooterMenu2::selectColor : FooterMenu2::soubiColor);
    SetSlotSize(thisButton, selected ? kSelectedSize : kSize);
    const SoubiMaster* s = worn >= 0 ? Tables().soubi.Find(worn) : nullptr;
    if (!s) {
        if (worn >= 0) Log::Warn("slot {} holds {}, which is no equipment", num, worn);
        Show(soubiImage, false);
        SetSprite(rareFrame, "UI/frame_empty");
        SetText(levelText, "");
        return;
    }
    if (footerMenu2)
        if (SoubiContent* row = footerMenu2->Row(worn)) selected ? row->SetSelectColor() : row->SetBGColor();
    SetSprite(soubiImage, SoubiSprite(worn));
    Show(soubiImage, true);
    SetSprite(rareFrame, RareFrameSprite(s->RareRate));
    SetText(levelText, Lv(Item(sd.soubiDataList, worn).level));
}

void SoubiSlot::PressSlotButton() {
    if (At(Record().soubiSlotList, slotNumber_) == kLocked) return;
    PlaySE(0);
    nowSelectSlotNumber = slotNumber_;
    Refresh();
}

// ---- the menu ----

SoubiContent* FooterMenu2::Row(int soubiNum) const {
    return soubiNum >= 0 && soubiNum < static_cast<int>(soubiContentList.size())
               ? soubiContentList[static_cast<size_t>(soubiNum)]
               : nullptr;
}

void FooterMenu2::Init(int num) {
    if (scroll) scroll->Uncull();  // the rows' flags are the rules' again
    if (!isFirstInited) {
        rightString = L(footerTopStringList);
        isFirstInited = true;
    }
    int owned = 0;
    for (size_t i = 0; i < soubiContentList.size(); ++i) {
        soubiContentList[i]->Init(static_cast<int>(i));
        if (Item(Record().soubiDataList, static_cast<int>(i)).level != 0) ++owned;
    }
    for (size_t i = 0; i < soubiSlotList.size(); ++i) soubiSlotList[i]->Init(static_cast<int>(i));
    if (owned != shownOwned_) {
        shownOwned_ = owned;
        leftString = fmt::format("{}/{}", owned, Tables().soubi.Size());
    }
    if (scroll) {
        const int lines = (owned + 1) / 2;
        scroll->minHeight = lines <= 2 ? scroll->layoutHeight : (static_cast<float>(lines) * kLinePitch + kListPad) * kUnit;
        if (num == FooterPanel::nowOpenMenuNumber) scroll->Relayout();
    }
    FooterMenuParent::Init(num);
}

// ---- the obtained popup ----

void SoubiGetPrefab::Init(int getNum) {
    PlayLongSE(0);
    if (childPanel) {
        childPanel->scale = {0, 0};
        engine().tweens().ScaleTo(*childPanel, {1, 1}, 0.4f, 0);
    }
    PlacePopup(node());
    if (const SoubiMaster* s = Tables().soubi.Find(getNum)) {
        SetText(soubiNameText, L(s->NameList));
        SetSprite(rareFrame, RareFrameSprite(s->RareRate));
    }
    SetSprite(soubiImage, SoubiSprite(getNum));
    Show(newImage, Item(Record().soubiDataList, getNum).level == 0);
    node().SetActive(true);
    engine().routines().Start(this, PressableAfter(panelBgButton, 0.3));
}

void SoubiGetPrefab::SelfDestroy() { node().Destroy(); }

SoubiGetPrefab* ShowSoubiGet(Engine& engine, int n) {
    Node* parent = PopupParent();
    if (!parent) return nullptr;
    Node* p = InstantiateLocalized(engine, "Effect/SoubiGetPrefab", *parent);
    if (!p) {
        Log::Warn("Effect/SoubiGetPrefab is missing");
        return nullptr;
    }
    auto& g = p->AddComponent<SoubiGetPrefab>();
    g.panelBgButton = Need(*p, "Background");
    g.childPanel = Need(*p, "Child");
    g.rareFrame = Need(*p, "Child/Frame");
    g.soubiImage = Need(*p, "Child/Frame/Image");
    g.newImage = Need(*p, "Child/New");
    g.soubiNameText = Need(*p, "Child/NameText");
    Bind(*p, "Background", [&g] { g.SelfDestroy(); });
    g.Init(n);
    return &g;
}

// ---- the stock ----

void SoubiStok::Init() {
    const auto& stock = Record().soubiStokList;
    if (!stock.empty()) {
        SetText(stokAmountText, std::to_string(stock.size()));
        SetPressable(button, true);
        Show(button, true);
    } else {
        SetPressable(button, false);
        Show(button, false);
    }
}

void SoubiStok::GetSoubiStok(int soubiNum) {
    SetPressable(button, false);
    SaveData& sd = Record();
    sd.soubiStokList.push_back(soubiNum);
    sd.Save();
    Init();
}

void SoubiStok::PressGetButton() {
    SaveData& sd = Record();
    if (sd.soubiStokList.empty()) return;
    const int n = sd.soubiStokList.front();
    if (Tables().soubi.Find(n)) {
        ShowSoubiGet(engine(), n);
        Item(sd.soubiDataList, n).level = SaturatingAdd(Item(sd.soubiDataList, n).level, 1);
    } else {
        Log::Warn("the stock held {}, which is no equipment; dropped", n);
    }
    sd.soubiStokList.erase(sd.soubiStokList.begin());
    sd.Save();
    Init();
    Refresh();
}

void SoubiStok::OnDestroy() {
    if (s_soubiStok == this) s_soubiStok = nullptr;
}

// ---- menu 3, until the fragments menu exists ----

void FooterMenu3::Init(int num) {
    leftString.clear();
    rightString.clear();
    FooterMenuParent::Init(num);
}

}  // namespace qv
