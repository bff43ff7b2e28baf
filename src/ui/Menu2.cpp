// Menu 2: owned equipment and the five slots.
#include <fmt/format.h>

#include "battle/CommonCanvas.h"
#include "battle/Popups.h"
#include "model/Ability.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/FooterPanel.h"
#include "ui/Menu2.h"
#include "ui/ScrollList.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
// BindMenu2 uses the same pitch as the cell height, so the height that Init works out for the list
// fits the lines as they are laid out.
constexpr float kLinePitch = 75, kListPad = 85;  // menu units
// Marks that stand in soubiSlotList where an equipment number would be. Equipment numbers start at
// 0, so worn >= 0 tells an item from both marks.
constexpr int kLocked = -10, kEmpty = -1;

// The press handlers change the record or the selection, then leave the redraw to the footer
// panel. Without a panel nothing happens here.
void Refresh() {
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}
void SetSlotSize(Node* button, Vec2 units) {
    if (!button) return;
    // The slot grows upward from its lower edge, as the tabs do.
    const float bottom = button->pos.y + button->size.y;
    // The lower edge has to be taken before the size is overwritten. Going from 45 to 50 units
    // high moves pos.y up by 5 units, going back undoes it, and setting the same size again moves
    // nothing.
    button->size = units * kUnit;
    button->pos.y = bottom - button->size.y;
}
}  // namespace

// ---- an item row ----

int* SoubiContent::ShowBoolInt() { return &Item(Record().soubiDataList, soubiNumber_).showBoolInt; }

// Shows equipment num if the player owns it, in the look of an item that no slot wears.
// SoubiSlot::Init then recolours the worn ones, so the rows must be built before the slots.
void SoubiContent::Init(int num) {
    soubiNumber_ = num;
    const SoubiMaster* s = Tables().soubi.Find(num);
    const int level = Item(Record().soubiDataList, num).level;
    // Level 0 means not owned. The row leaves before ScheduleNewCheck, so a hidden row asks for no
    // badge check.
    if (!s || level == 0) {
        node().SetActive(false);
        return;
    }
    SetPressable(thisButton, true);
    SetColor(thisImage, FooterMenu2::miSoubiColor);
    // Name, picture and ability line are rewritten only when the level moves. shownLevel_ starts
    // at -1, so the first owned level gets written.
    if (level != shownLevel_) {
        shownLevel_ = level;
        SetSprite(soubiImage, SoubiSprite(num));
        SetText(soubiNameText, L(s->NameList));
        SetText(levelText, Lv(level));
        // The amount grows in a straight line with the level: Amount 10 and AmountRate 2 at level
        // 3 give 16.
        SetText(abilityText, AbilityLine(s->AbilityNumber, s->Amount + s->AmountRate * static_cast<float>(level)));
        SetSprite(soubiFrame, RareFrameSprite(s->RareRate));
    }
    node().SetActive(true);
    ScheduleNewCheck();
}

// For an item worn in a slot that is not the selected one. It can't be pressed, which keeps one
// item out of two slots.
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
    // A worn item is stopped by its unpressable button, an unowned one by its level, and a locked
    // slot by its mark, which must not be overwritten by an item number.
    if (!Pressable(thisButton) || Item(sd.soubiDataList, soubiNumber_).level == 0 ||
        At(sd.soubiSlotList, slot) == kLocked)
        return;
    PlaySE(0);
    Item(sd.soubiDataList, soubiNumber_).showBoolInt = 2;
    Show(newImage, false);
    SetPressable(thisButton, false);
    // This replaces whatever the slot held. The old item stays owned, and since no slot names it
    // any more its row is pressable again after the next rebuild.
    At(sd.soubiSlotList, slot) = soubiNumber_;
    // Comes after the slot is written, so the totals are worked out from a record that already
    // holds the new item.
    Ability::SetTotalAbility(Tables());
    Refresh();
}

// ---- a slot ----

void SoubiSlot::Init(int num) {
    slotNumber_ = num;
    SaveData& sd = Record();
    int& worn = At(sd.soubiSlotList, num);
    // worn is a reference into the record, so opening a slot is stored there. Slot 3 with
    // kaihouAmount 6 stays at -10 with 5 reincarnations and becomes -1 with 6.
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
    // A number without a table row is logged and drawn as an empty slot; the record keeps it.
    const SoubiMaster* s = worn >= 0 ? Tables().soubi.Find(worn) : nullptr;
    if (!s) {
        if (worn >= 0) Log::Warn("slot {} holds {}, which is no equipment", num, worn);
        Show(soubiImage, false);
        SetSprite(rareFrame, "UI/frame_empty");
        SetText(levelText, "");
        return;
    }
    // The row may be missing when the table's rows have not been added yet; the slot is still
    // drawn.
    if (footerMenu2)
        if (SoubiContent* row = footerMenu2->Row(worn)) selected ? row->SetSelectColor() : row->SetBGColor();
    SetSprite(soubiImage, SoubiSprite(worn));
    Show(soubiImage, true);
    SetSprite(rareFrame, RareFrameSprite(s->RareRate));
    SetText(levelText, Lv(Item(sd.soubiDataList, worn).level));
}

// Only moves the selection, no equipment changes. The rebuild redraws the slot sizes and the
// colours of the worn rows.
void SoubiSlot::PressSlotButton() {
    if (At(Record().soubiSlotList, slotNumber_) == kLocked) return;
    PlaySE(0);
    nowSelectSlotNumber = slotNumber_;
    Refresh();
}

// ---- the menu ----

