#pragma once
// The victory over an area boss: its stones, the equipment roll and the
// fragment roll.
#include <string>

#include "ui/DialogPanel.h"

namespace qv {

class BossWinPanel : public DialogParent {
public:
    Node* bossNameText = nullptr;
    Node* gekihaTimeText = nullptr;
    Node* getSoubiNameText = nullptr;
    Node* bossImage = nullptr;
    Node* gekihaImage = nullptr;
    Node* soubiRareFrame = nullptr;
    Node* soubiImage = nullptr;
    Node* kakeraImage = nullptr;
    Node* getBG0 = nullptr;  // the equipment reward row
    Node* getBG1 = nullptr;  // the fragment reward row
    std::string win0 = "UI/win0";
    std::string win1 = "UI/win1";

    // Pays the boss's stones into preStageStone, rolls the equipment (90 %,
    // then the drop slot by 50/25/12.5/3 thresholds) and, once fragments are
    // enabled, the fragment (A10 + 3 %); saves; pops the dialog open.
    void BossWinPanelInit(int bossNum, float t);
};

// Binds the dialog to its built layout "Layout/UI/BossWinPanel".
BossWinPanel& BindBossWinPanel(Node& n);

}  // namespace qv
