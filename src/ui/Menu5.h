#pragma once
// Menu 5, the items: gold, a reset of every skill's cool-down and an
// equipment draw, each bought with crystals.
#include <array>

#include "model/DamageSet.h"
#include "ui/FooterMenu.h"
#include "ui/UiKit.h"

namespace qv {

class FooterMenu5 : public FooterMenuParent {
public:
    // Crystal prices of gold, skill refresh and the equipment draw.
    // Taps give about one crystal a minute and a watched video five: gold
    // worth some twenty hero levels costs a quarter hour of that, a cool-down
    // reset a little less, a draw from map 9's drop pool twice as much.
    static constexpr std::array<int, 3> kUseAmounts{20, 15, 40};

    Node* contentParent = nullptr;
    std::array<Node*, 3> useButtonList{};
    std::array<int, 3> useAmountList = kUseAmounts;
    std::array<Node*, 3> useAmountTextList{};
    Node* goldAmountText = nullptr;
    DamageSet goldSet;

    void Init(int num) override;
    void CheckContent();
    void PressGoldButton();
    void PressSkillButton();
    void GatyaButton();

private:
    ui::ShownNumber gold_;
    std::array<ui::ShownInt, 3> prices_{};
};

// Binds menu 5 to its node of the footer layout.
FooterMenu5& BindMenu5(Node& m);

}  // namespace qv
