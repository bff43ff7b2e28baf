#pragma once
// The store logic shared by SQLite and PostgreSQL: the same statements, the
// same write path. A backend opens sessions (connections) that run the named
// statements below; everything else lives here.
//
// Writes are queued to a writer thread that takes every write waiting,
// applies them in one transaction and commits: group commit, so many uploads
// share one disk flush. SQLite has one writer; PostgreSQL several, each
// owning a share of the players, so that the database works on several
// transactions at once while one player's writes keep their order. A batch that fails is retried one write at a time, so
// one bad write never fails its neighbours. When the backend's COMMIT does
// not wait for the disk (SQLite with synchronous=NORMAL), a syncer thread
// flushes the log while the writer commits the next batch, and a batch is
// acknowledged only after a flush that began after its COMMIT has finished.
// Each batch's callers are answered from one thread in one pass.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "Store.h"

namespace qv::server {

enum class Stmt : int {
    FindByUidHash,
    FindByAlias,
    UidHashTaken,
    AliasTaken,
    UpdateOwn,
    UpdateOwnSameCount,
    InsertOwn,
    FightByAlias,
    FightByUidHash,
    Ranking,
    NearSameUp,
    NearAbove,
    NearSameDown,
    NearBelow,
    MaxId,
    CountAbove,
    GroupCounts,
    HistCounts,
    BadFightCounts,
    // The abuse rules' state: what was served to whom, the fight results
    // counted per source and alias, the new ids per source.
    MarkServed,
    WasServed,
    LockServed,
    CountFights,
    AddFightSeen,
    CountNewIds,
    LockNewIds,
    AddNewId,
    PruneServed,
    PruneFights,
    PruneNewIds,
    // Where writers run side by side (PostgreSQL): held by one transaction
    // at a time until its commit, by those that may change the players per
    // reincarnation count, whose rows they would otherwise lock in any order
    // (and deadlock). Reads of the counts do not wait for it.
    LockCounts,
    Count_
};
inline constexpr int kStmtCount = static_cast<int>(Stmt::Count_);

// The statement text, with $1, $2, ... placeholders; a name for prepared-
// statement caches.
const char* SqlText(Stmt s);
const char* SqlName(Stmt s);

using SqlValue = std::variant<std::int64_t, std::string>;

class SqlRow {
public:
    virtual ~SqlRow() = default;
    virtual std::int64_t Int(int col) const = 0;
    virtual std::string Text(int col) const = 0;
};
using RowFn = std::function<void(const SqlRow&)>;

// One connection, used by one thread at a time. Every call throws StoreError
// on failure.
class ISqlSession {
public:
    virtual ~ISqlSession() = default;
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;  // never throws; harmless outside a transaction
    // Runs a prepared statement; onRow sees each result row. Returns the rows
    // changed by an INSERT or UPDATE.
    std::int64_t Run(Stmt s, std::initializer_list<SqlValue> params, const RowFn& onRow = {}) {
        return RunWith(s, std::span<const SqlValue>(params.begin(), params.size()), onRow);
    }
    virtual std::int64_t RunWith(Stmt s, std::span<const SqlValue> params, const RowFn& onRow) = 0;
    // Runs `s` once for each parameter list, with the same effect as running
    // them one after another in that order; the caller makes sure that no run
    // depends on another (no two change the same row). Returns the rows each
    // run changed. This form runs them one by one; a backend across a network
    // may send them all as one statement.
    virtual std::vector<std::int64_t> RunEach(Stmt s, const std::vector<std::vector<SqlValue>>& each);
};

// The flush that makes committed transactions durable, for a backend whose
// COMMIT returns before the disk has them. Sync and Checkpoint are each
// called from one thread of their own, concurrently with the writer.
class ISqlLog {
public:
    virtual ~ISqlLog() = default;
    // Every transaction committed before this call began is on disk when it
    // returns; throws StoreError when the flush failed.
    virtual void Sync() = 0;
    // Moves committed pages from the log into the database without taking
    // the writer's lock. writerHeld: the store holds its writer between two
    // transactions meanwhile, so this one copies the whole log and the next
    // transaction starts it over; past its size setting it is truncated too.
    // True (beside the writer) when the log has grown enough that it should
    // start over: the store then holds the writer for one more call.
    virtual bool Checkpoint(bool writerHeld) = 0;
};

class ISqlBackend {
public:
    virtual ~ISqlBackend() = default;
    // A new connection; the first writer also creates the schema.
    virtual std::unique_ptr<ISqlSession> Open(bool writer) = 0;
    // The database engine's own integrity check: "" when it passes.
    virtual std::string EngineCheck(ISqlSession& session) = 0;
    // Readers in a shared pool (network connections are dear), or one per
    // calling thread with no lock on the way (a local file).
    virtual std::size_t MaxReaders() const = 0;
    virtual bool ReaderPerThread() const = 0;
    virtual bool ReadsBlock() const = 0;
    // Another process may write the same database at once: the abuse rules
    // then lock what they count.
    virtual bool SharedWriters() const = 0;
    // Writer connections of one store, each with a thread of its own: 1 where
    // the database takes one writer at a time.
    virtual std::size_t Writers() const = 0;
    // nullptr when COMMIT itself is durable. Called once, after the writer
    // has opened.
    virtual std::unique_ptr<ISqlLog> OpenLog() = 0;
};

// What the write pipeline does, in order, for tests of its ordering. The
// calls come from the writer and syncer threads; `n` numbers the commits,
// `sync` the flushes.
class IStoreObserver {
public:
    virtual ~IStoreObserver() = default;
    virtual void Committed(std::uint64_t n) = 0;
    virtual void SyncBegan(std::uint64_t sync) = 0;
    virtual void SyncEnded(std::uint64_t sync) = 0;
    virtual void Acknowledged(std::uint64_t n) = 0;
};

class SqlStore final : public IStore {
public:
    // Opens the writer (creating the schema) at once; throws StoreError. The
    // observer, when given, must outlive the store.
    SqlStore(std::unique_ptr<ISqlBackend> backend, AliasKey key, IStoreObserver* observer = nullptr);
    ~SqlStore() override;

