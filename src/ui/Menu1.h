#pragma once
// Menu 1, the friends: one row per friend of the table, each with its
// level-up, its on/off switch and its picture that opens the friend dialog
// (ui/FriendStatusPanel.h).
#include <string>
#include <vector>

#include "model/DamageSet.h"
#include "model/Localize.h"
#include "ui/FooterMenu.h"
#include "ui/UiKit.h"

namespace qv {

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
    // Closed: only the next friend's row, whose offer is the footer badge;
    // the hired friends' rows and offers are rebuilt when the menu opens.
    void RefreshClosed(int num) override;
};

// The rarity frame of an enhancement level: 0 up to 19, 1 up to 49, 2 up to 99, 3 from 100.
void SetFriendRareFrame(int kLevel, Node* image);

// Binds menu 1 to its node of the footer layout (its rows come with the tables).
FooterMenu1& BindMenu1(Node& m);
// The friend rows from "Layout/UI/FriendContent" that the loaded table has and the menu not yet.
void AddTableRows(FooterMenu1& menu);

}  // namespace qv
