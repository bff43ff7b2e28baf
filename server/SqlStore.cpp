#include "SqlStore.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <map>

#include <pthread.h>

#include "online/Protocol.h"
#include "platform/Log.h"

namespace qv::server {
namespace {

// Fight counts stop at 2^31 - 1 (clients read them as 32-bit integers); the
// same SQL on both engines.
#define QV_SATURATING_FIGHT                                                              \
    "res_battle = CASE WHEN res_battle < 2147483647 THEN res_battle + 1 ELSE res_battle END, " \
    "res_win = CASE WHEN res_win < 2147483647 THEN res_win + $2 ELSE res_win END, "              \
    "res_lose = CASE WHEN res_lose < 2147483647 THEN res_lose + $3 ELSE res_lose END"
#define QV_PLAYER_COLUMNS                                                                                  \
    "id, alias, name, heroimage, tenseicount, mugenstage, kakin, tap, boss, kakera, crystal, own_battle, " \
    "own_win, own_lose, res_battle, res_win, res_lose, localnum, updated"

struct StmtDef {
    const char* name;
    const char* sql;
};

// Indexed by Stmt. The same text serves both engines.
constexpr StmtDef kStatements[kStmtCount] = {
    {"find_uid", "SELECT " QV_PLAYER_COLUMNS " FROM players WHERE uid_hash = $1"},
    {"find_alias", "SELECT " QV_PLAYER_COLUMNS " FROM players WHERE alias = $1"},
    {"uid_taken", "SELECT 1 FROM players WHERE uid_hash = $1"},
    {"alias_taken", "SELECT 1 FROM players WHERE alias = $1"},
    {"update_own",
     "UPDATE players SET name = $2, heroimage = $3, tenseicount = $4, mugenstage = $5, kakin = $6, tap = $7, "
     "boss = $8, kakera = $9, crystal = $10, own_battle = $11, own_win = $12, own_lose = $13, localnum = $14, "
     "updated = $15 WHERE uid_hash = $1"},
    // The common upload, whose reincarnation count has not changed: without
    // that column in SET, the engines leave its index and the count trigger
    // alone (one page fewer written per upload).
    {"update_own_same",
     "UPDATE players SET name = $2, heroimage = $3, mugenstage = $5, kakin = $6, tap = $7, "
     "boss = $8, kakera = $9, crystal = $10, own_battle = $11, own_win = $12, own_lose = $13, localnum = $14, "
     "updated = $15 WHERE uid_hash = $1 AND tenseicount = $4"},
    // ON CONFLICT: another server process may have created the same player
    // between our look-up and this insert.
    {"insert_own",
     "INSERT INTO players (uid_hash, alias, name, heroimage, tenseicount, mugenstage, kakin, tap, boss, kakera, "
     "crystal, own_battle, own_win, own_lose, res_battle, res_win, res_lose, localnum, updated) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, 0, 0, 0, $15, $16) "
     "ON CONFLICT (uid_hash) DO UPDATE SET name = excluded.name, heroimage = excluded.heroimage, "
     "tenseicount = excluded.tenseicount, mugenstage = excluded.mugenstage, kakin = excluded.kakin, "
     "tap = excluded.tap, boss = excluded.boss, kakera = excluded.kakera, crystal = excluded.crystal, "
     "own_battle = excluded.own_battle, own_win = excluded.own_win, own_lose = excluded.own_lose, "
     "localnum = excluded.localnum, updated = excluded.updated"},
    {"fight_alias",
     "UPDATE players SET " QV_SATURATING_FIGHT " "
     "WHERE alias = $1"},
    {"fight_uid",
     "UPDATE players SET " QV_SATURATING_FIGHT " "
     "WHERE uid_hash = $1"},
    {"ranking",
     "SELECT " QV_PLAYER_COLUMNS " FROM players ORDER BY tenseicount DESC, mugenstage DESC, tap DESC, id LIMIT $1"},
    // Each an exact range of the (tenseicount, id) index: no rows skipped.
    {"near_same_up",
     "SELECT " QV_PLAYER_COLUMNS " FROM players WHERE tenseicount = $1 AND id >= $2 ORDER BY id LIMIT $3"},
    {"near_above", "SELECT " QV_PLAYER_COLUMNS " FROM players WHERE tenseicount > $1 ORDER BY tenseicount, id LIMIT $2"},
    {"near_same_down",
     "SELECT " QV_PLAYER_COLUMNS " FROM players WHERE tenseicount = $1 AND id < $2 ORDER BY id DESC LIMIT $3"},
    {"near_below",
     "SELECT " QV_PLAYER_COLUMNS " FROM players WHERE tenseicount < $1 ORDER BY tenseicount DESC, id DESC LIMIT $2"},
    {"max_id", "SELECT COALESCE(MAX(id), 0) FROM players"},
    {"count_above", "SELECT COALESCE(SUM(players), 0) FROM tensei_hist WHERE tenseicount > $1"},
    {"group_counts", "SELECT tenseicount, COUNT(*) FROM players GROUP BY tenseicount"},
    {"hist_counts", "SELECT tenseicount, players FROM tensei_hist WHERE players <> 0"},
    {"bad_fights", "SELECT COUNT(*) FROM players WHERE res_win + res_lose <> res_battle"},
    // A later list never moves a record back in time (servers' clocks differ).
    {"mark_served",
     "INSERT INTO served (source, alias, at) VALUES ($1, $2, $3) ON CONFLICT (source, alias) DO UPDATE SET "
     "at = CASE WHEN excluded.at > served.at THEN excluded.at ELSE served.at END"},
    {"was_served", "SELECT 1 FROM served WHERE source = $1 AND alias = $2 AND at > $3"},
    // The same test, and the row stays locked until the commit: another
    // process counting this source and alias waits, then sees our count.
    {"lock_served", "UPDATE served SET at = at WHERE source = $1 AND alias = $2 AND at > $3"},
    {"count_fights", "SELECT COUNT(*) FROM fights_seen WHERE source = $1 AND alias = $2 AND at > $3"},
    {"add_fight_seen", "INSERT INTO fights_seen (source, alias, at) VALUES ($1, $2, $3)"},
    {"count_new_ids", "SELECT COUNT(*) FROM new_ids WHERE source = $1 AND at > $2"},
    {"lock_new_ids", "UPDATE new_ids SET at = at WHERE source = $1 AND at > $2"},
    {"add_new_id", "INSERT INTO new_ids (source, at) VALUES ($1, $2)"},
    {"prune_served", "DELETE FROM served WHERE at <= $1"},
    {"prune_fights", "DELETE FROM fights_seen WHERE at <= $1"},
    {"prune_new_ids", "DELETE FROM new_ids WHERE at <= $1"},
    {"lock_counts", "LOCK TABLE tensei_hist IN SHARE ROW EXCLUSIVE MODE"},
};

PlayerRow ReadPlayer(const SqlRow& r) {
    PlayerRow p;
    p.id = r.Int(0);
    p.alias = r.Text(1);
    p.name = r.Text(2);
    p.heroimage = r.Int(3);
    p.tenseicount = r.Int(4);
    p.mugenstage = r.Int(5);
    p.kakin = r.Int(6);
    p.tap = r.Int(7);
    p.boss = r.Int(8);
    p.kakera = r.Int(9);
    p.crystal = r.Int(10);
    p.ownBattle = r.Int(11);
    p.ownWin = r.Int(12);
    p.ownLose = r.Int(13);
    p.resBattle = r.Int(14);
    p.resWin = r.Int(15);
    p.resLose = r.Int(16);
    p.localnum = r.Int(17);
    p.updated = r.Int(18);
    return p;
}

std::optional<PlayerRow> FindOne(ISqlSession& s, Stmt stmt, const std::string& key) {
    std::optional<PlayerRow> out;
    s.Run(stmt, {key}, [&](const SqlRow& r) { out = ReadPlayer(r); });
    return out;
}

std::vector<PlayerRow> FindMany(ISqlSession& s, Stmt stmt, std::initializer_list<SqlValue> params) {
    std::vector<PlayerRow> out;
    s.Run(stmt, params, [&](const SqlRow& r) { out.push_back(ReadPlayer(r)); });
    return out;
}

bool Exists(ISqlSession& s, Stmt stmt, const std::string& key) {
    bool found = false;
    s.Run(stmt, {key}, [&](const SqlRow&) { found = true; });
    return found;
}

std::int64_t Scalar(ISqlSession& s, Stmt stmt, std::initializer_list<SqlValue> params) {
    std::int64_t v = 0;
    s.Run(stmt, params, [&](const SqlRow& r) { v = r.Int(0); });
    return v;
}

std::map<std::int64_t, std::int64_t> Counts(ISqlSession& s, Stmt stmt) {
    std::map<std::int64_t, std::int64_t> out;
    s.Run(stmt, {}, [&](const SqlRow& r) { out[r.Int(0)] = r.Int(1); });
    return out;
}

constexpr std::size_t kMaxBatch = 2048;
constexpr int kAliasAttempts = 16;
// The abuse rules look back this far; older rows are pruned.
constexpr std::int64_t kWindowSeconds = 3600;
constexpr std::int64_t kPruneEverySeconds = 60;
constexpr std::size_t kMaxQueuedLists = 1 << 16;
// Checkpoint passes beside the writer before one holds it: the pause of the
// held one is about as long as the last of them.
constexpr int kCatchUpPasses = 6;
constexpr auto kShortPass = std::chrono::milliseconds(4);

std::atomic<std::uint64_t> gNextSerial{1};

// One thread's readers, one per live store, found by the store's serial
// number. At thread exit each goes back to its store to be closed there,
// unless the store has gone (it closed them all then).
struct ThreadReader {
    std::uint64_t serial;
    std::weak_ptr<SqlStore::ReaderRegistry> registry;
    ISqlSession* session;
};
struct ThreadReaders {
    std::vector<ThreadReader> list;
    ~ThreadReaders();
};
thread_local ThreadReaders tReaders;

}  // namespace

std::vector<std::int64_t> ISqlSession::RunEach(Stmt s, const std::vector<std::vector<SqlValue>>& each) {
    std::vector<std::int64_t> changed;
    changed.reserve(each.size());
    for (const auto& params : each) changed.push_back(RunWith(s, params, {}));
    return changed;
}

const char* SqlText(Stmt s) { return kStatements[static_cast<int>(s)].sql; }
const char* SqlName(Stmt s) { return kStatements[static_cast<int>(s)].name; }

std::string PlayersSchema(const std::string& idColumn, const std::string& intType) {
    std::string columns;
    for (const char* c : {"heroimage", "tenseicount", "mugenstage", "kakin", "tap", "boss", "kakera", "crystal",
                          "own_battle", "own_win", "own_lose", "res_battle", "res_win", "res_lose", "localnum", "updated"})
        columns += std::string(",\n  ") + c + " " + intType + " NOT NULL";
    return "CREATE TABLE IF NOT EXISTS players (\n  id " + idColumn +
           ",\n  uid_hash TEXT NOT NULL UNIQUE,\n  alias TEXT NOT NULL UNIQUE,\n  name TEXT NOT NULL" + columns +
           ");\n"
           "CREATE INDEX IF NOT EXISTS players_rank ON players (tenseicount DESC, mugenstage DESC, tap DESC, id);\n"
           "CREATE INDEX IF NOT EXISTS players_near ON players (tenseicount, id);\n"
           // Players per reincarnation count, kept by triggers in the same
           // transaction, so a rank is a sum over the distinct counts above
           // it, not a table scan.
           "CREATE TABLE IF NOT EXISTS tensei_hist (tenseicount " + intType + " PRIMARY KEY, players " + intType +
           " NOT NULL);\n"
           // The abuse rules' last hour, pruned by `at` (the server clock).
           "CREATE TABLE IF NOT EXISTS served (source TEXT NOT NULL, alias TEXT NOT NULL, at " + intType +
           " NOT NULL, PRIMARY KEY (source, alias));\n"
           "CREATE INDEX IF NOT EXISTS served_at ON served (at);\n"
           "CREATE TABLE IF NOT EXISTS fights_seen (source TEXT NOT NULL, alias TEXT NOT NULL, at " + intType +
           " NOT NULL);\n"
           "CREATE INDEX IF NOT EXISTS fights_seen_key ON fights_seen (source, alias, at);\n"
           "CREATE INDEX IF NOT EXISTS fights_seen_at ON fights_seen (at);\n"
           "CREATE TABLE IF NOT EXISTS new_ids (source TEXT NOT NULL, at " + intType + " NOT NULL);\n"
           "CREATE INDEX IF NOT EXISTS new_ids_key ON new_ids (source, at);\n"
           "CREATE INDEX IF NOT EXISTS new_ids_at ON new_ids (at);\n";
}

std::string FirstLine(const std::string& text) {
    const auto nl = text.find('\n');
    return nl == std::string::npos ? text : text.substr(0, nl);
}

// The readers of the per-thread kind, owned by their store so that they
// close with it whichever threads opened them.
struct SqlStore::ReaderRegistry {
    std::mutex mutex;
    std::vector<std::unique_ptr<ISqlSession>> open;
    bool closed = false;

