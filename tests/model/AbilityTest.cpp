#include "model/Ability.h"

#include <gtest/gtest.h>

#include "LogCapture.h"

namespace qv {
namespace {

// Small tables written for these cases; names are irrelevant here.
class AbilityTotals : public ::testing::Test {
protected:
    void SetUp() override {
        test::LogCapture quiet;  // these tables leave most columns out on purpose
        std::string friends = "FriendNumber,ZokuseiNumber,SkillNumber,SkillUpRate,SkillUpCount\n";
        for (int i = 0; i < 20; ++i) {
            // Friends 0 and 1 raise "tap damage by friends"; the rest raise ability 30.
            friends += std::to_string(i) + ",0," + (i < 2 ? "23" : "30") + ",1,25\n";
        }
        ASSERT_FALSE(tables.friends.LoadText(friends, "friends"));
        ASSERT_FALSE(tables.soubi.LoadText("SoubiNumber,AbilityNumber,RareRate,Amount,AmountRate\n"
                                           "0,5,0,0.5,0.25\n1,8,1,2,1\n",
                                           "soubi"));
        ASSERT_FALSE(tables.enemy.LoadText("AbilityNumber,AbilityAmount\n6,2\n6,0.5\n", "enemy"));
        ASSERT_FALSE(tables.boss.LoadText("BossNumber,AbilityNumber,AbilityAmount\n0,10,1.5\n", "boss"));
        ASSERT_FALSE(tables.hihou.LoadText("HihouNumber,AbilityNumber,HihouBonus,Amount,AmountRate\n"
                                           "0,7,0.5,1,0.5\n1,9,0.25,0.1,0.1\n",
                                           "hihou"));
        for (auto& f : tables.friends.All()) f.skillPower = 1.0f;
        for (auto& e : save.friendDataList) e = FriendData{};
        for (auto& e : save.soubiDataList) e = SoubiData{};
        for (auto& e : save.hihouDataList) e = HihouData{};
        for (auto& e : save.bossKakeraList) e = KakeraData{};
        for (auto& e : save.areaBossKakeraList) e = KakeraData{};
    }
    float Total(int i) const { return Ability::totalAbilityList[static_cast<std::size_t>(i)]; }

    ModelState game;  // totals of a game of its own
    MasterTables tables;
    SaveData save;
};

TEST_F(AbilityTotals, NothingOwnedGivesZeros) {
    Ability::totalAbilityList.get().fill(9.0f);  // a rebuild starts from scratch
    Ability::SetTotalAbility(tables, save);
    for (float v : Ability::totalAbilityList) EXPECT_EQ(v, 0.0f);
}

TEST_F(AbilityTotals, HiredFriendsAddUpAndScaleTapDamageByFriends) {
    save.friendDataList[0]->friendLevel = 1;
    save.friendDataList[1]->friendLevel = 40;
    Ability::SetTotalAbility(tables, save);
    EXPECT_FLOAT_EQ(Total(23), 2.0f * (2.0f / 10.0f + 1.0f));  // two passives, two hired
    EXPECT_EQ(Total(30), 0.0f);

    for (auto& f : save.friendDataList) f->friendLevel = 3;  // all 20 hired
    Ability::SetTotalAbility(tables, save);
    EXPECT_FLOAT_EQ(Total(23), 6.0f);  // 2.0 x (20 / 10 + 1)
    EXPECT_FLOAT_EQ(Total(30), 18.0f);
}

TEST_F(AbilityTotals, OnlyWornEquipmentCounts) {
    save.soubiDataList[0]->level = 2;
    save.soubiDataList[1]->level = 5;  // owned but not worn
    save.soubiSlotList = {-1, 0, -10, -10, 57};  // empty, worn, locked, locked, no such row
    Ability::SetTotalAbility(tables, save);
    EXPECT_FLOAT_EQ(Total(5), 0.5f + 0.25f * 2.0f);
    EXPECT_EQ(Total(8), 0.0f);
}

TEST_F(AbilityTotals, FragmentsAddAndCountKindsForEntry24) {
    save.bossKakeraList[0]->kakera = 3;
    save.bossKakeraList[1]->kakera = 4;
    save.areaBossKakeraList[0]->kakera = 2;
    save.friendDataList[0]->friendLevel = 1;
    tables.friends.All()[0].SkillNumber = 24;
    Ability::SetTotalAbility(tables, save);
    EXPECT_FLOAT_EQ(Total(6), 2.0f * 3.0f + 0.5f * 4.0f);
    EXPECT_FLOAT_EQ(Total(10), 1.5f * 2.0f);
    EXPECT_FLOAT_EQ(Total(24), 1.0f * (3.0f / 30.0f + 1.0f));  // three kinds
}

TEST_F(AbilityTotals, TreasureMultiplierTouchesOnlyTheDamageAndGoldEntries) {
    save.hihouDataList[0]->level = 3;  // ability 7: 1 + 0.5 x 3 = 2.5
    save.soubiSlotList = {1, -1, -10, -10, -10};  // ability 8 (critical chance) 2 + 1 x 0
    save.soubiDataList[1]->level = 0;
    save.bossKakeraList[0]->kakera = 1;  // ability 6: 2
    Ability::SetTotalAbility(tables, save);
    EXPECT_FLOAT_EQ(Total(7), 2.5f * 1.5f);
    EXPECT_FLOAT_EQ(Total(6), 2.0f * 1.5f);
    EXPECT_FLOAT_EQ(Total(8), 2.0f);  // the critical chance is not multiplied

    save.hihouDataList[1]->level = 1;  // a second treasure: bonus 0.25 more, ability 9 not multiplied
    Ability::SetTotalAbility(tables, save);
    EXPECT_FLOAT_EQ(Total(7), 2.5f * 1.75f);
    EXPECT_FLOAT_EQ(Total(9), 0.1f + 0.1f * 1.0f);
}

TEST_F(AbilityTotals, EmptyOrShortRecordArraysAddNothing) {
    save.friendDataList.assign(3, std::nullopt);
    save.bossKakeraList.clear();
    save.soubiSlotList = {0};
    save.soubiDataList.clear();  // worn but no record: level 0
    Ability::SetTotalAbility(tables, save);
    EXPECT_FLOAT_EQ(Total(5), 0.5f);
    EXPECT_EQ(Total(23), 0.0f);
}

TEST_F(AbilityTotals, AFragmentGainedLaterCountsFromTheNextRebuild) {
    Ability::SetTotalAbility(tables, save);
    save.bossKakeraList[0]->kakera = 1;
    EXPECT_EQ(Total(6), 0.0f);
    Ability::SetTotalAbility(tables, save);
    EXPECT_FLOAT_EQ(Total(6), 2.0f);
}

}  // namespace
}  // namespace qv
