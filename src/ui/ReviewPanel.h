#pragma once
// The store-review request: shown at most once per record (it marks the
// record when it opens, whatever the player answers), and only to players of
// the Japanese display language (field/ReviewCheck decides when).
#include <string>

#include "platform/Node.h"

namespace qv {

class Engine;

// The game's store page: the share posts it and the review request opens it.
// A build setting.
inline constexpr const char* kStorePageUrl = "https://quorvane.example/store";

class ReviewPanel : public Component {
public:
    Node* childPanel = nullptr;
    std::string storeUrl = kStorePageUrl;

    // Sound 0, reviewBoolInt = 1 and a save, then the panel pops in at the
    // interface's position.
    void Init();
    // Opens storeUrl in the system browser; the request stays open.
    void ReviewButton();
    void SelfDestroy();
};

// Creates "Effect/ReviewPanel" under the interface and initialises it;
// nullptr (logged when the template is missing) before the battle root exists.
ReviewPanel* CreateReviewPanel(Engine& engine);

}  // namespace qv