    ISqlSession* Add(std::unique_ptr<ISqlSession> s) {
        std::lock_guard lock(mutex);
        if (closed) throw StoreError("the store is closing");
        open.push_back(std::move(s));
        return open.back().get();
    }
    void Remove(ISqlSession* s) {
        std::unique_ptr<ISqlSession> gone;
        std::lock_guard lock(mutex);
        for (auto& o : open) {
            if (o.get() == s) {
                gone = std::move(o);
                o = std::move(open.back());
                open.pop_back();
                break;
            }
        }
    }
    void CloseAll() {
        std::lock_guard lock(mutex);
        closed = true;
        open.clear();
    }
};

namespace {
ThreadReaders::~ThreadReaders() {
    for (auto& r : list) {
        if (auto registry = r.registry.lock()) registry->Remove(r.session);
    }
}
}  // namespace

SqlStore::SqlStore(std::unique_ptr<ISqlBackend> backend, AliasKey key, IStoreObserver* observer)
    : backend_(std::move(backend)),
      key_(std::move(key)),
      observer_(observer),
      readsBlock_(backend_->ReadsBlock()),
      sharedWriters_(backend_->SharedWriters()),
      registry_(std::make_shared<ReaderRegistry>()),
      serial_(gNextSerial.fetch_add(1)) {
    const std::size_t writers = std::max<std::size_t>(1, backend_->Writers());
    for (std::size_t i = 0; i < writers; ++i) {
        lanes_.push_back(std::make_unique<Lane>());
        lanes_.back()->writer = backend_->Open(true);
    }
    // The log's flush and checkpoints follow the one writer of a file.
    log_ = writers == 1 ? backend_->OpenLog() : nullptr;
    for (auto& lane : lanes_) {
        lane->thread = std::thread([this, l = lane.get()] {
            pthread_setname_np(pthread_self(), "qv-writer");
            WriterLoop(*l);
        });
    }
    if (log_) {
        syncerThread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "qv-syncer");
            SyncerLoop();
        });
        checkpointThread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "qv-checkpoint");
            CheckpointLoop();
        });
    }
}

