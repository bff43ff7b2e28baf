#pragma once
// The popup of obtained equipment (from a boss, the stock or the item menu's
// draw), built from its layout when shown and gone when pressed away.
#include "platform/Node.h"

namespace qv {

// The equipment-obtained popup every source of equipment shows before it
// raises the item's level.
class SoubiGetPrefab : public Component {
public:
    Node* childPanel = nullptr;
    Node* rareFrame = nullptr;
    Node* soubiImage = nullptr;
    Node* newImage = nullptr;
    Node* soubiNameText = nullptr;
    Node* panelBgButton = nullptr;

    void Init(int getNum);
    void SelfDestroy();
};

// Creates the popup from "Effect/SoubiGetPrefab" under the interface and
// shows equipment n (the caller then raises its level).
SoubiGetPrefab* ShowSoubiGet(Engine& engine, int n);

}  // namespace qv
