// The queued write path (order of commit, flush and acknowledgement; one
// answer per write), the per-thread readers, and the abuse rules, against
// SQLite and (with QV_TEST_PG_URL) PostgreSQL.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "../model/LogCapture.h"
#include "ServerFixture.h"
#include "SqlStore.h"

namespace qv::test {
namespace {

using server::AbuseLimits;
using server::FightResult;
using server::Upload;
using server::WriteOutcome;

constexpr std::int64_t kT0 = 1700000000;

std::string Uid(const std::string& prefix, int n) {
    std::string s = prefix + std::to_string(n);
    return s + std::string(12 - s.size(), 'q');
}

Upload MakeUpload(const std::string& uid, std::int64_t tap = 0, std::int64_t now = kT0, std::string source = "") {
    Upload u;
    u.uid = uid;
    u.name = "Q";
    u.tenseicount = 5;
    u.tap = tap;
    u.now = now;
    u.source = std::move(source);
    return u;
}

FightResult Fight(const std::string& target, const std::string& source, std::int64_t now, bool won = false) {
    FightResult f;
    f.target = target;
    f.defenderWon = won;
    f.source = source;
    f.now = now;
    return f;
}

std::unique_ptr<server::ISqlBackend> Backend(const TestDatabase& db, std::size_t pgWriters = 4) {
    if (db.kind() == StoreKind::Sqlite) return server::MakeSqliteBackend(db.url().substr(7));
    return server::MakePgBackend(db.url(), pgWriters);
}

// Rows of one of the store's tables, read straight from the database.
std::int64_t TableRows(const TestDatabase& db, const std::string& table) {
    const std::string sql = "SELECT COUNT(*) FROM " + table;
    if (db.kind() == StoreKind::Postgres) {
        pqxx::connection c(db.url());
        pqxx::work w(c);
        return w.exec1(sql)[0].as<std::int64_t>();
    }
    sqlite3* h = nullptr;
    std::int64_t n = -1;
    if (sqlite3_open_v2(db.url().substr(7).c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return n;
}

// Records the pipeline's events in one order. A flush is held up until the
// writer has committed during it (or a few seconds have passed), so the
// test sees whether the writer goes on while the disk is busy.
class Recorder final : public server::IStoreObserver {
public:
    enum Kind { Commit, SyncBegin, SyncEnd, Ack };
    struct Event {
        Kind kind;
        std::uint64_t n;
    };
    void Committed(std::uint64_t n) override {
        std::lock_guard lock(mutex_);
        events_.push_back({Commit, n});
        if (flushing_) {
            overlapped_ = true;
            cv_.notify_all();
        }
    }
    void SyncBegan(std::uint64_t n) override {
        std::unique_lock lock(mutex_);
        events_.push_back({SyncBegin, n});
        flushing_ = true;
        cv_.wait_for(lock, std::chrono::seconds(3), [&] { return overlapped_.load(); });
    }
    void SyncEnded(std::uint64_t n) override {
        std::lock_guard lock(mutex_);
        events_.push_back({SyncEnd, n});
        flushing_ = false;
    }
    void Acknowledged(std::uint64_t n) override {
        std::lock_guard lock(mutex_);
        events_.push_back({Ack, n});
    }
    bool Overlapped() const { return overlapped_; }
    std::vector<Event> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool flushing_ = false;
    std::atomic<bool> overlapped_{false};
    std::vector<Event> events_;
};

using StoreQueueTest = StoreParamTest;

// No batch is acknowledged before a flush that began after its COMMIT has
// ended (SQLite); PostgreSQL's COMMIT is itself durable, so its batches are
// acknowledged as they commit. Writes keep flowing while a flush runs.
TEST_P(StoreQueueTest, AcknowledgementsFollowAFlushThatBeganAfterTheCommit) {
    store_.reset();
    Recorder recorder;
    auto store = std::make_unique<server::SqlStore>(Backend(*db_), TestKey(), &recorder);
    constexpr int kThreads = 8, kPerThread = 50;
    std::atomic<int> answered{0}, failed{0}, submitted{0};
    std::vector<std::thread> threads;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    const bool flushes = GetParam() == StoreKind::Sqlite;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Writes keep coming until the writer has had a chance to commit
            // during a flush.
            for (int i = 0; i < kPerThread || (flushes && !recorder.Overlapped() &&
                                               std::chrono::steady_clock::now() < deadline);
                 ++i) {
                ++submitted;
                store->SubmitUpload(MakeUpload(Uid("o" + std::to_string(t) + "x", i % 5), i), [&](WriteOutcome o, bool f) {
                    failed += f || o != WriteOutcome::Ok;
                    ++answered;
                });
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    for (auto& th : threads) th.join();
    store.reset();  // drains the queue: every write answered
    EXPECT_EQ(answered.load(), submitted.load());
    EXPECT_EQ(failed.load(), 0);

    const auto events = recorder.Events();
    std::map<std::uint64_t, std::size_t> commitAt, beginAt, endAt;
    std::map<std::uint64_t, int> acks;
    bool committedDuringAFlush = false;
    int flushing = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto [kind, n] = events[i];
        switch (kind) {
            case Recorder::Commit:
                EXPECT_FALSE(commitAt.count(n)) << "commit " << n << " twice";
                commitAt[n] = i;
                committedDuringAFlush |= flushing > 0;
                break;
            case Recorder::SyncBegin:
                beginAt[n] = i;
                ++flushing;
                break;
            case Recorder::SyncEnd:
                endAt[n] = i;
                --flushing;
                break;
            case Recorder::Ack: {
                ++acks[n];
                ASSERT_TRUE(commitAt.count(n)) << "batch " << n << " acknowledged before its commit";
                if (GetParam() == StoreKind::Postgres) break;
                bool covered = false;
                for (const auto& [sync, begin] : beginAt) {
                    covered |= begin > commitAt[n] && endAt.count(sync) && endAt[sync] < i;
                }
                EXPECT_TRUE(covered) << "batch " << n << " acknowledged without a flush begun after its commit";
                break;
            }
        }
    }
    EXPECT_EQ(acks.size(), commitAt.size()) << "every commit acknowledged";
    for (const auto& [n, count] : acks) EXPECT_EQ(count, 1) << "batch " << n;
    if (GetParam() == StoreKind::Sqlite) {
        EXPECT_FALSE(beginAt.empty());
        EXPECT_TRUE(committedDuringAFlush) << "the writer waited for the flush";
    } else {
        EXPECT_TRUE(beginAt.empty()) << "PostgreSQL flushes in its COMMIT";
    }
}

// Many threads submit a mix of writes; each callback runs exactly once with
// the outcome its write earns, and the writes all count.
TEST_P(StoreQueueTest, EveryQueuedWriteIsAnsweredOnceWithItsOutcome) {
    ASSERT_EQ(store().SaveUpload(MakeUpload(Uid("target", 0))), WriteOutcome::Ok);
    const std::string alias = store().FindOwner(Uid("target", 0))->alias;
    constexpr int kThreads = 8, kPerThread = 200;
    enum Kind { NewPlayer, Forged, Nobody, Hit, Count_ };
    const WriteOutcome expected[Count_] = {WriteOutcome::Ok, WriteOutcome::Refused, WriteOutcome::NotFound,
                                           WriteOutcome::Ok};
    std::vector<std::atomic<int>> calls(kThreads * kPerThread);
    std::vector<WriteOutcome> outcomes(calls.size());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const int slot = t * kPerThread + i;
                auto done = [&, slot](WriteOutcome o, bool failed) {
                    outcomes[slot] = o;
                    failures += failed;
                    ++calls[slot];
                };
                switch (static_cast<Kind>(slot % Count_)) {
                    case NewPlayer: store().SubmitUpload(MakeUpload(Uid("n", slot)), done); break;
                    case Forged: store().SubmitUpload(MakeUpload(alias), done); break;
                    case Nobody: store().SubmitFight(Fight("nobodyhere00", "", kT0), done); break;
                    case Hit: store().SubmitFight(Fight(alias, "", kT0, slot % 2 == 0), done); break;
                    default: break;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    // A blocking write queued after them all returns after they committed.
    ASSERT_EQ(store().SaveUpload(MakeUpload(Uid("last", 0))), WriteOutcome::Ok);
    store_.reset();  // every callback has run once the store is gone
    EXPECT_EQ(failures.load(), 0);
    for (std::size_t slot = 0; slot < calls.size(); ++slot) {
        ASSERT_EQ(calls[slot].load(), 1) << "write " << slot;
        ASSERT_EQ(outcomes[slot], expected[slot % Count_]) << "write " << slot;
    }
    store_ = db_->Open();
    const auto row = store().FindOwner(Uid("target", 0));
    EXPECT_EQ(row->resBattle, kThreads * kPerThread / Count_);
    EXPECT_EQ(row->resWin + row->resLose, row->resBattle);
    EXPECT_EQ(store().CountAbove(-1), 2 + kThreads * kPerThread / Count_);
    EXPECT_EQ(store().Check(), "");
}

// Writes queued just before the store closes are still applied and
// answered; a write after it has closed is answered at once as failed.
TEST_P(StoreQueueTest, ClosingAnswersEveryWrite) {
    std::atomic<int> ok{0};
    for (int i = 0; i < 300; ++i)
        store().SubmitUpload(MakeUpload(Uid("c", i)), [&](WriteOutcome o, bool failed) { ok += !failed && o == WriteOutcome::Ok; });
    store_.reset();
    EXPECT_EQ(ok.load(), 300);
    store_ = db_->Open();
    EXPECT_EQ(store().CountAbove(-1), 300);
}

// Readers on many threads never see less than what was acknowledged before
// their read began: no thread's reader keeps an old snapshot.
TEST_P(StoreQueueTest, EveryThreadsReaderSeesAcknowledgedWrites) {
    constexpr int kWriters = 4, kReaders = 6, kRounds = 150;
    std::vector<std::atomic<std::int64_t>> acked(kWriters);
    for (int w = 0; w < kWriters; ++w) ASSERT_EQ(store().SaveUpload(MakeUpload(Uid("r", w), 0)), WriteOutcome::Ok);
    std::atomic<bool> stop{false};
    std::atomic<int> stale{0}, reads{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            for (int i = 0; !stop; ++i) {
                const int w = (i + r) % kWriters;
                const std::int64_t before = acked[w].load();
                const auto row = store().FindOwner(Uid("r", w));
                stale += !row || row->tap < before;
                ++reads;
            }
        });
    }
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 1; i <= kRounds; ++i) {
                if (store().SaveUpload(MakeUpload(Uid("r", w), i)) != WriteOutcome::Ok) ++stale;
                acked[w] = i;
                // The writer's own thread reads its write back at once.
                if (store().FindOwner(Uid("r", w))->tap != i) ++stale;
            }
        });
    }
    for (int i = kReaders; i < kReaders + kWriters; ++i) threads[i].join();
    stop = true;
    for (int i = 0; i < kReaders; ++i) threads[i].join();
    EXPECT_EQ(stale.load(), 0);
    EXPECT_GT(reads.load(), kReaders);
}