SqlStore::~SqlStore() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    for (auto& lane : lanes_) lane->ready.notify_all();
    for (auto& lane : lanes_) lane->thread.join();  // every queued write applied
    {
        std::lock_guard lock(syncMutex_);
        writerDone_ = true;
    }
    syncReady_.notify_one();
    if (syncerThread_.joinable()) syncerThread_.join();  // answers the last
    if (checkpointThread_.joinable()) checkpointThread_.join();
    registry_->CloseAll();
    log_.reset();
    lanes_.clear();  // last: the final checkpoint
}

void SqlStore::SetLimits(const AbuseLimits& limits) {
    requireServed_.store(limits.requireServed);
    fightsPerAliasHour_.store(std::max(limits.fightsPerAliasHour, 0));
    newIdsPerHour_.store(std::max(limits.newIdsPerHour, 0));
}

std::unique_ptr<ISqlSession> SqlStore::AcquireReader(bool* fresh) {
    std::unique_lock lock(readersMutex_);
    readersFree_.wait(lock, [&] { return !idleReaders_.empty() || openReaders_ < backend_->MaxReaders(); });
    if (!idleReaders_.empty()) {
        auto s = std::move(idleReaders_.back());
        idleReaders_.pop_back();
        if (fresh) *fresh = false;
        return s;
    }
    if (fresh) *fresh = true;
    ++openReaders_;
    lock.unlock();
    try {
        return backend_->Open(false);
    } catch (...) {
        ReleaseReader(nullptr, true);
        throw;
    }
}

