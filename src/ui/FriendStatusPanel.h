#pragma once
// The friend dialog: a friend's profile and its enhancement with crystals,
// opened from the friend's picture in menu 1.
#include "ui/DialogPanel.h"

namespace qv {

class FriendStatusPanel : public DialogParent {
public:
    static constexpr int MAX_LEVEL = 100;

    Node* haveStoneText = nullptr;
    Node* friendNameText = nullptr;
    Node* statusText = nullptr;
    Node* kyokaAmountText = nullptr;
    Node* friendRateText = nullptr;
    Node* needAmountText = nullptr;
    Node* friendImage = nullptr;
    Node* rareFrame = nullptr;
    Node* zokuseiImage1 = nullptr;
    Node* zokuseiImage2 = nullptr;
    Node* kyokaButton = nullptr;
    int friendNumber = 0;

    void FriendStatusPanelInit(int friendNum);
    void CheckContent();
    // Crystals k + 10 for enhancement k + 1; saves and refreshes.
    void PressKyokaButton();
    void PressChara();
};

// Binds the dialog to its built layout "Layout/UI/FriendStatusPanel".
FriendStatusPanel& BindFriendStatusPanel(Node& n);

}  // namespace qv