// The abuse rules, step by step on one clock. One player, "A", the only
// opponent any list can show.
TEST_P(StoreQueueTest, AbuseRulesCountPerSourceWithinTheHour) {
    ASSERT_EQ(store().SaveUpload(MakeUpload(Uid("a", 0))), WriteOutcome::Ok);
    const std::string alias = store().FindOwner(Uid("a", 0))->alias;
    // A second store on the same database stands for a second server process.
    auto other = db_->Open();
    ASSERT_TRUE(other);

    enum Act { Serve, Hit, HitById, NewId };
    struct Step {
        const char* why;
        Act act;
        const char* source;
        std::int64_t at;  // seconds after kT0
        WriteOutcome expect = WriteOutcome::Ok;
        bool onOther = false;
    };
    const auto L = WriteOutcome::Limited;
    const Step steps[] = {
        {"never served", Hit, "10.0.0.1", 0, L},
        {"", Serve, "10.0.0.1", 0},
        {"served", Hit, "10.0.0.1", 10},
        {"served, the other process counts", Hit, "10.0.0.1", 11, WriteOutcome::Ok, true},
        {"third", Hit, "10.0.0.1", 12},
        {"past the quota", Hit, "10.0.0.1", 13, L},
        {"past the quota, the other process", Hit, "10.0.0.1", 14, L, true},
        {"an id is no served alias", HitById, "10.0.0.1", 15, L},
        {"another source was never served", Hit, "10.0.0.2", 20, L},
        {"", Serve, "10.0.0.2", 20, WriteOutcome::Ok, true},
        // Also waits until the other process has stored what it served.
        {"no source is exempt", Hit, "", 21, WriteOutcome::Ok, true},
        {"another source has its own quota; served by the other process", Hit, "10.0.0.2", 22},
        {"no source is exempt", Hit, "", 23},
        {"no source is exempt", Hit, "", 24},
        {"no source is exempt", Hit, "", 25},
        {"served an hour ago", Hit, "10.0.0.2", 20 + 3600, L},
        {"", Serve, "10.0.0.1", 3605},
        {"served again, the old quota has passed", Hit, "10.0.0.1", 3611},
        {"first new id", NewId, "10.0.0.3", 3620},
        {"second new id, the other process", NewId, "10.0.0.3", 3621, WriteOutcome::Ok, true},
        {"third new id", NewId, "10.0.0.3", 3622, L},
        {"new ids of another source", NewId, "10.0.0.4", 3623},
        {"new ids without a source", NewId, "", 3624},
        {"new ids without a source", NewId, "", 3625},
        {"new ids without a source", NewId, "", 3626},
        {"new ids an hour later", NewId, "10.0.0.3", 3620 + 3600},
    };
    const AbuseLimits limits{true, 3, 2};
    store().SetLimits(limits);
    other->SetLimits(limits);
    int hits = 0, ids = 0;
    for (const Step& s : steps) {
        server::IStore& st = s.onOther ? *other : store();
        const std::int64_t now = kT0 + s.at;
        WriteOutcome got = WriteOutcome::Ok;
        switch (s.act) {
            case Serve: {
                const auto rows = st.NearFor(s.source, 5, 16, 0, now);
                ASSERT_EQ(rows.size(), 1u);
                break;
            }
            case Hit: got = st.AddFight(Fight(alias, s.source, now)); break;
            case HitById: got = st.AddFight(Fight(Uid("a", 0), s.source, now)); break;
            case NewId: got = st.SaveUpload(MakeUpload(Uid("id", ids++), 0, now, s.source)); break;
        }
        EXPECT_EQ(got, s.expect) << s.why << " (" << s.source << " at +" << s.at << ")";
        hits += (s.act == Hit || s.act == HitById) && got == WriteOutcome::Ok;
    }
    EXPECT_EQ(store().FindOwner(Uid("a", 0))->resBattle, hits) << "a refused result changes nothing";
    EXPECT_EQ(store().CountAbove(-1), 1 + 7) << "a refused new id creates no player";
    // An existing player is not a new id, whatever the count.
    EXPECT_EQ(store().SaveUpload(MakeUpload(Uid("id", 0), 1, kT0 + 3625, "10.0.0.3")), WriteOutcome::Ok);

    // Two hours on, the rows older than an hour are pruned.
    store().NearFor("10.0.0.5", 5, 16, 0, kT0 + 7290);
    EXPECT_EQ(store().AddFight(Fight(alias, "", kT0 + 7300)), WriteOutcome::Ok);
    EXPECT_EQ(TableRows(*db_, "served"), store().CountAbove(-1)) << "only the list at +7290 (every player)";
    EXPECT_EQ(TableRows(*db_, "fights_seen"), 0);
    EXPECT_EQ(TableRows(*db_, "new_ids"), 1) << "only the id at +7220";

    // Off: any source, any alias, any number.
    store().SetLimits(AbuseLimits::Off());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(store().AddFight(Fight(alias, "10.0.0.9", kT0 + 7310 + i)), WriteOutcome::Ok);
        EXPECT_EQ(store().SaveUpload(MakeUpload(Uid("off", i), 0, kT0 + 7310, "10.0.0.9")), WriteOutcome::Ok);
    }
    EXPECT_EQ(store().Check(), "");
}