    std::optional<PlayerRow> FindOwner(const std::string& uid) override;
    std::optional<PlayerRow> FindByAlias(const std::string& alias) override;
    std::vector<PlayerRow> Ranking(int limit) override;
    std::vector<PlayerRow> Near(std::int64_t tensei, int count, std::uint64_t pick) override;
    std::int64_t CountAbove(std::int64_t tensei) override;
    WriteOutcome SaveUpload(const Upload& upload) override;
    WriteOutcome AddFight(const FightResult& result) override;
    void SubmitUpload(Upload upload, WriteDone done) override;
    void SubmitFight(FightResult result, WriteDone done) override;
    std::vector<PlayerRow> NearFor(const std::string& source, std::int64_t tensei, int count, std::uint64_t pick,
                                   std::int64_t now) override;
    void SetLimits(const AbuseLimits& limits) override;
    bool ReadsBlock() const override { return readsBlock_; }
    std::string Check() override;
    std::uint64_t WriteGeneration() const override { return generation_.load(std::memory_order_acquire); }

    struct ReaderRegistry;

private:
    // The aliases one opponent list showed a source.
    struct Served {
        std::string source;
        std::vector<std::string> aliases;
        std::int64_t now = 0;
    };
    // What the one statement for unchanged reincarnation counts did to an
    // upload in the current transaction.
    enum class SameCount : std::uint8_t { Untried, Missed, Applied };
    struct Op {
        std::variant<Upload, FightResult, Served> what;
        std::string hash;  // of the upload's uid or the fight's target, made by the caller
        WriteDone done;    // empty for Served
        WriteOutcome outcome = WriteOutcome::NotFound;
        bool failed = false;
        SameCount sameCount = SameCount::Untried;  // uploads: see ApplySameCountUploads
    };
    // Committed writes waiting for the flush that makes them durable.
    struct Committed {
        std::uint64_t n = 0;
        std::vector<Op> ops;
    };

    template <class F> auto WithReader(F&& f);
    template <class F> auto WithPooledReader(F&& f);
    template <class F> auto WithThreadReader(F&& f);
    // fresh: set to whether the session was opened for this call (not pooled).
    std::unique_ptr<ISqlSession> AcquireReader(bool* fresh = nullptr);
    void ReleaseReader(std::unique_ptr<ISqlSession> s, bool broken);
    void DropIdleReaders();