SoubiContent* FooterMenu2::Row(int soubiNum) const {
    // Row i shows equipment i, so the number is the index. The negative slot marks and numbers
    // past the last row give null.
    return soubiNum >= 0 && soubiNum < static_cast<int>(soubiContentList.size())
               ? soubiContentList[static_cast<size_t>(soubiNum)]
               : nullptr;
}

// Keep and Check must add the same values in the same order, or Same() compares unlike things. A
// new value that the menu shows belongs here too, or a closed menu will not notice its change.
void FooterMenu2::ReadRecord(MenuFingerprint::Mode mode) {
    const SaveData& sd = Record();
    MenuFingerprint& f = builtFrom_;
    f.Begin(mode);
    f.Add(sd.preStageCount);
    f.Add(SoubiSlot::nowSelectSlotNumber);
    // Both counts in one number: 40 rows and 5 slots give 40005. Rows added later change it and so
    // force a rebuild.
    f.Add(static_cast<long long>(soubiContentList.size() * 1000 + soubiSlotList.size()));
    f.Add(sd.soubiSlotList);
    f.Add(sd.soubiDataList);
}

void FooterMenu2::RefreshClosed(int num) {
    // Before the first Init there is no earlier reading to compare with, so the full build runs.
    if (isFirstInited) {
        ReadRecord(MenuFingerprint::Mode::Check);
        if (builtFrom_.Same()) {
            for (SoubiContent* row : soubiContentList) row->CheckPendingBadge();
            return;
        }
    }
    Init(num);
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
    // Must follow the row loop, which makes each owned row pressable again. The other way round,
    // worn items would look free.
    for (size_t i = 0; i < soubiSlotList.size(); ++i) soubiSlotList[i]->Init(static_cast<int>(i));
    if (owned != shownOwned_) {
        shownOwned_ = owned;
        leftString = fmt::format("{}/{}", owned, Tables().soubi.Size());
    }
    if (scroll) {
        // Two items share a line, rounded up: 5 owned make 3 lines and 3 * 75 + 85 = 310 menu
        // units. Up to 4 items keep the layout's own height.
        const int lines = (owned + 1) / 2;
        scroll->minHeight = lines <= 2 ? scroll->layoutHeight : (static_cast<float>(lines) * kLinePitch + kListPad) * kUnit;
        if (num == FooterPanel::nowOpenMenuNumber) scroll->Relayout();
    }
    // Read last, because a slot's Init may have opened it in the record. An earlier reading would
    // differ at the next check and cost a needless rebuild.
    ReadRecord(MenuFingerprint::Mode::Keep);
    FooterMenuParent::Init(num);
}

// ---- binding ----

namespace {
constexpr float kCellWidth = 221;  // menu units: two items to a line

constexpr NodeField<SoubiContent> kSoubiFields[] = {
    {"", &SoubiContent::thisImage},
    {"", &SoubiContent::thisButton},
    {"Frame", &SoubiContent::soubiFrame},
    {"Frame/Image", &SoubiContent::soubiImage},
    {"New", &SoubiContent::newImage},
    {"NameText", &SoubiContent::soubiNameText},
    {"LevelText", &SoubiContent::levelText},
    {"AbilityText", &SoubiContent::abilityText},
};
constexpr ButtonField<SoubiContent> kSoubiButtons[] = {
    {"", &SoubiContent::PressSelfSoubi},
};

constexpr NodeField<SoubiSlot> kSlotFields[] = {
    {"", &SoubiSlot::thisButton},
    {"", &SoubiSlot::bgImage},
    {"RareFrame", &SoubiSlot::rareFrame},
    {"RareFrame/SoubiImage", &SoubiSlot::soubiImage},
    {"DisableImage", &SoubiSlot::disableImage},
    {"DisableImage/DisableText", &SoubiSlot::disableText},
    {"LevelText", &SoubiSlot::levelText},
};
constexpr ButtonField<SoubiSlot> kSlotButtons[] = {
    {"", &SoubiSlot::PressSlotButton},
};

constexpr NodeField<FooterMenu2> kMenu2Fields[] = {
    {"List/Content", &FooterMenu2::contentParent},
};

void BindSoubiRow(SoubiContent& r, Node& n) {
    r.badgeMenu = 2;
    BindFields(n, r, kSoubiFields, kSoubiButtons, "SoubiContent");
}
}  // namespace

FooterMenu2& BindMenu2(Node& m) {
    auto& menu = m.AddComponent<FooterMenu2>();
    menu.scroll = AddScroll(m.Find("List"));
    if (menu.scroll) {
        menu.scroll->columns = 2;
        menu.scroll->cell = Vec2{kCellWidth, kLinePitch} * kUnit;
        menu.scroll->padLeft = 8;
    }
    LayoutBinding b(m, "Menu2");
    b.Fields(menu, kMenu2Fields);
    for (size_t i = 0; i < FooterMenu2::kKaihouAmounts.size(); ++i) {
        Node* s = b.Need(fmt::format("Slots/Slot{}", i));
        if (!s) continue;
        auto& slot = menu.AddRow<SoubiSlot>(*s);
        // Set at binding, since SoubiSlot::Init compares it with the reincarnations and uses
        // footerMenu2 to reach the rows.
        slot.kaihouAmount = FooterMenu2::kKaihouAmounts[i];
        slot.footerMenu2 = &menu;
        BindFields(*s, slot, kSlotFields, kSlotButtons, fmt::format("Slot{}", i));
        menu.soubiSlotList.push_back(&slot);
    }
    return menu;
}

// Only creates and binds rows; their contents come with the next Init.
void AddTableRows(FooterMenu2& menu) {
    FillRows(menu, menu.contentParent, "Layout/UI/SoubiContent", Tables().soubi.Size(), menu.soubiContentList,
             &BindSoubiRow);
}

}  // namespace qv