// Opponent lists queued without waiting are applied before a fight result
// that follows them, even when both are queued at once.
TEST_P(StoreQueueTest, AServedListCountsForTheFightRightAfterIt) {
    ASSERT_EQ(store().SaveUpload(MakeUpload(Uid("a", 0))), WriteOutcome::Ok);
    const std::string alias = store().FindOwner(Uid("a", 0))->alias;
    store().SetLimits(AbuseLimits{true, 1000, 0});
    std::atomic<int> ok{0};
    for (int i = 0; i < 200; ++i) {
        const std::string source = "10.1.0." + std::to_string(i);
        store().NearFor(source, 5, 16, static_cast<std::uint64_t>(i), kT0);
        store().SubmitFight(Fight(alias, source, kT0 + 1), [&](WriteOutcome o, bool f) { ok += !f && o == WriteOutcome::Ok; });
    }
    store_.reset();
    EXPECT_EQ(ok.load(), 200);
}

// Once armed, holds the writer after its next commit until opened, so that
// every write submitted meanwhile lands in the next batch together.
class WriterGate final : public server::IStoreObserver {
public:
    void Committed(std::uint64_t) override {
        std::unique_lock lock(mutex_);
        if (!armed_ || held_) return;
        held_ = true;
        cv_.notify_all();
        cv_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
    }
    void SyncBegan(std::uint64_t) override {}
    void SyncEnded(std::uint64_t) override {}
    void Acknowledged(std::uint64_t) override {}
    void Arm() {
        std::lock_guard lock(mutex_);
        armed_ = true;
    }
    void WaitHeld() {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(10), [&] { return held_; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool armed_ = false, held_ = false, open_ = false;
};

// One batch holding several writes of each player, of every kind (the
// same reincarnation count, a changed one and back, a new player written
// twice): each player ends with its last write, and names with the
// characters of a database's own list syntax arrive as they were sent.
TEST_P(StoreQueueTest, OneBatchAppliesEachPlayersWritesInOrder) {
    store_.reset();
    WriterGate gate;
    // One writer, so that holding it holds every player's writes.
    auto gated = std::make_unique<server::SqlStore>(Backend(*db_, 1), TestKey(), &gate);
    const std::string a = Uid("ba", 0), b = Uid("bb", 0), c = Uid("bc", 0), e = Uid("be", 0);
    for (const auto& uid : {a, b, e}) ASSERT_EQ(gated->SaveUpload(MakeUpload(uid)), WriteOutcome::Ok);
    std::atomic<int> ok{0}, answered{0};
    gate.Arm();
    gated->SubmitUpload(MakeUpload(Uid("bz", 0)), [](WriteOutcome, bool) {});
    gate.WaitHeld();
    const auto submit = [&](Upload u) {
        gated->SubmitUpload(std::move(u), [&](WriteOutcome o, bool f) {
            ok += !f && o == WriteOutcome::Ok;
            ++answered;
        });
    };
    const auto upload = [](const std::string& uid, std::int64_t tensei, std::int64_t tap, std::string name = "Q") {
        Upload u = MakeUpload(uid, tap);
        u.tenseicount = tensei;
        u.name = std::move(name);
        return u;
    };
    const std::string tricky = "a\"b\\c,{d} NULL \xC3\xA9'";
    submit(upload(a, 6, 1));
    submit(upload(a, 5, 2));
    submit(upload(b, 7, 3));
    submit(upload(b, 7, 4));
    submit(upload(c, 9, 5));
    submit(upload(c, 9, 6, tricky));
    submit(upload(e, 5, 7, tricky));
    gate.Open();
    gated.reset();
    EXPECT_EQ(answered.load(), 7);
    EXPECT_EQ(ok.load(), 7);

    store_ = db_->Open();
    const struct {
        std::string uid;
        std::int64_t tensei, tap;
        std::string name;
    } expected[] = {{a, 5, 2, "Q"}, {b, 7, 4, "Q"}, {c, 9, 6, tricky}, {e, 5, 7, tricky}};
    for (const auto& x : expected) {
        const auto row = store().FindOwner(x.uid);
        ASSERT_TRUE(row) << x.uid;
        EXPECT_EQ(row->tenseicount, x.tensei) << x.uid;
        EXPECT_EQ(row->tap, x.tap) << x.uid;
        EXPECT_EQ(row->name, x.name) << x.uid;
    }
    EXPECT_EQ(store().Check(), "");
}

// PostgreSQL's writers side by side, with new players and changed
// reincarnation counts in every batch: none ever waits for another in a
// cycle (each such deadlock costs a second and a retried batch, and shows
// as a failed write in the log), and the counts stay right.
TEST_P(StoreQueueTest, WritersSideBySideNeverDeadlock) {
    if (GetParam() != StoreKind::Postgres) GTEST_SKIP() << "SQLite has one writer";
    LogCapture log;
    constexpr int kThreads = 8, kPerThread = 400, kPlayers = 600;
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const int n = t * kPerThread + i;
                Upload u = MakeUpload(Uid("dl", (n * 7919) % kPlayers), n);
                u.tenseicount = 1 + (n * 31) % 40;
                store().SubmitUpload(std::move(u), [&](WriteOutcome o, bool f) { ok += !f && o == WriteOutcome::Ok; });
                if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    for (auto& th : threads) th.join();
    store_.reset();
    EXPECT_EQ(ok.load(), kThreads * kPerThread);
    EXPECT_TRUE(log.lines.empty()) << log.lines.size() << " warnings, the first: " << log.lines.front();
    store_ = db_->Open();
    EXPECT_EQ(store().CountAbove(-1), kPlayers);
    EXPECT_EQ(store().Check(), "");
}

// Under steady writes the log starts over instead of growing (SQLite would
// otherwise never find a moment in which every frame is checkpointed), and
// everything acknowledged is there afterwards.
TEST_P(StoreQueueTest, TheLogStaysNearItsBoundUnderSteadyWrites) {
    if (GetParam() != StoreKind::Sqlite) GTEST_SKIP() << "PostgreSQL keeps its own log";
    store_.reset();
    const std::string path = db_->url().substr(7);
    server::SqliteOptions options;
    options.walLimitBytes = 1 << 20;
    auto bounded = std::make_unique<server::SqlStore>(server::MakeSqliteBackend(path, options), TestKey());
    constexpr int kThreads = 4, kPerThread = 15000, kPlayers = 5000;
    std::atomic<int> ok{0};
    std::atomic<bool> writing{true};
    std::atomic<std::int64_t> largest{0};
    std::thread watch([&] {
        while (writing) {
            std::error_code ec;
            const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path + "-wal", ec));
            if (!ec && size > largest) largest = size;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Bounded in flight, as a server's connections bound it.
                while (t * kPerThread + i - ok.load() > 2000) std::this_thread::yield();
                bounded->SubmitUpload(MakeUpload(Uid("w", (t * kPerThread + i) % kPlayers), t * kPerThread + i),
                                    [&](WriteOutcome o, bool f) { ok += !f && o == WriteOutcome::Ok; });
            }
        });
    }
    for (auto& th : threads) th.join();
    bounded.reset();
    writing = false;
    watch.join();
    EXPECT_EQ(ok.load(), kThreads * kPerThread);
    // Near 3 MB here when the log starts over; about 13 MB when it never
    // does (the writer's idle moments alone let it now and then).
    EXPECT_LT(largest.load(), 6 << 20);
    store_ = db_->Open();
    EXPECT_EQ(store().CountAbove(-1), kPlayers);
    EXPECT_EQ(store().Check(), "");
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreQueueTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), KindName);

}  // namespace
}  // namespace qv::test
