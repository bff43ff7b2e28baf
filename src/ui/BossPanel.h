#pragma once
// The boss dialog: an area boss met on the field, with its strength,
// attributes, possible drops and the start button (pressable once the map's
// stages are cleared).
#include <array>
#include <string>

#include "model/Localize.h"
#include "ui/DialogPanel.h"
#include "ui/UiState.h"

namespace qv {

class BossPanel : public DialogParent {
public:
    // The boss-table row shown last; the start button and the victory use it.
    static constexpr StateRef<&UiState::bossTableNumber> bossTableNumber{};

    Node* bossNameText = nullptr;
    Node* statusText = nullptr;
    Node* buttonText = nullptr;
    Node* bossImage = nullptr;
    std::array<Node*, 6> zokuseiImageList{};
    std::array<Node*, 5> dropImageList{};
    std::array<Node*, 5> dropRareFrameList{};
    Node* startButton = nullptr;
    std::string kuran = "UI/frame_empty";
    std::string hatena = "UI/question";
    LocalizedText buttonOn{"戦闘開始", "BATTLE", "战斗开始", "전투 시작"};
    LocalizedText buttonOff{"戦闘不可", "Still impossible", "不战", "전투 불가"};

    // Fills the dialog for boss-table row bossTableNum and pops it open.
    // Writes only bossTableNumber; a row that does not exist is logged and
    // leaves the dialog closed.
    void BossPanelInit(int bossTableNum);
    // Sound 0, the area-boss music, the fight, the footer banner, close.
    void PressStartButton();
};

// Binds the dialog to its built layout "Layout/UI/BossPanel".
BossPanel& BindBossPanel(Node& n);

}  // namespace qv
