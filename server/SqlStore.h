#pragma once
// The store logic shared by SQLite and PostgreSQL: the same statements, the
// same write path. A backend opens sessions (connections) that run the named
// statements below; everything else lives here.
//
// Writes go to one writer thread that takes every write waiting, applies them
// in one transaction and commits, then answers each caller: group commit, so
// many uploads share one disk flush. A batch that fails is retried one write
// at a time, so one bad write never fails its neighbours.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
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
    virtual std::int64_t Run(Stmt s, std::initializer_list<SqlValue> params, const RowFn& onRow = {}) = 0;
};

class ISqlBackend {
public:
    virtual ~ISqlBackend() = default;
    // A new connection; the first writer also creates the schema.
    virtual std::unique_ptr<ISqlSession> Open(bool writer) = 0;
    // The database engine's own integrity check: "" when it passes.
    virtual std::string EngineCheck(ISqlSession& session) = 0;
    virtual std::size_t MaxReaders() const = 0;
};

class SqlStore final : public IStore {
public:
    // Opens the writer (creating the schema) at once; throws StoreError.
    SqlStore(std::unique_ptr<ISqlBackend> backend, AliasKey key);
    ~SqlStore() override;

    std::optional<PlayerRow> FindOwner(const std::string& uid) override;
    std::optional<PlayerRow> FindByAlias(const std::string& alias) override;
    std::vector<PlayerRow> Ranking(int limit) override;
    std::vector<PlayerRow> Near(std::int64_t tensei, int count, std::uint64_t pick) override;
    std::int64_t CountAbove(std::int64_t tensei) override;
    WriteOutcome SaveUpload(const Upload& upload) override;
    WriteOutcome AddFight(const FightResult& result) override;
    std::string Check() override;
    std::uint64_t WriteGeneration() const override { return generation_.load(std::memory_order_acquire); }

private:
    using Op = std::variant<Upload, FightResult>;
    struct Pending {
        Op op;
        std::promise<WriteOutcome> done;
    };

    template <class F> auto WithReader(F&& f);
    // fresh: set to whether the session was opened for this call (not pooled).
    std::unique_ptr<ISqlSession> AcquireReader(bool* fresh = nullptr);
    void ReleaseReader(std::unique_ptr<ISqlSession> s, bool broken);
    void DropIdleReaders();

    WriteOutcome Submit(Op op);
    void WriterLoop();
    // retried: this batch already failed once (then a failure is final).
    void ApplyBatch(const std::vector<Pending*>& batch, bool retried = false);
    WriteOutcome ApplyOp(ISqlSession& s, const Op& op);
    WriteOutcome ApplyUpload(ISqlSession& s, const Upload& u);
    WriteOutcome ApplyFight(ISqlSession& s, const FightResult& f);

    std::unique_ptr<ISqlBackend> backend_;
    AliasKey key_;

    std::mutex readersMutex_;
    std::condition_variable readersFree_;
    std::vector<std::unique_ptr<ISqlSession>> idleReaders_;
    std::size_t openReaders_ = 0;

    std::unique_ptr<ISqlSession> writer_;  // writer thread only
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<Pending*> queue_;
    bool stopping_ = false;
    std::atomic<std::uint64_t> generation_{0};
    std::thread writerThread_;
};

// The tables and indexes both engines share, in an engine's own words for
// the row id column and a 64-bit integer.
std::string PlayersSchema(const std::string& idColumn, const std::string& intType);

// Backends (SqliteStore.cpp, PgStore.cpp).
std::unique_ptr<ISqlBackend> MakeSqliteBackend(const std::string& path);
std::unique_ptr<ISqlBackend> MakePgBackend(const std::string& url);

}  // namespace qv::server
