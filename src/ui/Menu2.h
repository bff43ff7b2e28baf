#pragma once
// Menu 2, the equipment: the five slots, opened by reincarnations, and one
// item per equipment of the table, two to a line. A slot press selects the
// slot; an item press puts the item into it. The obtained popup and the
// header's stock are ui/SoubiGetPrefab.h and ui/SoubiStok.h.
#include <array>
#include <vector>

#include "model/Localize.h"
#include "platform/Math.h"
#include "ui/FooterMenu.h"
#include "ui/UiKit.h"
#include "ui/UiState.h"

namespace qv {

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
    // The selected slot; 0 when the game starts, not saved.
    static constexpr StateRef<&UiState::nowSelectSlotNumber> nowSelectSlotNumber{};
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
    // Closed and nothing it shows changed (items, slots, the selection,
    // reincarnations that open slots, badges): only the badges' pending
    // checks; otherwise the rebuild.
    void RefreshClosed(int num) override;
    SoubiContent* Row(int soubiNum) const;

private:
    int shownOwned_ = -1;
    // Reads what the menu shows from the record, into builtFrom_ (Keep) or
    // against it (Check).
    void ReadRecord(MenuFingerprint::Mode mode);
    MenuFingerprint builtFrom_;  // what the last rebuild read
};

// Binds menu 2 and its five slots to its node of the footer layout.
FooterMenu2& BindMenu2(Node& m);
// The equipment items from "Layout/UI/SoubiContent" that the loaded table has and the menu not yet.
void AddTableRows(FooterMenu2& menu);

}  // namespace qv