void SqlStore::ReleaseReader(std::unique_ptr<ISqlSession> s, bool broken) {
    {
        std::lock_guard lock(readersMutex_);
        if (broken || !s) {
            --openReaders_;
        } else {
            idleReaders_.push_back(std::move(s));
        }
    }
    readersFree_.notify_one();
}

void SqlStore::DropIdleReaders() {
    std::lock_guard lock(readersMutex_);
    openReaders_ -= idleReaders_.size();
    idleReaders_.clear();
    readersFree_.notify_all();
}

template <class F> auto SqlStore::WithReader(F&& f) {
    return backend_->ReaderPerThread() ? WithThreadReader(f) : WithPooledReader(f);
}

// A failed session is dropped rather than reused. When it was a pooled one,
// the database may have restarted under the whole pool: the idle sessions go
// too, and the call is tried once more on a fresh session, so a restart
// costs no request an error.
template <class F> auto SqlStore::WithPooledReader(F&& f) {
    bool fresh = false;
    auto s = AcquireReader(&fresh);
    try {
        auto result = f(*s);
        ReleaseReader(std::move(s), false);
        return result;
    } catch (const std::exception& e) {
        ReleaseReader(std::move(s), true);
        if (fresh) throw;
        Log::Warn("store: a pooled connection failed ({}); trying once more on a new one", FirstLine(e.what()));
        DropIdleReaders();
    }
    s = AcquireReader(&fresh);
    try {
        auto result = f(*s);
        ReleaseReader(std::move(s), false);
        return result;
    } catch (...) {
        ReleaseReader(std::move(s), true);
        throw;
    }
}

// The calling thread's own session: no lock unless it has to be opened.
template <class F> auto SqlStore::WithThreadReader(F&& f) {
    auto& list = tReaders.list;
    const auto open = [&] {
        std::erase_if(list, [](const ThreadReader& r) { return r.registry.expired(); });
        ISqlSession* s = registry_->Add(backend_->Open(false));
        list.push_back({serial_, registry_, s});
        return s;
    };
    const auto drop = [&](ISqlSession* s) {
        std::erase_if(list, [&](const ThreadReader& r) { return r.session == s; });
        registry_->Remove(s);
    };
    ISqlSession* s = nullptr;
    for (const auto& r : list) {
        if (r.serial == serial_) {
            s = r.session;
            break;
        }
    }
    const bool fresh = s == nullptr;
    if (fresh) s = open();
    try {
        return f(*s);
    } catch (const std::exception& e) {
        drop(s);
        if (fresh) throw;
        Log::Warn("store: a reader failed ({}); trying once more on a new one", FirstLine(e.what()));
    }
    s = open();
    try {
        return f(*s);
    } catch (...) {
        drop(s);
        throw;
    }
}

std::optional<PlayerRow> SqlStore::FindOwner(const std::string& uid) {
    const std::string hash = UidHash(uid);
    return WithReader([&](ISqlSession& s) { return FindOne(s, Stmt::FindByUidHash, hash); });
}

std::optional<PlayerRow> SqlStore::FindByAlias(const std::string& alias) {
    return WithReader([&](ISqlSession& s) { return FindOne(s, Stmt::FindByAlias, alias); });
}

std::vector<PlayerRow> SqlStore::Ranking(int limit) {
    return WithReader([&](ISqlSession& s) { return FindMany(s, Stmt::Ranking, {std::int64_t{limit}}); });
}

