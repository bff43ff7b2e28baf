/*
 * Puts up a popup asking for a store review and opens the store page on request. CreateReviewPanel
 * makes the node, binds its child and buttons and only then calls Init, which marks the record and
 * starts the opening animation. The popup stays until its close button destroys the node.
 */
#include "ui/ReviewPanel.h"

#include "battle/Popups.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr NodeField<ReviewPanel> kFields[] = {
    {"Child", &ReviewPanel::childPanel},
};
constexpr ButtonField<ReviewPanel> kButtons[] = {
    {"Child/ReviewButton", &ReviewPanel::ReviewButton},
    {"Child/CloseButton", &ReviewPanel::SelfDestroy},
};
}  // namespace

void ReviewPanel::Init() {
    PlaySE(0);
    // Marked before anything else: an app closed with the request open does
    // not ask again.
    SaveData& sd = Record();
    sd.reviewBoolInt = 1;
    sd.Save();
    if (childPanel) {
        childPanel->scale = {0, 0};
        engine().tweens().ScaleTo(*childPanel, {1, 1}, 0.4f, 0.2f);
    }
    PlacePopup(node());
    node().SetActive(true);
}

void ReviewPanel::ReviewButton() {
    if (storeUrl.empty()) {
        Log::Warn("no store page address is set; the review request opens nothing");
        return;
    }
    engine().device().OpenUrl(storeUrl);
}

// The component goes with its node, so the pointer CreateReviewPanel returned must not be used
// afterwards.
void ReviewPanel::SelfDestroy() { node().Destroy(); }

ReviewPanel* CreateReviewPanel(Engine& engine) {
    Node* parent = PopupParent();
    // Both early returns come before Init, so a request that could not be shown leaves the record
    // unmarked.
    if (!parent) return nullptr;
    Node* n = InstantiateLocalized(engine, "Effect/ReviewPanel", *parent);
    if (!n) {
        Log::Warn("Effect/ReviewPanel is missing; the review request is not shown");
        return nullptr;
    }
    auto& p = n->AddComponent<ReviewPanel>();
    LayoutBinding b(*n, "ReviewPanel");
    b.Fields(p, kFields);
    b.Buttons(p, kButtons);
    b.Report();
    p.Init();
    return &p;
}

}  // namespace qv
