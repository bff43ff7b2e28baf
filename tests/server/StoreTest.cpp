// The store contract, run against SQLite and (with QV_TEST_PG_URL) PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "ServerFixture.h"
#include "online/Protocol.h"

namespace qv::test {
namespace {

using server::FightResult;
using server::Upload;
using server::WriteOutcome;

Upload MakeUpload(const std::string& uid, std::int64_t tensei, std::int64_t mugen = 0, std::int64_t tap = 0) {
    Upload u;
    u.uid = uid;
    u.name = "P-" + uid.substr(0, 4);
    u.tenseicount = tensei;
    u.mugenstage = mugen;
    u.tap = tap;
    u.now = 1700000000;
    return u;
}

// A valid 12-character id from a number.
std::string Uid(int n) {
    std::string s = "u" + std::to_string(n);
    return s + std::string(12 - s.size(), 'x');
}

using StoreTest = StoreParamTest;

TEST_P(StoreTest, UploadCreatesThenReplacesTheOwnersRecord) {
    Upload u = MakeUpload(Uid(1), 3, 40, 500);
    u.heroimage = 7;
    u.boss = 103;
    u.kakera = 9;
    u.battle = 4;
    u.win = 1;
    u.lose = 3;
    ASSERT_EQ(store().SaveUpload(u), WriteOutcome::Ok);
    auto row = store().FindOwner(Uid(1));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->heroimage, 7);
    EXPECT_EQ(row->boss, 103);
    EXPECT_EQ(row->kakera, 9);
    EXPECT_EQ(row->battle(), 4);
    EXPECT_TRUE(protocol::IsIdShape(row->alias));
    EXPECT_NE(row->alias, Uid(1));

    u.tenseicount = 4;
    u.name = "Renamed";
    ASSERT_EQ(store().SaveUpload(u), WriteOutcome::Ok);
    auto again = store().FindOwner(Uid(1));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, "Renamed");
    EXPECT_EQ(again->tenseicount, 4);
    EXPECT_EQ(again->alias, row->alias) << "the alias stays with the player";
    EXPECT_FALSE(store().FindOwner(Uid(2)));
    EXPECT_EQ(store().Check(), "");
}

TEST_P(StoreTest, AnAliasIsNoCredential) {
    ASSERT_EQ(store().SaveUpload(MakeUpload(Uid(1), 5)), WriteOutcome::Ok);
    const std::string alias = store().FindOwner(Uid(1))->alias;
    ASSERT_TRUE(store().FindByAlias(alias));
    EXPECT_FALSE(store().FindOwner(alias)) << "an alias never opens the owner's view";
    EXPECT_FALSE(store().FindByAlias(Uid(1))) << "a user id is not an alias";

    Upload forged = MakeUpload(alias, 0);
    forged.name = "Forged";
    EXPECT_EQ(store().SaveUpload(forged), WriteOutcome::Refused);
    EXPECT_EQ(store().FindOwner(Uid(1))->name, "P-u1xx");
    EXPECT_EQ(store().FindByAlias(alias)->tenseicount, 5);
    EXPECT_EQ(store().CountAbove(-1), 1) << "the refused upload created no player";
}

TEST_P(StoreTest, UploadsNeverLowerTheFightsOthersAdded) {
    Upload u = MakeUpload(Uid(1), 0);
    u.battle = 2;
    u.win = 2;
    ASSERT_EQ(store().SaveUpload(u), WriteOutcome::Ok);
    const std::string alias = store().FindOwner(Uid(1))->alias;
    ASSERT_EQ(store().AddFight({alias, true}), WriteOutcome::Ok);
    ASSERT_EQ(store().AddFight({alias, false}), WriteOutcome::Ok);
    ASSERT_EQ(store().AddFight({Uid(1), false}), WriteOutcome::Ok) << "the owner's id names the defender too";
    EXPECT_EQ(store().AddFight({"nobodyhere00", true}), WriteOutcome::NotFound);

    u.battle = 1;  // an older save uploads lower own counts
    u.win = 0;
    u.lose = 1;
    ASSERT_EQ(store().SaveUpload(u), WriteOutcome::Ok);
    auto row = store().FindOwner(Uid(1));
    EXPECT_EQ(row->resBattle, 3);
    EXPECT_EQ(row->resWin, 1);
    EXPECT_EQ(row->resLose, 2);
    EXPECT_EQ(row->battle(), 4);
    EXPECT_EQ(row->win(), 1);
    EXPECT_EQ(row->lose(), 3);
}

