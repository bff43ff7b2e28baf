#pragma once
// The shop dialog: avatars and equipment for white stones (SaveData.whiteBall).
// Its goods are drawn each time the PvP field starts and kept by the dialog
// for the running game (they are not saved: a new game shows no goods until
// the field has started once); opening and closing the shop leaves them. A
// bought cell stays hidden until the next draw.
#include <cstddef>
#include <vector>

#include "platform/Random.h"
#include "platform/Signal.h"
#include "ui/DialogPanel.h"

namespace qv {

inline constexpr int kShopAvatar = 0;
inline constexpr int kShopSoubi = 1;

// One offer.
struct ShopContent {
    int syurui = kShopAvatar;  // kShopAvatar or kShopSoubi
    int contentNum = 0;        // the avatar number or the equipment row
    int amount = 0;            // the price in white stones
    bool operator==(const ShopContent&) const = default;
};

namespace rules {
// Avatar n costs n x n white stones.
constexpr int ShopAvatarPrice(int n) { return n * n; }
// Equipment row b of a table of `rows` rows costs 3 x (rows - b): the first
// rows are the dearest.
constexpr int ShopSoubiPrice(int b, int rows) { return 3 * (rows - b); }
// Whether whiteBall pays for s (the exact price does).
constexpr bool CanBuy(const ShopContent& s, int whiteBall) { return whiteBall >= s.amount; }
// The avatar offers: the first `cells` entries of notOwned (the avatars not
// owned, ascending) at their prices, fewer when fewer are left.
std::vector<ShopContent> ShopAvatarOffers(const std::vector<int>& notOwned, std::size_t cells);
// One equipment offer per cell, each row drawn on its own (one int draw a
// cell, uniform over 0 .. rows - 1; two cells may offer the same row). No
// offer and no draw for a table without rows.
std::vector<ShopContent> ShopSoubiOffers(int rows, std::size_t cells, Random& rnd);
}  // namespace rules

class ShopPanel;

// One offer cell; its node is the button that buys. Shown only by Init.
class ShopCell : public Component {
public:
    ShopPanel* shopPanel = nullptr;
    Node* image = nullptr;
    Node* amount = nullptr;  // the price as a whole number

    // Takes the offer, shows its picture and price, shows the cell and
    // checks its price.
    void Init(const ShopContent& s);
    // Pressable only while the white stones pay for the offer; changes
    // nothing else (an avatar cell also hides once that avatar is owned).
    virtual void AmountCheck();
    // Hands the offer and this cell to the shop's confirmation.
    void PressButton();

    const ShopContent& content() const { return shopContent; }

protected:
    virtual void ShowPicture() = 0;
    ShopContent shopContent;
};

class ShopAvatarContent : public ShopCell {
public:
    // An avatar owned since the draw (a field pickup) is no longer offered:
    // it would be counted twice.
    void AmountCheck() override;

protected:
    void ShowPicture() override;
};

class ShopSoubiContent : public ShopCell {
public:
    Node* rareFrame = nullptr;

protected:
    void ShowPicture() override;
};

class ShopPanel : public DialogParent {
public:
    Node* kakuninPanel = nullptr;   // the confirmation, over the goods
    Node* kakuninImage = nullptr;   // the confirmed offer's picture
    Node* kakuninAmount = nullptr;  // and its price
    Node* whiteStoneText = nullptr;
    Node* goods = nullptr;      // both lists; hidden until the first draw
    Node* emptyText = nullptr;  // the line shown instead before it
    int whiteStoneAmount = 0;
    std::vector<ShopAvatarContent*> avatarList;  // the layout's avatar cells in child order
    std::vector<ShopSoubiContent*> soubiList;    // the layout's equipment cells in child order
    ShopContent nowContent;
    ShopCell* nowObject = nullptr;  // the cell being confirmed, or nullptr

    // A new draw: every cell hidden, the avatars not owned (cheapest first)
    // into the avatar cells, a random row into each equipment cell. Drops a
    // confirmation left open. Changes nothing in the record.
    void SetShopContent();
    // Confirmation hidden, Koshin, pops open.
    void Init() override;
    // The white stones shown and each shown cell's price checked.
    void Koshin();
    // Sound 0 and the confirmation for s of cell g; an offer the stones do not
    // pay for is refused (logged).
    void PressContent(const ShopContent& s, ShopCell* g);
    // Buys the confirmed offer: sound 0, confirmation and cell hidden, the
    // price paid, the obtained popup, the avatar owned and counted or the
    // equipment's level raised, saved, Koshin and the footer refreshed. Does
    // nothing (logged) without a confirmation open or when the offer can no
    // longer be bought.
    void KakuninYes();
    // Sound 1, the confirmation hidden; nothing bought.
    void KakuninNo();
    // Whether a draw has been made in this game.
    bool Stocked() const { return stocked_; }

    // Its subscription to the PvP field's start, cut when it goes.
    Connections links;
    void OnDestroy() override;

private:
    void CloseKakunin();
    bool stocked_ = false;
};

// Binds the dialog to its built layout "Layout/UI/ShopPanel": the children of
// "Goods/AvatarList" and "Goods/SoubiList" become its cells.
ShopPanel& BindShopPanel(Node& n);

}  // namespace qv
