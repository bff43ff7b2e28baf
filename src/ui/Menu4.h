#pragma once
// Menu 4, the treasures: the draw of a treasure not yet owned (its price in
// stones rises with what is owned) and one row per treasure of the table with
// its level-up. The draw's dialog is ui/HihouGetPanel.h.
#include <vector>

#include "model/Localize.h"
#include "ui/FooterMenu.h"
#include "ui/UiKit.h"

namespace qv {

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
    // Closed and nothing it shows changed (stones, levels, badges): only the
    // badges' pending checks; otherwise the rebuild.
    void RefreshClosed(int num) override;
    void SetHeader();
    void PressHihouGetButton();

private:
    int shownSum_ = -1;
    // Reads what the menu shows from the record, into builtFrom_ (Keep) or
    // against it (Check).
    void ReadRecord(MenuFingerprint::Mode mode);
    MenuFingerprint builtFrom_;  // what the last rebuild read
    ui::ShownInt owned_, price_;
};

// Binds menu 4 to its node of the footer layout (its rows come with the tables).
FooterMenu4& BindMenu4(Node& m);
// The treasure rows from "Layout/UI/HihouContent" that the loaded table has and the menu not yet.
void AddTableRows(FooterMenu4& menu);

}  // namespace qv