// The rows of the reincarnation-count index, read straight from the database.
std::int64_t IndexRows(const TestDatabase& db) {
    if (db.kind() == StoreKind::Postgres) {
        pqxx::connection c(db.url());
        pqxx::work w(c);
        return w.exec1("SELECT COUNT(*) FROM tensei_hist")[0].as<std::int64_t>();
    }
    sqlite3* h = nullptr;
    std::int64_t n = -1;
    if (sqlite3_open_v2(db.url().substr(7).c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM tensei_hist", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return n;
}

// Clients read the fight counts as 32-bit integers: the sums stop at the
// largest one, however many results arrive. A player whose count keeps
// changing leaves no empty rows behind in the rank index.
TEST_P(StoreTest, CountsStopAt32BitsAndEmptyRanksLeaveTheIndex) {
    Upload u = MakeUpload(Uid(1), 0);
    u.battle = u.win = 2147483647;
    ASSERT_EQ(store().SaveUpload(u), WriteOutcome::Ok);
    const std::string alias = store().FindOwner(Uid(1))->alias;
    for (bool won : {true, false}) ASSERT_EQ(store().AddFight({alias, won}), WriteOutcome::Ok);
    auto row = store().FindOwner(Uid(1));
    EXPECT_EQ(row->battle(), 2147483647);
    EXPECT_EQ(row->win(), 2147483647);
    EXPECT_EQ(row->lose(), 1);

    for (int t = 1; t <= 40; ++t) ASSERT_EQ(store().SaveUpload(MakeUpload(Uid(1), t)), WriteOutcome::Ok);
    ASSERT_EQ(store().SaveUpload(MakeUpload(Uid(2), 7)), WriteOutcome::Ok);
    EXPECT_EQ(IndexRows(*db_), 2) << "one row per count that players hold";
    EXPECT_EQ(store().CountAbove(7), 1);
    EXPECT_EQ(store().CountAbove(-1), 2);
    EXPECT_EQ(store().Check(), "");
}

// Every connection of the store is cut, as a database restart cuts them: the
// next read and the next write still succeed, each on a new connection.
TEST_P(StoreTest, LostConnectionsCostNoRequestAnError) {
    if (GetParam() != StoreKind::Postgres) GTEST_SKIP() << "SQLite has no connection to lose";
    const std::string name = "qvcut" + std::to_string(::getpid());
    std::string why;
    auto cut = server::OpenStore(db_->url() + "&application_name=" + name, TestKey(), &why);
    ASSERT_TRUE(cut) << why;
    ASSERT_EQ(cut->SaveUpload(MakeUpload(Uid(1), 2)), WriteOutcome::Ok);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cut->FindOwner(Uid(1)));
    {
        pqxx::connection c(db_->url());
        pqxx::work w(c);
        const auto cutCount = w.exec1("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                                      "application_name = " + w.quote(name))[0].as<int>();
        w.commit();
        ASSERT_GE(cutCount, 2) << "the writer and at least one reader";
    }
    EXPECT_TRUE(cut->FindOwner(Uid(1)));
    EXPECT_EQ(cut->SaveUpload(MakeUpload(Uid(1), 3)), WriteOutcome::Ok);
    EXPECT_EQ(cut->FindOwner(Uid(1))->tenseicount, 3);
}

TEST_P(StoreTest, RankingOrdersTiesTogetherAndRanksCountWithoutScanning) {
    // (tensei, mugen, tap)
    const std::vector<std::array<int, 3>> players = {{12, 5, 1}, {9, 7, 0}, {12, 5, 9}, {3, 0, 0},
                                                     {9, 7, 5},  {12, 8, 0}, {9, 1, 0}};
    for (std::size_t i = 0; i < players.size(); ++i)
        ASSERT_EQ(store().SaveUpload(MakeUpload(Uid(static_cast<int>(i)), players[i][0], players[i][1], players[i][2])),
                  WriteOutcome::Ok);
    std::vector<std::array<std::int64_t, 3>> order;
    for (const auto& r : store().Ranking(100)) order.push_back({r.tenseicount, r.mugenstage, r.tap});
    const std::vector<std::array<std::int64_t, 3>> expected = {{12, 8, 0}, {12, 5, 9}, {12, 5, 1}, {9, 7, 5},
                                                               {9, 7, 0},  {9, 1, 0},  {3, 0, 0}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(store().Ranking(2).size(), 2u);

    EXPECT_EQ(store().CountAbove(12), 0);
    EXPECT_EQ(store().CountAbove(11), 3);
    EXPECT_EQ(store().CountAbove(9), 3);
    EXPECT_EQ(store().CountAbove(3), 6);
    EXPECT_EQ(store().CountAbove(0), 7);
    // A reincarnation moves the player between counts.
    ASSERT_EQ(store().SaveUpload(MakeUpload(Uid(3), 13)), WriteOutcome::Ok);
    EXPECT_EQ(store().CountAbove(12), 1);
    EXPECT_EQ(store().CountAbove(3), 7);
    EXPECT_EQ(store().Check(), "");
}

TEST_P(StoreTest, NearFindsTheClosestCountsAndSpreadsAmongEquals) {
    for (int i = 0; i < 40; ++i) ASSERT_EQ(store().SaveUpload(MakeUpload(Uid(i), 10)), WriteOutcome::Ok);
    for (int i = 40; i < 45; ++i) ASSERT_EQ(store().SaveUpload(MakeUpload(Uid(i), 30 + i)), WriteOutcome::Ok);
    ASSERT_EQ(store().SaveUpload(MakeUpload(Uid(50), 2)), WriteOutcome::Ok);

    std::set<std::int64_t> firstIds;
    for (std::uint64_t pick = 0; pick < 40; pick += 7) {
        const auto rows = store().Near(10, 16, pick);
        ASSERT_EQ(rows.size(), 16u);
        for (const auto& r : rows) EXPECT_EQ(r.tenseicount, 10);
        firstIds.insert(rows.front().id);
    }
    EXPECT_GT(firstIds.size(), 3u) << "askers with the same count meet different players";

    const auto far = store().Near(200, 3, 5);
    ASSERT_EQ(far.size(), 3u);
    EXPECT_EQ(far[0].tenseicount, 74);
    EXPECT_EQ(far[1].tenseicount, 73);
    const auto low = store().Near(0, 2, 99);
    ASSERT_EQ(low.size(), 2u);
    EXPECT_EQ(low[0].tenseicount, 2);
    EXPECT_EQ(low[1].tenseicount, 10);
    EXPECT_EQ(store().Near(10, 100, 1).size(), 46u) << "a small population gives everyone";
}

TEST_P(StoreTest, RecordsOutliveTheStore) {
    ASSERT_EQ(store().SaveUpload(MakeUpload(Uid(1), 8)), WriteOutcome::Ok);
    const std::string alias = store().FindOwner(Uid(1))->alias;
    store_.reset();
    store_ = db_->Open();
    ASSERT_TRUE(store_);
    auto row = store().FindOwner(Uid(1));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tenseicount, 8);
    EXPECT_EQ(row->alias, alias);
    EXPECT_EQ(store().Check(), "");
}

TEST_P(StoreTest, ConcurrentWritersAreAllCounted) {
    ASSERT_EQ(store().SaveUpload(MakeUpload(Uid(0), 1)), WriteOutcome::Ok);
    const std::string alias = store().FindOwner(Uid(0))->alias;
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                EXPECT_EQ(store().AddFight({alias, (i + t) % 3 == 0}), WriteOutcome::Ok);
                if (i % 10 == 0) {
                    EXPECT_EQ(store().SaveUpload(MakeUpload(Uid(t + 1), i)), WriteOutcome::Ok);
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    auto row = store().FindOwner(Uid(0));
    EXPECT_EQ(row->resBattle, 1600);
    EXPECT_EQ(row->resWin + row->resLose, 1600);
    EXPECT_EQ(store().CountAbove(-1), 17);
    EXPECT_EQ(store().Check(), "");
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), KindName);

}  // namespace
}  // namespace qv::test