std::vector<PlayerRow> SqlStore::Near(std::int64_t tensei, int count, std::uint64_t pick) {
    return WithReader([&](ISqlSession& s) {
        // The window starts at (tensei, a random id): among many equal counts
        // each asker meets a different run of players.
        const std::int64_t maxId = Scalar(s, Stmt::MaxId, {});
        const std::int64_t start = maxId > 0 ? static_cast<std::int64_t>(pick % static_cast<std::uint64_t>(maxId)) + 1 : 0;
        // Upwards from (tensei, start) and downwards from just before it.
        auto up = FindMany(s, Stmt::NearSameUp, {tensei, start, std::int64_t{count}});
        if (up.size() < static_cast<std::size_t>(count)) {
            auto more = FindMany(s, Stmt::NearAbove, {tensei, std::int64_t{count} - std::int64_t(up.size())});
            up.insert(up.end(), more.begin(), more.end());
        }
        auto down = FindMany(s, Stmt::NearSameDown, {tensei, start, std::int64_t{count}});
        if (down.size() < static_cast<std::size_t>(count)) {
            auto more = FindMany(s, Stmt::NearBelow, {tensei, std::int64_t{count} - std::int64_t(down.size())});
            down.insert(down.end(), more.begin(), more.end());
        }
        std::vector<PlayerRow> out;
        std::size_t i = 0, j = 0;
        while (out.size() < static_cast<std::size_t>(count) && (i < up.size() || j < down.size())) {
            const bool takeUp = j >= down.size() ||
                                (i < up.size() && std::llabs(up[i].tenseicount - tensei) <=
                                                      std::llabs(down[j].tenseicount - tensei));
            out.push_back(takeUp ? up[i++] : down[j++]);
        }
        return out;
    });
}

std::vector<PlayerRow> SqlStore::NearFor(const std::string& source, std::int64_t tensei, int count,
                                         std::uint64_t pick, std::int64_t now) {
    auto rows = Near(tensei, count, pick);
    if (!source.empty() && !rows.empty() && requireServed_.load(std::memory_order_relaxed)) {
        Served served{source, {}, now};
        served.aliases.reserve(rows.size());
        for (const auto& r : rows) served.aliases.push_back(r.alias);
        // Not waited for: the writer applies it before any fight result
        // queued after it.
        Enqueue(Op{std::move(served), {}, {}});
    }
    return rows;
}

std::int64_t SqlStore::CountAbove(std::int64_t tensei) {
    return WithReader([&](ISqlSession& s) { return Scalar(s, Stmt::CountAbove, {tensei}); });
}

std::string SqlStore::Check() {
    return WithReader([&](ISqlSession& s) -> std::string {
        if (std::string engine = backend_->EngineCheck(s); !engine.empty()) return engine;
        if (Counts(s, Stmt::GroupCounts) != Counts(s, Stmt::HistCounts))
            return "the reincarnation-count index does not match the players";
        if (const auto bad = Scalar(s, Stmt::BadFightCounts, {}); bad != 0)
            return std::to_string(bad) + " players whose fight wins and losses do not add up";
        return "";
    });
}

void SqlStore::SubmitUpload(Upload upload, WriteDone done) {
    std::string hash = UidHash(upload.uid);
    Enqueue(Op{std::move(upload), std::move(hash), std::move(done)});
}

void SqlStore::SubmitFight(FightResult result, WriteDone done) {
    std::string hash = UidHash(result.target);
    Enqueue(Op{std::move(result), std::move(hash), std::move(done)});
}

WriteOutcome SqlStore::SaveUpload(const Upload& upload) {
    return Wait(Op{upload, UidHash(upload.uid), {}});
}

WriteOutcome SqlStore::AddFight(const FightResult& result) {
    return Wait(Op{result, UidHash(result.target), {}});
}

// The blocking forms: the queued path with one small waiter per caller.
WriteOutcome SqlStore::Wait(Op op) {
    struct Waiter {
        std::mutex mutex;
        std::condition_variable cv;
        bool ready = false, failed = false;
        WriteOutcome outcome = WriteOutcome::NotFound;
    } w;
    op.done = [&w](WriteOutcome outcome, bool failed) {
        // Notified under the lock: the waiter cannot leave (and free w)
        // before this is done with it.
        std::lock_guard lock(w.mutex);
        w.outcome = outcome;
        w.failed = failed;
        w.ready = true;
        w.cv.notify_one();
    };
    Enqueue(std::move(op));
    std::unique_lock lock(w.mutex);
    w.cv.wait(lock, [&] { return w.ready; });
    if (w.failed) throw StoreError("write failed");
    return w.outcome;
}

std::size_t SqlStore::LaneOf(const std::string& hash) const {
    if (lanes_.size() == 1) return 0;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < hash.size() && i < 8; ++i) v = v * 31 + static_cast<unsigned char>(hash[i]);
    return v % lanes_.size();
}

void SqlStore::Enqueue(Op op) {
    std::vector<std::pair<Op, Lane*>> parts;
    if (auto* served = std::get_if<Served>(&op.what); served && lanes_.size() > 1) {
        // Each alias's record goes where the fights against that alias go.
        std::vector<Served> split(lanes_.size());
        for (auto& alias : served->aliases) {
            Served& part = split[LaneOf(UidHash(alias))];
            part.aliases.push_back(std::move(alias));
        }
        for (std::size_t i = 0; i < split.size(); ++i) {
            if (split[i].aliases.empty()) continue;
            split[i].source = served->source;
            split[i].now = served->now;
            parts.push_back({Op{std::move(split[i]), {}, {}}, lanes_[i].get()});
        }
    } else {
        Lane* lane = lanes_[LaneOf(op.hash)].get();
        parts.push_back({std::move(op), lane});
    }
    {
        std::lock_guard lock(queueMutex_);
        for (auto& [part, lane] : parts) EnqueueLocked(part, *lane);
    }
    for (auto& [part, lane] : parts) {
        if (part.done) {
            part.done(WriteOutcome::NotFound, true);  // the store is closing
        } else {
            lane->ready.notify_one();
        }
    }
}

