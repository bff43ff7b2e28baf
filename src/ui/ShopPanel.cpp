/*
 * Fills the layout's cells with drawn offers and sells them in two steps. A pressed cell hands its
 * offer to PressContent, which keeps the offer and the cell in nowContent and nowObject;
 * KakuninYes then tests both again before it touches the record. CloseKakunin ends a confirmation
 * by clearing nowObject, and Koshin brings the stones shown and the buttons of the shown cells in
 * line with the record. BindShopPanel has to run before SetShopContent, since a draw fills only
 * the cells collected there.
 */
#include "ui/ShopPanel.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <type_traits>

#include "model/Ability.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/AvatarGetPrefab.h"
#include "ui/FooterPanel.h"
#include "ui/MenuRules.h"
#include "ui/SoubiGetPrefab.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
// The avatar's standing frame (facing down) of its walk sheet.
constexpr int kPortraitFrame = 1;

constexpr NodeField<ShopPanel> kFields[] = {
    {"WhiteStone/AmountText", &ShopPanel::whiteStoneText},
    {"Goods", &ShopPanel::goods},
    {"EmptyText", &ShopPanel::emptyText},
    {"KakuninPanel", &ShopPanel::kakuninPanel},
    {"KakuninPanel/Frame/Image", &ShopPanel::kakuninImage},
    {"KakuninPanel/AmountText", &ShopPanel::kakuninAmount},
};
constexpr ButtonField<ShopPanel> kButtons[] = {
    {"KakuninPanel/YesButton", &ShopPanel::KakuninYes},
    {"KakuninPanel/NoButton", &ShopPanel::KakuninNo},
};
constexpr NodeField<ShopCell> kCellFields[] = {
    {"Frame/Image", &ShopCell::image},
    {"AmountText", &ShopCell::amount},
};
constexpr NodeField<ShopSoubiContent> kSoubiCellFields[] = {
    {"Frame", &ShopSoubiContent::rareFrame},
};

// Picks frame kPortraitFrame of sheet n: avatar 7 gives "Hero/7#1".
std::string AvatarSprite(int n) { return fmt::format("Hero/{}#{}", n, kPortraitFrame); }

bool AvatarOwned(SaveData& sd, int n) { return At(sd.heroAvatarGetBoolIntList, n) != 0; }

// The cells under the list at path: one per child, in child order.
template <class Cell>
std::vector<Cell*> BindCells(ShopPanel& p, Node* list, const char* what) {
    std::vector<Cell*> cells;
    if (!list) return cells;
    for (const auto& child : list->children()) {
        // A child without a button is not counted as a cell, so it takes no offer and the next
        // child moves up to its index.
        if (!child->button) {
            Log::Warn("shop {} cell {} has no button; left out", what, child->Path());
            continue;
        }
        auto& c = child->AddComponent<Cell>();
        c.shopPanel = &p;
        // The cast to the base lets one field table serve both cell types; equipment cells bind
        // their frame on top of it.
        BindFields(*child, static_cast<ShopCell&>(c), kCellFields, "ShopPanel cell");
        if constexpr (std::is_same_v<Cell, ShopSoubiContent>) BindFields(*child, c, kSoubiCellFields, "ShopPanel cell");
        child->button->onPress = [&c] { c.PressButton(); };
        child->SetActive(false);
        cells.push_back(&c);
    }
    return cells;
}
}  // namespace

// ---- rules ----

std::vector<ShopContent> rules::ShopAvatarOffers(const std::vector<int>& notOwned, std::size_t cells) {
    std::vector<ShopContent> out;
    // The smaller count bounds the offers: with 3 avatars left and 6 cells, n is 3. Avatar 5, for
    // example, is offered at 25.
    const std::size_t n = std::min(notOwned.size(), cells);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back({kShopAvatar, notOwned[i], ShopAvatarPrice(notOwned[i])});
    return out;
}

std::vector<ShopContent> rules::ShopSoubiOffers(int rows, std::size_t cells, Random& rnd) {
    std::vector<ShopContent> out;
    if (rows <= 0) return out;
    out.reserve(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        // Range leaves out its upper bound, so b is at most rows - 1 and the price at least 3:
        // with 40 rows, row 0 costs 120 and row 39 costs 3.
        const int b = rnd.Range(0, rows);
        out.push_back({kShopSoubi, b, ShopSoubiPrice(b, rows)});
    }
    return out;
}

// ---- a cell ----

void ShopCell::Init(const ShopContent& s) {
    shopContent = s;
    ShowPicture();
    SetText(amount, std::to_string(s.amount));
    node().SetActive(true);
    // Comes after the cell is shown, as the avatar override may hide it again; the other way
    // round, an owned avatar would be left on offer.
    AmountCheck();
}

void ShopCell::AmountCheck() { SetButtonEnabled(&node(), rules::CanBuy(shopContent, Record().whiteBall)); }

void ShopCell::PressButton() {
    if (shopPanel) shopPanel->PressContent(shopContent, this);
}

void ShopAvatarContent::AmountCheck() {
    // Koshin checks shown cells only, so a cell hidden here is not looked at again until Init
    // shows it with a new offer.
    if (AvatarOwned(Record(), shopContent.contentNum)) {
        node().SetActive(false);
        return;
    }
    ShopCell::AmountCheck();
}

void ShopAvatarContent::ShowPicture() { SetSprite(image, AvatarSprite(shopContent.contentNum)); }

void ShopSoubiContent::ShowPicture() {
    SetSprite(image, SoubiSprite(shopContent.contentNum));
    // A number not in the table leaves the frame as it was.
    if (const SoubiMaster* s = Tables().soubi.Find(shopContent.contentNum)) SetSprite(rareFrame, RareFrameSprite(s->RareRate));
}