    // A writer thread with its own connection and queue. With several, each
    // takes the players whose id hash falls in it (and the fights and served
    // records of the aliases that do), so one player's writes keep their
    // order and never wait for one another across writers.
    struct Lane {
        std::unique_ptr<ISqlSession> writer;  // its thread only
        std::int64_t lastPrune = 0;           // its thread only; only the first lane prunes
        std::vector<Op> queue;                // queueMutex_
        std::condition_variable ready;
        bool idle = false;  // queueMutex_
        std::thread thread;
    };
    std::size_t LaneOf(const std::string& hash) const;
    void Enqueue(Op op);
    void EnqueueLocked(Op& op, Lane& lane);
    WriteOutcome Wait(Op op);
    void WriterLoop(Lane& lane);
    void SyncerLoop();
    void CheckpointLoop();
    // retried: this batch already failed once (then a failure is final).
    void ApplyBatch(Lane& lane, std::vector<Op>& ops, std::size_t first, std::size_t count, bool retried = false);
    void ApplyOp(ISqlSession& s, Op& op);
    // sameCountTried: the update for an unchanged reincarnation count already
    // found nothing in this transaction.
    WriteOutcome ApplyUpload(ISqlSession& s, const Upload& u, const std::string& hash, bool sameCountTried);
    void ApplySameCountUploads(ISqlSession& s, std::vector<Op>& ops, const std::vector<std::size_t>& order);
    static std::vector<SqlValue> UploadParams(const Upload& u, const std::string& hash);
    WriteOutcome ApplyFight(ISqlSession& s, const FightResult& f, const std::string& hash);
    void ApplyServed(ISqlSession& s, const Served& served);
    void Prune(ISqlSession& s, std::int64_t now);
    static void Answer(std::vector<Op>& ops, bool failed);

    std::unique_ptr<ISqlBackend> backend_;
    AliasKey key_;
    IStoreObserver* observer_;
    const bool readsBlock_;
    const bool sharedWriters_;

    std::atomic<bool> requireServed_{true};
    std::atomic<int> fightsPerAliasHour_{3};
    std::atomic<int> newIdsPerHour_{100};

    // Pooled readers (PostgreSQL).
    std::mutex readersMutex_;
    std::condition_variable readersFree_;
    std::vector<std::unique_ptr<ISqlSession>> idleReaders_;
    std::size_t openReaders_ = 0;
    // Readers of one thread each (SQLite): owned here, found through a
    // thread-local cache under this store's serial number, which no later
    // store reuses.
    std::shared_ptr<ReaderRegistry> registry_;
    const std::uint64_t serial_;

    std::vector<std::unique_ptr<Lane>> lanes_;
    std::atomic<std::uint64_t> commits_{0};
    std::mutex queueMutex_;
    bool stopping_ = false;

    std::unique_ptr<ISqlLog> log_;
    std::mutex syncMutex_;
    std::condition_variable syncReady_;
    std::vector<Committed> unsynced_;
    bool writerDone_ = false;
    // The checkpoint thread holds the (only) writer between two batches for
    // a moment, so that one checkpoint catches up with the whole log.
    bool holdWriter_ = false;  // queueMutex_
    std::condition_variable writerHeld_;
    std::condition_variable checkpointWake_;
    bool syncerDone_ = false;

    std::atomic<std::uint64_t> generation_{0};
    std::thread syncerThread_, checkpointThread_;
};

// The tables and indexes both engines share, in an engine's own words for
// the row id column and a 64-bit integer.
std::string PlayersSchema(const std::string& idColumn, const std::string& intType);

struct SqliteOptions {
    // The log's bound. It starts over from its beginning once it holds half
    // of this, which costs the writer one pause of a checkpoint's flushes (a
    // smaller bound: more pauses, a longer tail of upload times; at 70,000
    // uploads a second half a gigabyte lasts a few seconds); past the
    // whole of it, a checkpoint waits for readers and truncates it.
    std::int64_t walLimitBytes = StoreOptions{}.walLimitBytes;
    // Each reader's memory map of the file; every flush walks the mappings,
    // so they stay small.
    std::int64_t readerMmapBytes = 0;
};

// Backends (SqliteStore.cpp, PgStore.cpp).
std::unique_ptr<ISqlBackend> MakeSqliteBackend(const std::string& path, const SqliteOptions& options = {});
std::unique_ptr<ISqlBackend> MakePgBackend(const std::string& url, std::size_t writers = StoreOptions{}.pgWriters,
                                           std::size_t readers = StoreOptions{}.pgReaders);

}  // namespace qv::server