// Leaves op.done set when the write was not queued.
void SqlStore::EnqueueLocked(Op& op, Lane& lane) {
    // Opponent lists are not waited for, so nothing else bounds them: a
    // flood of lists is dropped (its fights then count as not served)
    // rather than grow the queue without end.
    const bool dropped = !op.done && lane.queue.size() >= kMaxQueuedLists;
    if (!stopping_ && !dropped) {
        lane.queue.push_back(std::move(op));
        op.done = nullptr;
    }
}

void SqlStore::Answer(std::vector<Op>& ops, bool failed) {
    for (Op& op : ops) {
        if (!op.done) continue;
        try {
            op.done(failed || op.failed ? WriteOutcome::NotFound : op.outcome, failed || op.failed);
        } catch (const std::exception& e) {
            Log::Error("store: a write's completion threw: {}", FirstLine(e.what()));
        }
        op.done = nullptr;  // releases what the callback holds now, not with the next batch
    }
}

void SqlStore::WriterLoop(Lane& lane) {
    std::vector<Op> batch;
    for (;;) {
        {
            std::unique_lock lock(queueMutex_);
            lane.idle = true;
            writerHeld_.notify_all();
            lane.ready.wait(lock, [&] { return !holdWriter_ && (stopping_ || !lane.queue.empty()); });
            lane.idle = false;
            if (lane.queue.empty()) break;  // stopping, and every write applied
            batch.swap(lane.queue);
        }
        for (std::size_t first = 0; first < batch.size(); first += kMaxBatch) {
            const std::size_t count = std::min(kMaxBatch, batch.size() - first);
            ApplyBatch(lane, batch, first, count);
            std::vector<Op> chunk;
            if (count == batch.size()) {
                chunk.swap(batch);
            } else {
                chunk.assign(std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(first)),
                             std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(first + count)));
            }
            // Only player data moves the generation (the served records
            // would empty every cache at each opponent list).
            if (std::any_of(chunk.begin(), chunk.end(),
                            [](const Op& op) { return !op.failed && !std::holds_alternative<Served>(op.what); }))
                generation_.fetch_add(1, std::memory_order_release);
            const std::uint64_t n = commits_.fetch_add(1, std::memory_order_release) + 1;
            if (observer_) observer_->Committed(n);
            if (!log_) {
                if (observer_) observer_->Acknowledged(n);
                Answer(chunk, false);
                continue;
            }
            {
                std::lock_guard lock(syncMutex_);
                unsynced_.push_back({n, std::move(chunk)});
            }
            syncReady_.notify_one();
        }
        batch.clear();
    }
}

// Takes every committed batch waiting, so the flush begins after all their
// COMMITs; while it runs, the writer commits the next ones.
void SqlStore::SyncerLoop() {
    std::vector<Committed> taken;
    std::uint64_t syncs = 0;
    for (;;) {
        {
            std::unique_lock lock(syncMutex_);
            syncReady_.wait(lock, [&] { return writerDone_ || !unsynced_.empty(); });
            if (unsynced_.empty()) break;
            taken.swap(unsynced_);
        }
        const std::uint64_t sync = ++syncs;
        if (observer_) observer_->SyncBegan(sync);
        bool failed = false;
        try {
            log_->Sync();
        } catch (const std::exception& e) {
            // Whether these writes reached the disk is unknown: none is
            // acknowledged (503, the client sends again).
            Log::Error("store: the log flush failed: {}", FirstLine(e.what()));
            failed = true;
        }
        if (observer_) observer_->SyncEnded(sync);
        for (auto& c : taken) {
            if (observer_) observer_->Acknowledged(c.n);
            Answer(c.ops, failed);
        }
        taken.clear();
    }
    {
        std::lock_guard lock(syncMutex_);
        syncerDone_ = true;
    }
    checkpointWake_.notify_one();
}

// Checkpoints off the writer's path, a few times a second while writes come.
// SQLite starts the log over only for a transaction that began after a
// checkpoint had copied all of it; under steady writes that never happens by
// itself and the log would only grow. So after one that copied most of it
// beside the writer (and a second, shorter one), the writer is held between
// two batches while a last one copies the little that came since.
void SqlStore::CheckpointLoop() {
    std::uint64_t done = 0;
    for (;;) {
        {
            std::unique_lock lock(syncMutex_);
            if (checkpointWake_.wait_for(lock, std::chrono::milliseconds(50), [&] { return syncerDone_; })) return;
        }
        const std::uint64_t now = commits_.load(std::memory_order_acquire);
        if (now == done) continue;
        done = now;
        try {
            if (!log_->Checkpoint(false)) continue;
            // Again beside the writer, each pass copying what came during
            // the one before, until a pass is short: the held one then has
            // only what came during that pass to copy.
            for (int pass = 0; pass < kCatchUpPasses; ++pass) {
                const auto began = std::chrono::steady_clock::now();
                log_->Checkpoint(false);
                if (std::chrono::steady_clock::now() - began < kShortPass) break;
            }
            {
                std::unique_lock lock(queueMutex_);
                holdWriter_ = true;
                writerHeld_.wait(lock, [&] { return lanes_.front()->idle || stopping_; });
            }
            struct Release {
                SqlStore* store;
                ~Release() {
                    {
                        std::lock_guard lock(store->queueMutex_);
                        store->holdWriter_ = false;
                    }
                    store->lanes_.front()->ready.notify_all();
                }
            } release{this};
            log_->Checkpoint(true);
        } catch (const std::exception& e) {
            Log::Warn("store: a checkpoint failed ({}); the next one tries again", FirstLine(e.what()));
        }
    }
}

