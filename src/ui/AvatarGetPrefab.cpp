/*
 * Builds the popup for an obtained avatar and closes it on a background press. ShowAvatarGet
 * creates the layout under the popup parent, binds its nodes and the button, then calls Init,
 * which reads those nodes and so has to come last. The returned pointer should not be kept past
 * the press, as SelfDestroy destroys the node.
 */
#include "ui/AvatarGetPrefab.h"

#include <string>

#include "battle/Popups.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr NodeField<AvatarGetPrefab> kFields[] = {
    {"Background", &AvatarGetPrefab::panelBgButton},
    {"Child", &AvatarGetPrefab::childPanel},
    {"Child/Frame/Image", &AvatarGetPrefab::heroImage},
};
constexpr ButtonField<AvatarGetPrefab> kButtons[] = {
    {"Background", &AvatarGetPrefab::SelfDestroy},
};
// The avatar's standing frame (facing down) of its walk sheet.
constexpr int kPortraitFrame = 1;
}  // namespace

void AvatarGetPrefab::Init(int avatarNum) {
    PlayLongSE(0);
    if (childPanel) {
        // Starts from zero size so the tween has something to grow from.
        childPanel->scale = {0, 0};
        engine().tweens().ScaleTo(*childPanel, {1, 1}, 0.4f, 0);
    }
    // Avatar 7 gives "Hero/7#1", frame 1 of its sheet.
    SetSprite(heroImage, "Hero/" + std::to_string(avatarNum) + "#" + std::to_string(kPortraitFrame));
    PlacePopup(node());
    node().SetActive(true);
    // The 0.3 s wait is shorter than the 0.4 s pop-in, so the popup can be closed while still
    // growing.
    engine().routines().Start(this, PressableAfter(panelBgButton, 0.3));
}

void AvatarGetPrefab::SelfDestroy() { node().Destroy(); }

AvatarGetPrefab* ShowAvatarGet(Engine& engine, int n) {
    Node* parent = PopupParent();
    if (!parent) return nullptr;
    Node* p = InstantiateLocalized(engine, "Effect/AvatarGetPrefab", *parent);
    if (!p) {
        Log::Warn("Effect/AvatarGetPrefab is missing");
        return nullptr;
    }
    auto& g = p->AddComponent<AvatarGetPrefab>();
    BindFields(*p, g, kFields, kButtons, "AvatarGetPrefab");
    g.Init(n);
    return &g;
}

}  // namespace qv
