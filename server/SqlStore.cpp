#include "SqlStore.h"

#include <algorithm>
#include <cstdlib>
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

}  // namespace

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
           " NOT NULL);\n";
}

std::string FirstLine(const std::string& text) {
    const auto nl = text.find('\n');
    return nl == std::string::npos ? text : text.substr(0, nl);
}

SqlStore::SqlStore(std::unique_ptr<ISqlBackend> backend, AliasKey key)
    : backend_(std::move(backend)), key_(std::move(key)) {
    writer_ = backend_->Open(true);
    writerThread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "qv-writer");
        WriterLoop();
    });
}

SqlStore::~SqlStore() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueReady_.notify_all();
    writerThread_.join();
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

// A failed session is dropped rather than reused. When it was a pooled one,
// the database may have restarted under the whole pool: the idle sessions go
// too, and the call is tried once more on a fresh session, so a restart
// costs no request an error.
template <class F> auto SqlStore::WithReader(F&& f) {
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

std::optional<PlayerRow> SqlStore::FindOwner(const std::string& uid) {
    return WithReader([&](ISqlSession& s) { return FindOne(s, Stmt::FindByUidHash, UidHash(uid)); });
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

WriteOutcome SqlStore::SaveUpload(const Upload& upload) { return Submit(upload); }
WriteOutcome SqlStore::AddFight(const FightResult& result) { return Submit(result); }

WriteOutcome SqlStore::Submit(Op op) {
    Pending p{std::move(op), {}};
    auto future = p.done.get_future();
    {
        std::lock_guard lock(queueMutex_);
        if (stopping_) throw StoreError("the store is closing");
        queue_.push_back(&p);
    }
    queueReady_.notify_one();
    return future.get();  // rethrows StoreError when the write failed
}

void SqlStore::WriterLoop() {
    std::vector<Pending*> batch;
    for (;;) {
        {
            std::unique_lock lock(queueMutex_);
            queueReady_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and every write answered
            const std::size_t n = std::min(queue_.size(), kMaxBatch);
            batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        }
        ApplyBatch(batch);
    }
}

void SqlStore::ApplyBatch(const std::vector<Pending*>& batch, bool retried) {
    std::vector<WriteOutcome> outcomes;
    outcomes.reserve(batch.size());
    try {
        if (!writer_) writer_ = backend_->Open(true);
        writer_->Begin();
        for (Pending* p : batch) outcomes.push_back(ApplyOp(*writer_, p->op));
        writer_->Commit();
    } catch (const std::exception& e) {
        if (writer_) writer_->Rollback();
        if (!retried) {
            // The connection may have been lost (a database restart): the
            // whole batch once more on a new one.
            Log::Warn("store: a write failed ({}); trying once more on a new connection", FirstLine(e.what()));
            writer_.reset();
            ApplyBatch(batch, true);
            return;
        }
        if (batch.size() > 1) {
            // Find the write that fails; the others still go through.
            for (Pending* p : batch) ApplyBatch({p}, true);
            return;
        }
        Log::Error("store: write failed: {}", FirstLine(e.what()));
        writer_.reset();  // the connection may be gone; the next batch reopens it
        batch.front()->done.set_exception(std::make_exception_ptr(StoreError("write failed")));
        return;
    }
    generation_.fetch_add(1, std::memory_order_release);
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i]->done.set_value(outcomes[i]);
}

WriteOutcome SqlStore::ApplyOp(ISqlSession& s, const Op& op) {
    if (const auto* u = std::get_if<Upload>(&op)) return ApplyUpload(s, *u);
    return ApplyFight(s, std::get<FightResult>(op));
}

WriteOutcome SqlStore::ApplyUpload(ISqlSession& s, const Upload& u) {
    const std::string hash = UidHash(u.uid);
    if (s.Run(Stmt::UpdateOwn, {hash, u.name, u.heroimage, u.tenseicount, u.mugenstage, u.kakin, u.tap, u.boss,
                                u.kakera, u.crystal, u.battle, u.win, u.lose, u.localnum, u.now}) > 0)
        return WriteOutcome::Ok;
    // A new player. An id that is someone's alias is a public name, not a
    // credential: whoever sends it is not that player.
    if (Exists(s, Stmt::AliasTaken, u.uid)) return WriteOutcome::Refused;
    for (int attempt = 0; attempt < kAliasAttempts; ++attempt) {
        const std::string alias = key_.Alias(u.uid, attempt);
        // Aliases and ids never meet: a read by alias must never reach an owner's record.
        if (protocol::IsPracticeId(alias) || Exists(s, Stmt::AliasTaken, alias) ||
            Exists(s, Stmt::UidHashTaken, UidHash(alias)))
            continue;
        s.Run(Stmt::InsertOwn, {hash, alias, u.name, u.heroimage, u.tenseicount, u.mugenstage, u.kakin, u.tap,
                                u.boss, u.kakera, u.crystal, u.battle, u.win, u.lose, u.localnum, u.now});
        return WriteOutcome::Ok;
    }
    throw StoreError("no free alias");
}

WriteOutcome SqlStore::ApplyFight(ISqlSession& s, const FightResult& f) {
    const std::int64_t won = f.defenderWon ? 1 : 0;
    if (s.Run(Stmt::FightByAlias, {f.target, won, 1 - won}) > 0) return WriteOutcome::Ok;
    if (s.Run(Stmt::FightByUidHash, {UidHash(f.target), won, 1 - won}) > 0) return WriteOutcome::Ok;
    return WriteOutcome::NotFound;
}

std::unique_ptr<IStore> OpenStore(const std::string& url, AliasKey key, std::string* why) {
    try {
        if (url.rfind("sqlite:", 0) == 0) {
            const std::string path = url.substr(7);
            if (path.empty()) {
                *why = "sqlite: needs a file path";
                return nullptr;
            }
            return std::make_unique<SqlStore>(MakeSqliteBackend(path), std::move(key));
        }
        if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
            return std::make_unique<SqlStore>(MakePgBackend(url), std::move(key));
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
