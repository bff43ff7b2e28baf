/*
 * Draws a treasure the player does not own yet and shows it. Init does the whole draw: it picks,
 * saves, fills the texts, recomputes the abilities and has ShowHihouObject refresh the footer
 * before the dialog opens.
 */
#include "ui/HihouGetPanel.h"

#include "model/Ability.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/FooterPanel.h"
#include "ui/MenuRules.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr NodeField<HihouGetPanel> kFields[] = {
    {"HihouObject", &HihouGetPanel::hihouObject},
    {"HihouObject/HihouImage", &HihouGetPanel::hihouImage},
    {"HihouObject/HihouNameText", &HihouGetPanel::hihouNameText},
    {"HihouObject/HihouBonusText", &HihouGetPanel::hihouBonusText},
    {"HihouObject/AbilityText", &HihouGetPanel::abilityText},
};
}  // namespace

void HihouGetPanel::Init() {
    // Hidden first, so that an earlier result does not stay visible when nothing is left to draw.
    Show(hihouObject, false);
    miGetHihouNumList = rules::NotOwnedHihou(Tables().hihou, Record().hihouDataList);
    if (miGetHihouNumList.empty()) {
        Log::Warn("treasure draw with every treasure owned; nothing drawn");
        return;
    }
    const int t = rules::DrawHihou(miGetHihouNumList, engine().random());
    SaveData& sd = Record();
    // Saved before anything is shown, so the treasure is kept even if the game ends while the
    // dialog is open.
    Item(sd.hihouDataList, t).level += 1;
    sd.Save();
    const HihouMaster* h = Tables().hihou.Find(t);
    SetSprite(hihouImage, HihouSprite(t));
    if (h) {
        SetText(hihouNameText, L(h->NameList));
        // The bonus is stored as a fraction: 0.05 reads as 5%.
        SetText(hihouBonusText, L(s1) + General(h->HihouBonus * 100.0f) + "%");
        SetText(abilityText, AbilityLine(h->AbilityNumber, h->Amount + h->AmountRate, false));
    }
    // Must follow the level change and precede ShowHihouObject, whose Koushin redraws the menus
    // with the new totals.
    Ability::SetTotalAbility(Tables());
    ShowHihouObject();
    DialogParent::Init();
}

void HihouGetPanel::ShowHihouObject() {
    Show(hihouObject, true);
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}

HihouGetPanel& BindHihouGetPanel(Node& n) {
    auto& p = n.AddComponent<HihouGetPanel>();
    BindFields(n, p, kFields, "HihouGetPanel");
    return p;
}

}  // namespace qv