void SqlStore::ApplyBatch(Lane& lane, std::vector<Op>& ops, std::size_t first, std::size_t count, bool retried) {
    std::int64_t newest = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        std::visit([&](const auto& w) { newest = std::max(newest, w.now); }, ops[i].what);
    }
    const bool prune = &lane == lanes_.front().get() && newest - lane.lastPrune >= kPruneEverySeconds;
    try {
        if (!lane.writer) lane.writer = backend_->Open(true);
        lane.writer->Begin();
        if (prune) Prune(*lane.writer, newest);
        // Rows in one order in every process: two writers of one PostgreSQL
        // database that lock the same players in opposite orders deadlock
        // (and wait deadlock_timeout first). Uploads, then served lists, then
        // fights, so that a fight finds a player created or an alias served
        // in the same batch; stable, so that the writes of one row keep their
        // order.
        const auto rank = [](const Op& op) {
            return std::holds_alternative<Upload>(op.what) ? 0 : std::holds_alternative<Served>(op.what) ? 1 : 2;
        };
        std::vector<std::size_t> order(count);
        for (std::size_t i = 0; i < count; ++i) order[i] = first + i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int ra = rank(ops[a]), rb = rank(ops[b]);
            return ra != rb ? ra < rb : ops[a].hash < ops[b].hash;
        });
        ApplySameCountUploads(*lane.writer, ops, order);
        bool countsLocked = !sharedWriters_;
        for (const std::size_t i : order) {
            if (ops[i].sameCount == SameCount::Applied) continue;
            if (!countsLocked && std::holds_alternative<Upload>(ops[i].what)) {
                lane.writer->Run(Stmt::LockCounts, {});
                countsLocked = true;
            }
            ApplyOp(*lane.writer, ops[i]);
        }
        lane.writer->Commit();
    } catch (const std::exception& e) {
        if (lane.writer) lane.writer->Rollback();
        if (!retried) {
            // The connection may have been lost (a database restart): the
            // whole batch once more on a new one.
            Log::Warn("store: a write failed ({}); trying once more on a new connection", FirstLine(e.what()));
            lane.writer.reset();
            ApplyBatch(lane, ops, first, count, true);
            return;
        }
        if (count > 1) {
            // Find the write that fails; the others still go through.
            for (std::size_t i = first; i < first + count; ++i) ApplyBatch(lane, ops, i, 1, true);
            return;
        }
        Log::Error("store: write failed: {}", FirstLine(e.what()));
        lane.writer.reset();  // the connection may be gone; the next batch reopens it
        ops[first].failed = true;
        return;
    }
    if (prune) lane.lastPrune = newest;
}

void SqlStore::Prune(ISqlSession& s, std::int64_t now) {
    const std::int64_t before = now - kWindowSeconds;
    for (Stmt st : {Stmt::PruneServed, Stmt::PruneFights, Stmt::PruneNewIds}) s.Run(st, {before});
}

std::vector<SqlValue> SqlStore::UploadParams(const Upload& u, const std::string& hash) {
    return {hash,   u.name,   u.heroimage, u.tenseicount, u.mugenstage, u.kakin,    u.tap, u.boss,
            u.kakera, u.crystal, u.battle,    u.win,         u.lose,       u.localnum, u.now};
}

// Most uploads leave the reincarnation count as it was: those of each
// player's first write in the batch go in one call. A player's later writes,
// and the uploads this does not apply (new players, changed counts), follow
// one by one in the batch's order, so every row still sees its own writes in
// order; none of these updates changes another row, an alias or an id.
void SqlStore::ApplySameCountUploads(ISqlSession& s, std::vector<Op>& ops, const std::vector<std::size_t>& order) {
    std::vector<std::vector<SqlValue>> each;
    std::vector<std::size_t> at;
    // Uploads come first in the order, each player's together.
    for (std::size_t k = 0; k < order.size(); ++k) {
        Op& op = ops[order[k]];
        const auto* u = std::get_if<Upload>(&op.what);
        if (!u) break;
        op.sameCount = SameCount::Untried;  // from an attempt that was rolled back
        if (k > 0 && ops[order[k - 1]].hash == op.hash) continue;
        each.push_back(UploadParams(*u, op.hash));
        at.push_back(order[k]);
    }
    if (each.empty()) return;
    const std::vector<std::int64_t> changed = s.RunEach(Stmt::UpdateOwnSameCount, each);
    for (std::size_t i = 0; i < at.size(); ++i) {
        Op& op = ops[at[i]];
        op.sameCount = changed[i] > 0 ? SameCount::Applied : SameCount::Missed;
        if (changed[i] > 0) op.outcome = WriteOutcome::Ok;
    }
}

