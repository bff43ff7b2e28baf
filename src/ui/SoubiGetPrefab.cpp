/*
 * Builds the popup from its layout, fills it for one equipment number and removes it when its
 * background is pressed. ShowSoubiGet creates and binds the node, then calls Init, which reads the
 * item's level from the record. Callers therefore raise the level after the call, not before.
 */
#include "ui/SoubiGetPrefab.h"

#include "battle/Popups.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr NodeField<SoubiGetPrefab> kFields[] = {
    {"Background", &SoubiGetPrefab::panelBgButton},
    {"Child", &SoubiGetPrefab::childPanel},
    {"Child/Frame", &SoubiGetPrefab::rareFrame},
    {"Child/Frame/Image", &SoubiGetPrefab::soubiImage},
    {"Child/New", &SoubiGetPrefab::newImage},
    {"Child/NameText", &SoubiGetPrefab::soubiNameText},
};
constexpr ButtonField<SoubiGetPrefab> kButtons[] = {
    {"Background", &SoubiGetPrefab::SelfDestroy},
};
}  // namespace

void SoubiGetPrefab::Init(int getNum) {
    PlayLongSE(0);
    if (childPanel) {
        childPanel->scale = {0, 0};
        engine().tweens().ScaleTo(*childPanel, {1, 1}, 0.4f, 0);
    }
    PlacePopup(node());
    // An unknown number leaves the layout's name and frame; the picture is still set from the
    // number.
    if (const SoubiMaster* s = Tables().soubi.Find(getNum)) {
        SetText(soubiNameText, L(s->NameList));
        SetSprite(rareFrame, RareFrameSprite(s->RareRate));
    }
    SetSprite(soubiImage, SoubiSprite(getNum));
    // Level 0 means not obtained before; raised first, a first copy would read 1 and lose the
    // mark.
    Show(newImage, Item(Record().soubiDataList, getNum).level == 0);
    node().SetActive(true);
    // The background closes the popup, so a press in the first 0.3 s does not dismiss it.
    engine().routines().Start(this, PressableAfter(panelBgButton, 0.3));
}

void SoubiGetPrefab::SelfDestroy() { node().Destroy(); }

SoubiGetPrefab* ShowSoubiGet(Engine& engine, int n) {
    Node* parent = PopupParent();
    if (!parent) return nullptr;
    Node* p = InstantiateLocalized(engine, "Effect/SoubiGetPrefab", *parent);
    if (!p) {
        Log::Warn("Effect/SoubiGetPrefab is missing");
        return nullptr;
    }
    auto& g = p->AddComponent<SoubiGetPrefab>();
    BindFields(*p, g, kFields, kButtons, "SoubiGetPrefab");
    g.Init(n);
    return &g;
}

}  // namespace qv