// ---- the dialog ----

void ShopPanel::SetShopContent() {
    CloseKakunin();
    // A draw may hold fewer offers than there are cells; hiding them first keeps an earlier offer
    // from staying in an unfilled cell.
    for (ShopAvatarContent* c : avatarList) c->node().SetActive(false);
    for (ShopSoubiContent* c : soubiList) c->node().SetActive(false);
    const auto avatars = rules::ShopAvatarOffers(rules::GetAllNewAvatarNumberList(Record()), avatarList.size());
    for (std::size_t i = 0; i < avatars.size(); ++i) avatarList[i]->Init(avatars[i]);
    const int rows = static_cast<int>(Tables().soubi.Size());
    if (rows == 0) Log::Warn("the equipment table is empty; the shop offers no equipment");
    const auto soubi = rules::ShopSoubiOffers(rows, soubiList.size(), engine().random());
    for (std::size_t i = 0; i < soubi.size(); ++i) soubiList[i]->Init(soubi[i]);
    stocked_ = true;
    Koshin();
}

void ShopPanel::Init() {
    CloseKakunin();
    Koshin();
    DialogParent::Init();
}

void ShopPanel::Koshin() {
    whiteStoneAmount = Record().whiteBall;
    SetText(whiteStoneText, std::to_string(whiteStoneAmount));
    Show(goods, stocked_);
    Show(emptyText, !stocked_);
    for (ShopAvatarContent* c : avatarList)
        if (Shown(&c->node())) c->AmountCheck();
    for (ShopSoubiContent* c : soubiList)
        if (Shown(&c->node())) c->AmountCheck();
}

void ShopPanel::PressContent(const ShopContent& s, ShopCell* g) {
    // The button's state dates from the last AmountCheck, so the stones are compared again here.
    if (!g || !rules::CanBuy(s, Record().whiteBall)) {
        Log::Warn("shop offer {}/{} for {} pressed with {} white stones; refused", s.syurui, s.contentNum, s.amount,
                  Record().whiteBall);
        return;
    }
    // A copy, not a reference to the cell's offer: KakuninYes compares the two to notice a cell
    // refilled in between.
    nowContent = s;
    nowObject = g;
    PlaySE(0);
    SetSprite(kakuninImage, s.syurui == kShopAvatar ? AvatarSprite(s.contentNum) : SoubiSprite(s.contentNum));
    SetText(kakuninAmount, std::to_string(s.amount));
    Show(kakuninPanel, true);
}

void ShopPanel::KakuninNo() {
    PlaySE(1);
    CloseKakunin();
}

void ShopPanel::CloseKakunin() {
    Show(kakuninPanel, false);
    // This is what makes a second Yes fail; nowContent keeps its old value and means nothing
    // without a cell.
    nowObject = nullptr;
}

void ShopPanel::KakuninYes() {
    ShopCell* cell = nowObject;
    const ShopContent s = nowContent;
    // A second press, or a cell whose offer changed or went since the press,
    // must not buy (or pay) again.
    if (!cell || !Shown(&cell->node()) || !(cell->content() == s)) {
        Log::Warn("shop purchase confirmed with no offer being confirmed; ignored");
        CloseKakunin();
        return;
    }
    SaveData& sd = Record();
    // The range test comes before AvatarOwned indexes the list. An offer of neither kind comes out
    // as not known.
    const bool known = s.syurui == kShopAvatar ? s.contentNum >= 0 && s.contentNum < SaveBounds::kAvatarCount &&
                                                     !AvatarOwned(sd, s.contentNum)
                                               : s.syurui == kShopSoubi && Tables().soubi.Find(s.contentNum);
    if (!known || !rules::CanBuy(s, sd.whiteBall)) {
        Log::Warn("shop offer {}/{} for {} can no longer be bought ({} white stones); nothing paid", s.syurui,
                  s.contentNum, s.amount, sd.whiteBall);
        CloseKakunin();
        Koshin();
        return;
    }
    PlaySE(0);
    CloseKakunin();
    cell->node().SetActive(false);
    // CanBuy passed above, so this does not go below zero: 30 stones and an offer of 25 leave 5.
    sd.whiteBall -= s.amount;
    if (s.syurui == kShopSoubi) {
        // The popup shows its new mark while the level is 0, so it has to come before the raise.
        ShowSoubiGet(engine(), s.contentNum);
        SoubiData& d = Item(sd.soubiDataList, s.contentNum);
        d.level = SaturatingAdd(d.level, 1);
        // A worn item's bonus grows with its level.
        Ability::SetTotalAbility(Tables());
    } else {
        ShowAvatarGet(engine(), s.contentNum);
        // The flag and the count move together; the ownership test above keeps one avatar from
        // being counted twice.
        At(sd.heroAvatarGetBoolIntList, s.contentNum) = 1;
        sd.getAvatarAmount = SaturatingAdd(sd.getAvatarAmount, 1);
    }
    // Saved once, after payment and goods are both in the record.
    sd.Save();
    Koshin();
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
}

void ShopPanel::OnDestroy() {
    links.Clear();
    nowObject = nullptr;
}

ShopPanel& BindShopPanel(Node& n) {
    auto& p = n.AddComponent<ShopPanel>();
    LayoutBinding b(n, "ShopPanel");
    b.Fields(p, kFields);
    b.Buttons(p, kButtons);
    p.avatarList = BindCells<ShopAvatarContent>(p, b.Need("Goods/AvatarList"), "avatar");
    p.soubiList = BindCells<ShopSoubiContent>(p, b.Need("Goods/SoubiList"), "equipment");
    Show(p.kakuninPanel, false);
    Show(p.goods, false);
    Show(p.emptyText, true);
    return p;
}

}  // namespace qv