void SqlStore::ApplyOp(ISqlSession& s, Op& op) {
    if (const auto* u = std::get_if<Upload>(&op.what)) {
        op.outcome = ApplyUpload(s, *u, op.hash, op.sameCount == SameCount::Missed);
    } else if (const auto* f = std::get_if<FightResult>(&op.what)) {
        op.outcome = ApplyFight(s, *f, op.hash);
    } else {
        ApplyServed(s, std::get<Served>(op.what));
        op.outcome = WriteOutcome::Ok;
    }
}

WriteOutcome SqlStore::ApplyUpload(ISqlSession& s, const Upload& u, const std::string& hash, bool sameCountTried) {
    const std::vector<SqlValue> params = UploadParams(u, hash);
    if (!sameCountTried && s.RunWith(Stmt::UpdateOwnSameCount, params, {}) > 0) return WriteOutcome::Ok;
    if (s.RunWith(Stmt::UpdateOwn, params, {}) > 0) return WriteOutcome::Ok;
    // A new player. An id that is someone's alias is a public name, not a
    // credential: whoever sends it is not that player.
    if (Exists(s, Stmt::AliasTaken, u.uid)) return WriteOutcome::Refused;
    const int idLimit = newIdsPerHour_.load(std::memory_order_relaxed);
    const bool counted = !u.source.empty() && idLimit > 0;
    if (counted) {
        const std::int64_t since = u.now - kWindowSeconds;
        if (sharedWriters_) s.Run(Stmt::LockNewIds, {u.source, since});
        if (Scalar(s, Stmt::CountNewIds, {u.source, since}) >= idLimit) return WriteOutcome::Limited;
    }
    for (int attempt = 0; attempt < kAliasAttempts; ++attempt) {
        const std::string alias = key_.Alias(u.uid, attempt);
        // Aliases and ids never meet: a read by alias must never reach an owner's record.
        if (protocol::IsPracticeId(alias) || Exists(s, Stmt::AliasTaken, alias) ||
            Exists(s, Stmt::UidHashTaken, UidHash(alias)))
            continue;
        s.Run(Stmt::InsertOwn, {hash, alias, u.name, u.heroimage, u.tenseicount, u.mugenstage, u.kakin, u.tap,
                                u.boss, u.kakera, u.crystal, u.battle, u.win, u.lose, u.localnum, u.now});
        if (counted) s.Run(Stmt::AddNewId, {u.source, u.now});
        return WriteOutcome::Ok;
    }
    throw StoreError("no free alias");
}

WriteOutcome SqlStore::ApplyFight(ISqlSession& s, const FightResult& f, const std::string& hash) {
    const std::int64_t since = f.now - kWindowSeconds;
    if (!f.source.empty() && requireServed_.load(std::memory_order_relaxed)) {
        const bool served = sharedWriters_ ? s.Run(Stmt::LockServed, {f.source, f.target, since}) > 0
                                           : Scalar(s, Stmt::WasServed, {f.source, f.target, since}) > 0;
        if (!served) return WriteOutcome::Limited;
    }
    const int quota = fightsPerAliasHour_.load(std::memory_order_relaxed);
    const bool counted = !f.source.empty() && quota > 0;
    if (counted && Scalar(s, Stmt::CountFights, {f.source, f.target, since}) >= quota) return WriteOutcome::Limited;
    const std::int64_t won = f.defenderWon ? 1 : 0;
    if (s.Run(Stmt::FightByAlias, {f.target, won, 1 - won}) == 0 &&
        s.Run(Stmt::FightByUidHash, {hash, won, 1 - won}) == 0)
        return WriteOutcome::NotFound;
    if (counted) s.Run(Stmt::AddFightSeen, {f.source, f.target, f.now});
    return WriteOutcome::Ok;
}

void SqlStore::ApplyServed(ISqlSession& s, const Served& served) {
    for (const auto& alias : served.aliases) s.Run(Stmt::MarkServed, {served.source, alias, served.now});
}

std::unique_ptr<IStore> OpenStore(const std::string& url, AliasKey key, std::string* why, const StoreOptions& options) {
    try {
        if (url.rfind("sqlite:", 0) == 0) {
            const std::string path = url.substr(7);
            if (path.empty()) {
                *why = "sqlite: needs a file path";
                return nullptr;
            }
            SqliteOptions sqlite;
            sqlite.walLimitBytes = options.walLimitBytes;
            return std::make_unique<SqlStore>(MakeSqliteBackend(path, sqlite), std::move(key));
        }
        if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
            return std::make_unique<SqlStore>(
                MakePgBackend(url, static_cast<std::size_t>(std::max(options.pgWriters, 1)),
                              static_cast<std::size_t>(std::max(options.pgReaders, 1))),
                std::move(key));
        *why = "unknown database URL (use sqlite:PATH or postgresql://...)";
    } catch (const std::exception& e) {
        *why = FirstLine(e.what());
    }
    return nullptr;
}

std::string RedactUrl(const std::string& url) {
    std::string out = url.substr(0, url.find('?'));
    const auto scheme = out.find("://");
    if (scheme == std::string::npos) return out;
    const auto hostStart = scheme + 3;
    const auto at = out.find('@', hostStart);
    const auto slash = out.find('/', hostStart);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) out.erase(hostStart, at + 1 - hostStart);
    return out;
}

}  // namespace qv::server
