#pragma once
// Menu 3, the boss fragments: one tab for the stage bosses (a row per map) and
// one for the area bosses (a row per boss-table row), three rows to a line,
// each row a boss of which the player holds a fragment. Above them the
// fragment total on its way to 100, which opens the area-boss tab for good.
// Fragments are never spent here: the menu only shows them, and a row's press
// opens the boss card once PvP is unlocked.
#include <string>
#include <vector>

#include "model/Localize.h"
#include "model/SaveData.h"
#include "platform/Math.h"
#include "ui/FooterMenu.h"

namespace qv {

class ScrollList;

// What the two row kinds share: a boss, its fragments and the bonus they give.
class KakeraContent : public NewBadgeRow {
public:
    using NewBadgeRow::NewBadgeRow;
    Node* bossNameText = nullptr;
    Node* kakeraAmountText = nullptr;
    Node* abilityText = nullptr;
    Node* bossImage = nullptr;
    int bossNumber = 0;  // the row's table row, set by Init

    // Builds row num and shows it when the record holds a fragment of it (else
    // hides it). Returns the fragments held. Changes nothing in the record but
    // filling a missing entry; a row without its table row stays hidden.
    virtual int Init(int num) = 0;
    // Opens the boss card with the row's fragments once PvP is unlocked
    // (isTaisenEnableBoolInt != 0); before that it does nothing, not even a
    // sound. Never changes the row's badge state.
    void PressSelf();
    int* ShowBoolInt() override { return &Data().showBoolInt; }

protected:
    // The row's saved entry.
    virtual KakeraData& Data() const = 0;
    // The boss number the card takes for this row.
    virtual int CardNumber() const = 0;
    // Writes name, bonus line and count when the count changed; loads the
    // picture on the first call only.
    void Fill(const LocalizedText& name, int abilityNumber, float abilityAmount, int kakera, const std::string& picture);

private:
    bool isGotImage = false;
    int shownKakera_ = 0;  // 0: nothing written yet (a shown row holds at least one)
};

// The stage boss of map bossNumber (enemy-table row), picture "Boss/<n>".
class BossKakeraContent : public KakeraContent {
public:
    using KakeraContent::KakeraContent;
    int Init(int num) override;

protected:
    KakeraData& Data() const override;
    int CardNumber() const override { return bossNumber; }
};

// Area boss of boss-table row bossNumber, picture "AreaBoss/<BossNumber>".
class AreaBossKakeraContent : public KakeraContent {
public:
    using KakeraContent::KakeraContent;
    int Init(int num) override;

protected:
    KakeraData& Data() const override;
    int CardNumber() const override { return 100 + bossNumber; }
};

class FooterMenu3 : public FooterMenuParent {
public:
    static constexpr Color selectColor{204, 168, 18, 255};  // the chosen tab
    static constexpr Color darkColor{50, 50, 50, 255};      // the other tab

    Node* bossContentParent = nullptr;      // its parent is the boss tab's page
    Node* areaBossContentParent = nullptr;  // its parent is the area-boss tab's page
    Node* kakeraBar = nullptr;              // its horizontal scale is the fill
    Node* bossButton = nullptr;
    Node* areaBossButton = nullptr;
    Node* areaBossLock = nullptr;  // shown over the area-boss tab while it is locked
    Node* bossGetAmountText = nullptr;
    Node* areaBossGetAmountText = nullptr;
    Node* totalKakeraAmountText = nullptr;
    ScrollList* bossScroll = nullptr;
    ScrollList* areaBossScroll = nullptr;
    std::vector<BossKakeraContent*> bossKakeraContentList;
    std::vector<AreaBossKakeraContent*> areaBossKakeraContentList;
    bool isFirstInited = false;
    LocalizedText s1{"ボス ", "BOSS ", "BOSS ", "보스 "};
    LocalizedText s2{"エリアボス ", "Area BOSS ", "区域BOSS ", "영역보스 "};
    LocalizedText s3{"ボスのかけら ", "BOSS pieces ", "BOSS的碎片 ", "보스 파편 "};
    // Reads what the menu shows from the record, into builtFrom_ (Keep) or
    // against it (Check).
    void ReadRecord(MenuFingerprint::Mode mode);
    MenuFingerprint builtFrom_;  // what the last rebuild read

    // Rebuilds both lists, the header and the bar. The first call picks the
    // boss tab; later ones keep the chosen tab.
    void Init(int num) override;
    // Closed and nothing it shows changed (fragments, badges, the area-boss
    // tab's lock): only the badges' pending checks; otherwise the rebuild.
    void RefreshClosed(int num) override;
    // The counts, the total and the bar. At a total of 100 or more it sets
    // isAreaBossKakeraEnabled (for good; saved with the next save) and lets
    // the area-boss tab be pressed.
    void SetHeader();
    void PressBossButton();
    // Does nothing while the area-boss tab is locked.
    void PressAreaBossButton();
    // Whether the area-boss tab is the chosen one.
    bool AreaBossTabShown() const { return areaBossTab_; }

private:
    void ShowTab(bool areaBoss);
    bool areaBossTab_ = false;
};

// Binds menu 3 to its node of the footer layout (its rows come with the tables).
FooterMenu3& BindMenu3(Node& m);
// The rows from "Layout/UI/BossKakeraContent" that the loaded tables have and
// the menu not yet: one per map on the boss page, one per boss-table row on
// the area-boss page.
void AddTableRows(FooterMenu3& menu);

}  // namespace qv
