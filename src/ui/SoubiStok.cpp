/*
 * Keeps a first-in, first-out queue of equipment numbers in the record's soubiStokList.
 * GetSoubiStok appends at the back, PressGetButton takes from the front, and both save and then
 * call Init, which sets button and badge from what is left. BindSoubiStok comes first: it binds
 * the nodes that Init writes to.
 */
#include "ui/SoubiStok.h"

#include <string>

#include "model/Masters.h"
#include "platform/Log.h"
#include "ui/FooterPanel.h"
#include "ui/SoubiGetPrefab.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
void Refresh() {
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}

// The empty path binds the stock node itself as the button. The badge is optional because
// BindSoubiStok builds one when it is absent.
constexpr NodeField<SoubiStok> kFields[] = {
    {"", &SoubiStok::button},
    {"AmountText", &SoubiStok::stokAmountText, kOptional},
};
constexpr ButtonField<SoubiStok> kButtons[] = {
    {"", &SoubiStok::PressGetButton},
};
}  // namespace

void SoubiStok::Init() {
    const auto& stock = Record().soubiStokList;
    if (!stock.empty()) {
        SetText(stokAmountText, std::to_string(stock.size()));
        SetPressable(button, true);
        Show(button, true);
    } else {
        SetPressable(button, false);
        Show(button, false);
    }
}

void SoubiStok::GetSoubiStok(int soubiNum) {
    SetPressable(button, false);
    SaveData& sd = Record();
    sd.soubiStokList.push_back(soubiNum);
    sd.Save();
    Init();
}

void SoubiStok::PressGetButton() {
    SaveData& sd = Record();
    if (sd.soubiStokList.empty()) return;
    const int n = sd.soubiStokList.front();
    if (Tables().soubi.Find(n)) {
        // With a stock of 4, 9, 4 the popup shows 4, and 9, 4 remain with the badge at 2. The
        // popup comes before the raise, since it reads the old level for its new mark.
        ShowSoubiGet(engine(), n);
        Item(sd.soubiDataList, n).level = SaturatingAdd(Item(sd.soubiDataList, n).level, 1);
    } else {
        Log::Warn("the stock held {}, which is no equipment; dropped", n);
    }
    // Dropped even when the number is unknown; left in front, it would block the items behind it.
    sd.soubiStokList.erase(sd.soubiStokList.begin());
    sd.Save();
    Init();
    Refresh();
}

void SoubiStok::OnDestroy() {
    links.Clear();
    // Cleared only while it still points here, so that a stock bound later is not unset.
    if (s_soubiStok == this) s_soubiStok = nullptr;
}

SoubiStok& BindSoubiStok(Node& stokNode) {
    auto& stok = stokNode.AddComponent<SoubiStok>();
    SoubiStok::s_soubiStok = &stok;
    BindFields(stokNode, stok, kFields, kButtons, "SoubiStok");
    if (!stok.stokAmountText) {
        // A count badge over the button's corner.
        Node& amount = stokNode.AddChild("AmountText");
        amount.pos = {stokNode.size.x - 34, -12};
        amount.size = {40, 40};
        amount.image = ImageWidget{};
        amount.image->color = {220, 40, 50, 255};
        amount.text = TextWidget{};
        amount.text->fontSize = 24;
        amount.text->bold = true;
        amount.text->color = {255, 255, 255, 255};
        stok.stokAmountText = &amount;
    }
    return stok;
}

}  // namespace qv
