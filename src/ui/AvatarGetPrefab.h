#pragma once
// The popup of an obtained avatar (a field pickup, the shop), built from its
// layout when shown and gone when pressed away. The caller marks the avatar
// owned and counts it itself.
#include "platform/Node.h"

namespace qv {

class AvatarGetPrefab : public Component {
public:
    Node* childPanel = nullptr;
    Node* heroImage = nullptr;
    Node* panelBgButton = nullptr;

    // Long sound 0, the avatar's picture, the pop-in over 0.4 s; the
    // background takes its close press after 0.3 s.
    void Init(int avatarNum);
    void SelfDestroy();
};

// Creates the popup from "Effect/AvatarGetPrefab" under the interface and
// shows avatar n; nullptr (logged) when the template or the interface is missing.
AvatarGetPrefab* ShowAvatarGet(Engine& engine, int n);

}  // namespace qv
