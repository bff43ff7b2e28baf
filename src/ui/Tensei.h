#pragma once
// Reincarnation: the dialog that pays the stones of this run and restarts it
// from map 0 with the reincarnation count raised, and the reset rule of the
// saved record.
#include "model/SaveData.h"
#include "platform/Routine.h"
#include "ui/DialogPanel.h"

namespace qv {

// The reset of the record (saves it): stones of the run paid, count + 1, gold
// 100 x 101^floor(A25), map pick-ups open again, hero level 1 on map 0,
// friends and skills back to level 0 (enhancements stay), every map's stage 0
// except the endless map (count x 5, at most 90000), boss wins cleared.
// abilityTotal25 is ability total 25 as it stands before the reset. The
// battle root's CommonCanvas.TenseiDataReset is this rule.
void TenseiDataReset(SaveData& save, float abilityTotal25);
// The same on the shared record with the current ability totals.
void TenseiDataReset();

class TenseiPanel : public DialogParent {
public:
    Node* tenseiButton = nullptr;
    Node* goldAmountText = nullptr;
    Node* stoneAmountText = nullptr;
    Node* tenseiEffect = nullptr;

    // Button enabled, gold "x 0", stones "x " + preStageStone, pop open.
    void Init() override;
    // The reincarnation sequence; map 0 loads 1 s later, the effect hides at 2.5 s.
    void PressTenseiButton();
    void SetLoad();
    void SetClose();

private:
    Routine Sequence();
};

// Binds the dialog to its built layout "Layout/UI/TenseiPanel" (the effect
// it shows is bound apart: it lies outside the dialog host).
TenseiPanel& BindTenseiPanel(Node& n);

}  // namespace qv
