// The shop: prices and the draw, goods drawn at each start of the PvP field
// and kept for the running game, the confirmation and what a purchase pays
// and grants, and the shopkeeper that opens it.
#include <set>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "field/GameMaster.h"
#include "field/MapActors.h"
#include "field/TaisenField.h"
#include "model/Masters.h"
#include "ui/AvatarGetPrefab.h"
#include "ui/ShopPanel.h"
#include "ui/SoubiGetPrefab.h"
#include "ui/UiKit.h"

namespace qv::test {
namespace {

const std::string kShop = kDialogs + "/ShopPanel";
const std::string kKakunin = kShop + "/KakuninPanel";
std::string AvatarCell(int i) { return kShop + "/Goods/AvatarList/Avatar" + std::to_string(i); }
std::string SoubiCell(int i) { return kShop + "/Goods/SoubiList/Soubi" + std::to_string(i); }

TEST(ShopRules, PricesAndOffers) {
    struct Case {
        ShopContent offer;
        int price;
    };
    // An avatar costs the square of its number, so 4 costs 16 and 29 costs 841. Equipment costs
    // three stones for each row from its own to the end of the table: of 40 rows, row 0 costs 3 *
    // 40 = 120 and row 39 costs 3.
    const Case cases[] = {
        {{kShopAvatar, 1, rules::ShopAvatarPrice(1)}, 1},
        {{kShopAvatar, 4, rules::ShopAvatarPrice(4)}, 16},
        {{kShopAvatar, 29, rules::ShopAvatarPrice(29)}, 841},
        {{kShopSoubi, 0, rules::ShopSoubiPrice(0, 40)}, 120},
        {{kShopSoubi, 39, rules::ShopSoubiPrice(39, 40)}, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.offer.amount, c.price) << c.offer.contentNum;
        EXPECT_TRUE(rules::CanBuy(c.offer, c.price)) << "the exact price pays";
        EXPECT_FALSE(rules::CanBuy(c.offer, c.price - 1));
    }

    // Four unowned avatars are fewer than the six places, so all of them are offered, in order;
    // eight are cut down to six.
    const auto four = rules::ShopAvatarOffers({1, 2, 3, 4}, 6);
    ASSERT_EQ(four.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(four[i], (ShopContent{kShopAvatar, i + 1, (i + 1) * (i + 1)}));
    EXPECT_EQ(rules::ShopAvatarOffers({5, 6, 7, 8, 9, 10, 11, 12}, 6).size(), 6u);
    EXPECT_TRUE(rules::ShopAvatarOffers({}, 6).empty()) << "every avatar owned: none offered";

    // Every row can be drawn, the last one too, and none outside the table.
    Random rnd(7);
    // 200 rounds of six ask for 1200 draws from 40 rows, enough that a row still missing means it
    // cannot be drawn. The fixed seed makes the result repeat.
    std::set<int> seen;
    for (int round = 0; round < 200; ++round)
        for (const ShopContent& s : rules::ShopSoubiOffers(40, 6, rnd)) {
            ASSERT_GE(s.contentNum, 0);
            ASSERT_LT(s.contentNum, 40);
            EXPECT_EQ(s.syurui, kShopSoubi);
            EXPECT_EQ(s.amount, 3 * (40 - s.contentNum));
            seen.insert(s.contentNum);
        }
    EXPECT_EQ(seen.size(), 40u);
    // An empty table must give no offers rather than a draw from an empty range.
    EXPECT_TRUE(rules::ShopSoubiOffers(0, 6, rnd).empty());
}

struct ShopGame : MenuGame {
    explicit ShopGame(const std::string& name) : MenuGame(name) { Enter(); }
    ShopPanel& shop() { return *dialogs().shopPanel; }
    // Only avatars 1 to 4 of 0-29 not owned.
    void OwnAllBut1To4() {
        // Avatar 0 and avatars 5 to 29 are marked owned, 1 + 25 = 26, which is the count stored
        // next; the two must agree because a purchase is later checked against both.
        for (int n = 0; n < 30; ++n) save().heroAvatarGetBoolIntList[static_cast<size_t>(n)] = n < 1 || n > 4;
        save().getAvatarAmount = 26;
    }
    void StartField() {
        // This is static and outlives a scene, so it is set before the load instead of being left
        // to whatever ran earlier.
        GameMaster::s_StartPointNumber = 0;
        engine().scenes().LoadScene(field::kTaisenScene);
        Frames(3);
        ASSERT_NE(TaisenMaster::s_taisenMaster.get(), nullptr);
    }
    void OpenShop() {
        dialogs().OpenShopPanel();
        Seconds(0.45);  // the pop-open: presses reach the dialog at full size
    }
    // Goes through the real buttons: the cell opens the confirmation, and only Yes there buys. A
    // failed ASSERT leaves this helper but not the test that called it.
    void Buy(const std::string& cell) {
        ASSERT_TRUE(Press(cell));
        ASSERT_TRUE(Active(kKakunin));
        ASSERT_TRUE(Press(kKakunin + "/YesButton"));
    }
    // Returns the first match in root order, or null if no root holds one. ForEachRoot visits the
    // remaining roots as well, so the check on found keeps a later match from replacing the first.
    template <class C> C* Find() {
        C* found = nullptr;
        engine().scenes().ForEachRoot([&](Node& root) {
            if (!found) found = root.GetComponentInChildren<C>();
        });
        return found;
    }
    int Rows() { return static_cast<int>(cc().soubiMasterTable.Size()); }
};

TEST(Shop, NoGoodsBeforeTheFirstFieldStartAndTheShopkeeperOpensIt) {
    ShopGame g("shop-empty");
    // Plenty of stones, so the cell that cannot be pressed below is explained by the missing goods
    // and not by the price.
    g.save().whiteBall = 1000;
    ShopNPC* keeper = g.Find<ShopNPC>();
    ASSERT_NE(keeper, nullptr) << "the first map has a shopkeeper";
    keeper->OnHero();
    g.Seconds(0.45);
    EXPECT_TRUE(g.Active(kShop));
    EXPECT_TRUE(g.Active(kShop + "/EmptyText"));
    EXPECT_EQ(g.Text(kShop + "/EmptyText"), "Visit the battle field to stock the shop.");
    EXPECT_FALSE(g.Active(kShop + "/Goods"));
    EXPECT_FALSE(g.Press(AvatarCell(0)));
    EXPECT_EQ(g.Text(kShop + "/WhiteStone/AmountText"), "1000");
}

TEST(Shop, FieldStartDrawsAndAPurchasePaysGrantsAndHidesTheCell) {
    ShopGame g("shop-avatar");
    g.OwnAllBut1To4();
    // Exactly the price of avatar 3, which sits in cell 2: cells count from 0 while the offered
    // avatars start at 1.
    g.save().whiteBall = 9;
    g.StartField();
    g.OpenShop();
    EXPECT_FALSE(g.Active(kShop + "/EmptyText"));
    const char* prices[] = {"1", "4", "9", "16"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(g.Active(AvatarCell(i))) << i;
        EXPECT_EQ(g.Text(AvatarCell(i) + "/AmountText"), prices[i]);
        EXPECT_EQ(g.Sprite(AvatarCell(i) + "/Frame/Image"), "Hero/" + std::to_string(i + 1) + "#1");
    }
    EXPECT_FALSE(g.Active(AvatarCell(4)));
    EXPECT_FALSE(g.Active(AvatarCell(5)));
    EXPECT_TRUE(g.Pressable(AvatarCell(2))) << "9 stones pay for exactly 9";
    EXPECT_FALSE(g.Pressable(AvatarCell(3)));
    for (int i = 0; i < 6; ++i) {
        // The equipment is drawn at random, so the expected price is worked out from what each
        // cell holds. With 9 stones only the last three rows of the table, at 9, 6 and 3, can be
        // pressed.
        const ShopContent& s = g.shop().soubiList[static_cast<size_t>(i)]->content();
        EXPECT_EQ(g.Text(SoubiCell(i) + "/AmountText"), std::to_string(3 * (g.Rows() - s.contentNum)));
        EXPECT_EQ(g.Pressable(SoubiCell(i)), s.amount <= 9);
    }

    // No: nothing bought.
    ASSERT_TRUE(g.Press(AvatarCell(2)));
    ASSERT_TRUE(g.Active(kKakunin));
    EXPECT_EQ(g.Text(kKakunin + "/AmountText"), "9");
    ASSERT_TRUE(g.Press(kKakunin + "/NoButton"));
    EXPECT_FALSE(g.Active(kKakunin));
    EXPECT_EQ(g.save().whiteBall, 9);

    // Avatar 3 for 9 stones: the balance goes from 9 to 0, its owned flag is set and the count
    // goes from 26 to 27.
    g.Buy(AvatarCell(2));
    EXPECT_EQ(g.save().whiteBall, 0);
    EXPECT_EQ(g.save().heroAvatarGetBoolIntList[3], 1);
    EXPECT_EQ(g.save().getAvatarAmount, 27);
    EXPECT_NE(g.Find<AvatarGetPrefab>(), nullptr);
    EXPECT_FALSE(g.Active(AvatarCell(2)));
    EXPECT_FALSE(g.Pressable(AvatarCell(0))) << "1 stone no longer paid for";
    EXPECT_EQ(g.Text(kShop + "/WhiteStone/AmountText"), "0");
    // Calls the handler directly, with no cell chosen since the purchase; neither the balance nor
    // the count may move.
    g.shop().KakuninYes();  // a second confirmation buys nothing
    EXPECT_EQ(g.save().whiteBall, 0);
    EXPECT_EQ(g.save().getAvatarAmount, 27);

    // Closing and opening keeps the goods; the bought cell stays hidden.
    g.Find<AvatarGetPrefab>()->SelfDestroy();
    g.dialogs().CloseDialogPanel();
    g.OpenShop();
    // The goods do not close up over the gap: avatar 4 is still in cell 3 beside the hidden cell
    // 2.
    EXPECT_FALSE(g.Active(AvatarCell(2)));
    EXPECT_TRUE(g.Active(AvatarCell(3)));

    // The next field start draws again without the bought avatar.
    g.dialogs().CloseDialogPanel();
    g.StartField();
    g.OpenShop();
    // Avatars 1, 2 and 4 are left, so the new draw puts avatar 4 in cell 2 at 16 stones and leaves
    // cell 3 without an offer.
    const char* next[] = {"1", "4", "16"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.Text(AvatarCell(i) + "/AmountText"), next[i]);
    EXPECT_FALSE(g.Active(AvatarCell(3)));

    // The record keeps the purchase; the goods are the running game's.
    g.Restart();
    g.Enter();
    EXPECT_EQ(g.save().heroAvatarGetBoolIntList[3], 1);
    g.OpenShop();
    EXPECT_TRUE(g.Active(kShop + "/EmptyText"));
}

TEST(Shop, OwnedEquipmentGainsALevelAndAPickedUpAvatarLeavesTheShop) {
    ShopGame g("shop-soubi");
    g.OwnAllBut1To4();
    g.save().whiteBall = 100000;
    g.StartField();
    // Taken as a copy before the shop is opened, which works because the draw happened at the
    // field start. The checks after the purchase still need its number.
    const ShopContent offer = g.shop().soubiList[0]->content();
    // Level 2 makes this item already owned, so buying it must raise the level to 3 instead of
    // granting a new item.
    ui::Item(g.save().soubiDataList, offer.contentNum).level = 2;
    g.OpenShop();
    g.Buy(SoubiCell(0));
    EXPECT_EQ(g.save().whiteBall, 100000 - 3 * (g.Rows() - offer.contentNum));
    EXPECT_EQ(ui::Item(g.save().soubiDataList, offer.contentNum).level, 3);
    SoubiGetPrefab* popup = g.Find<SoubiGetPrefab>();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(ui::Shown(popup->newImage)) << "already owned: no new mark";
    EXPECT_FALSE(g.Active(SoubiCell(0)));
    popup->SelfDestroy();

    // Avatar 1, picked up on a map after the draw, is not sold a second time.
    g.dialogs().CloseDialogPanel();
    // Only the ownership flag changes, with no new draw. Avatar 1 is still among the drawn goods,
    // so its cell can be hidden only if opening the shop looks at the record again.
    g.save().heroAvatarGetBoolIntList[1] = 1;
    g.OpenShop();
    EXPECT_FALSE(g.Active(AvatarCell(0)));
    // The other offers stay; avatar 2 keeps cell 1.
    EXPECT_TRUE(g.Active(AvatarCell(1)));
}

}  // namespace
}  // namespace qv::test
