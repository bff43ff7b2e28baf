#pragma once
// The treasure draw's dialog: what the draw of menu 4 brought.
#include <vector>

#include "model/Localize.h"
#include "ui/DialogPanel.h"

namespace qv {

class HihouGetPanel : public DialogParent {
public:
    Node* hihouObject = nullptr;
    Node* hihouImage = nullptr;
    Node* hihouNameText = nullptr;
    Node* hihouBonusText = nullptr;
    Node* abilityText = nullptr;
    std::vector<int> miGetHihouNumList;
    LocalizedText s1{"秘宝ボーナス +", "Benefit of Treasures +", "珍宝效益 +", "비보의 혜택 +"};

    // Draws one treasure not yet owned, raises it to level 1, saves, shows it.
    // With every treasure owned nothing is drawn (logged).
    void Init() override;
    void ShowHihouObject();
};

// Binds the dialog to its built layout "Layout/UI/HihouGetPanel".
HihouGetPanel& BindHihouGetPanel(Node& n);

}  // namespace qv
