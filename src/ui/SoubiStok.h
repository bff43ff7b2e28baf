#pragma once
// The header's stock of dropped equipment: a button with a count badge that
// hands the oldest item over with the obtained popup.
#include "platform/Node.h"
#include "platform/Signal.h"
#include "ui/UiState.h"

namespace qv {

// The header's stock of dropped equipment waiting to be taken.
class SoubiStok : public Component {
public:
    static constexpr StateRef<&UiState::soubiStok> s_soubiStok{};
    Node* stokAmountText = nullptr;
    Node* button = nullptr;

    void Init();
    void GetSoubiStok(int soubiNum);
    void PressGetButton();
    // Its subscriptions to the events of other layers, cut when it goes.
    Connections links;
    void OnDestroy() override;
};

// Makes the header's stock button stokNode the live stock (a count badge is
// added over its corner when the layout has none).
SoubiStok& BindSoubiStok(Node& stokNode);

}  // namespace qv
