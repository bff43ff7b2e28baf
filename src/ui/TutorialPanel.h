#pragma once
// The tutorial popup: one page per tutorial number (0-5 the footer menus on
// their first opening, 6 the first start, 7 the first PvP), shown once per
// record. Its background closes it only after 1 s.
#include <vector>

#include "platform/Node.h"

namespace qv {

class TutorialPanel : public Component {
public:
    Node* childPanel = nullptr;
    Node* panelBgButton = nullptr;
    std::vector<Node*> tutorialList;  // page n for tutorial n

    // Shows page tutorialNum, marks it shown and saves.
    void Init(int tutorialNum);
    void SelfDestroy();
};

// Creates "Effect/TutorialPrefab" under the interface and shows page n.
TutorialPanel* CreateTutorial(Engine& engine, int n);

}  // namespace qv
