// The SQLite backend: one file in WAL mode, so readers never wait for the
// writer. The writer commits without waiting for the disk (synchronous=
// NORMAL) and the store acknowledges a batch only after the log's flush
// (ISqlLog::Sync), so an acknowledged write survives a crash of the process
// or the machine while the next batch commits during the flush. Checkpoints
// run from a connection of their own, never inside a commit. Each commit's
// log frames reach the kernel in one write (the VFS below). A busy timeout
// covers a second process (an integrity check, a backup) on the same file.
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "SqlStore.h"
#include "platform/Log.h"

namespace qv::server {
namespace {

constexpr const char* kTriggers = R"sql(
CREATE TRIGGER IF NOT EXISTS players_hist_insert AFTER INSERT ON players BEGIN
  INSERT INTO tensei_hist (tenseicount, players) VALUES (NEW.tenseicount, 1)
    ON CONFLICT (tenseicount) DO UPDATE SET players = players + 1;
END;
DROP TRIGGER IF EXISTS players_hist_update;
CREATE TRIGGER players_hist_update AFTER UPDATE OF tenseicount ON players
  WHEN OLD.tenseicount <> NEW.tenseicount BEGIN
  UPDATE tensei_hist SET players = players - 1 WHERE tenseicount = OLD.tenseicount;
  DELETE FROM tensei_hist WHERE tenseicount = OLD.tenseicount AND players <= 0;
  INSERT INTO tensei_hist (tenseicount, players) VALUES (NEW.tenseicount, 1)
    ON CONFLICT (tenseicount) DO UPDATE SET players = players + 1;
END;
DELETE FROM tensei_hist WHERE players <= 0;
)sql";


// A VFS over the default one that hands each commit's log frames to the
// kernel in one write instead of two per page (the frame's header, then its
// page). Only the log of a connection is wrapped; every other file is the
// default VFS's own. The frames go out when the commit's last frame has
// been written, which SQLite does before it publishes the commit in the
// shared index, so no reader ever looks for frames still held here.
namespace wal {

constexpr const char* kVfsName = "qv-wal";
constexpr std::size_t kMaxHeld = 8 << 20;  // a transaction larger than this goes out in pieces
constexpr int kFrameHeader = 24;

struct File {
    sqlite3_file base;
    sqlite3_file* real;
    std::string* held;  // frames not yet written, contiguous from heldAt
    sqlite3_int64 heldAt;
    bool commitFrame;  // the header just held marks a commit
};

sqlite3_vfs gVfs;

constexpr int RealOffset() { return static_cast<int>((sizeof(File) + 15) & ~std::size_t{15}); }

// The default VFS writes at most 128 KiB less one byte per call.
constexpr std::size_t kWritePiece = 120 << 10;

int Flush(File* f) {
    int rc = SQLITE_OK;
    for (std::size_t done = 0; done < f->held->size() && rc == SQLITE_OK; done += kWritePiece) {
        const std::size_t n = std::min(kWritePiece, f->held->size() - done);
        rc = f->real->pMethods->xWrite(f->real, f->held->data() + done, static_cast<int>(n),
                                       f->heldAt + static_cast<sqlite3_int64>(done));
    }
    f->held->clear();
    return rc;
}

File* Of(sqlite3_file* p) { return reinterpret_cast<File*>(p); }

int Close(sqlite3_file* p) {
    File* f = Of(p);
    int rc = Flush(f);
    const int closed = f->real->pMethods->xClose(f->real);
    delete f->held;
    f->held = nullptr;
    return rc != SQLITE_OK ? rc : closed;
}
int Read(sqlite3_file* p, void* out, int n, sqlite3_int64 at) {
    File* f = Of(p);
    if (int rc = Flush(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xRead(f->real, out, n, at);
}
int Write(sqlite3_file* p, const void* data, int n, sqlite3_int64 at) {
    File* f = Of(p);
    if (!f->held->empty() && at != f->heldAt + static_cast<sqlite3_int64>(f->held->size())) {
        if (int rc = Flush(f); rc != SQLITE_OK) return rc;
    }
    if (f->held->empty()) f->heldAt = at;
    f->held->append(static_cast<const char*>(data), static_cast<std::size_t>(n));
    bool now = f->held->size() >= kMaxHeld;
    if (n == kFrameHeader) {
        // Bytes 4..7 of a frame header: the database size after a commit,
        // 0 in every other frame.
        const auto* b = static_cast<const unsigned char*>(data);
        f->commitFrame = (b[4] | b[5] | b[6] | b[7]) != 0;
    } else if (f->commitFrame) {
        f->commitFrame = false;
        now = true;
    }
    return now ? Flush(f) : SQLITE_OK;
}
int Truncate(sqlite3_file* p, sqlite3_int64 size) {
    File* f = Of(p);
    if (int rc = Flush(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xTruncate(f->real, size);
}
int Sync(sqlite3_file* p, int flags) {
    File* f = Of(p);
    if (int rc = Flush(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xSync(f->real, flags);
}
int FileSize(sqlite3_file* p, sqlite3_int64* size) {
    File* f = Of(p);
    if (int rc = Flush(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xFileSize(f->real, size);
}
int Lock(sqlite3_file* p, int l) { return Of(p)->real->pMethods->xLock(Of(p)->real, l); }
int Unlock(sqlite3_file* p, int l) { return Of(p)->real->pMethods->xUnlock(Of(p)->real, l); }
int CheckReserved(sqlite3_file* p, int* out) { return Of(p)->real->pMethods->xCheckReservedLock(Of(p)->real, out); }
int FileControl(sqlite3_file* p, int op, void* arg) {
    File* f = Of(p);
    if (int rc = Flush(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xFileControl(f->real, op, arg);
}
int SectorSize(sqlite3_file* p) { return Of(p)->real->pMethods->xSectorSize(Of(p)->real); }
int Characteristics(sqlite3_file* p) { return Of(p)->real->pMethods->xDeviceCharacteristics(Of(p)->real); }

// Version 1: a log file has no shared memory and no memory map of its own.
const sqlite3_io_methods kMethods = {1,    Close, Read,       Write,         Truncate,       Sync,
                                     FileSize, Lock, Unlock, CheckReserved, FileControl, SectorSize,
                                     Characteristics};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* p, int flags, int* outFlags) {
    auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    if (!(flags & SQLITE_OPEN_WAL)) return base->xOpen(base, name, p, flags, outFlags);
    File* f = Of(p);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(p) + RealOffset());
    const int rc = base->xOpen(base, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (f->real->pMethods->iVersion < 1) return SQLITE_CANTOPEN;
    f->held = new (std::nothrow) std::string;
    if (!f->held) {
        f->real->pMethods->xClose(f->real);
        return SQLITE_NOMEM;
    }
    f->heldAt = 0;
    f->commitFrame = false;
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

void Register() {
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    gVfs = *base;
    gVfs.iVersion = std::min(base->iVersion, 3);
    gVfs.szOsFile = RealOffset() + base->szOsFile;
    gVfs.pNext = nullptr;
    gVfs.zName = kVfsName;
    gVfs.pAppData = base;
    gVfs.xOpen = Open;
    if (sqlite3_vfs_register(&gVfs, 0) != SQLITE_OK) Log::Info("sqlite: the batching log VFS is not available");
}

const char* Name() { return sqlite3_vfs_find(kVfsName) ? kVfsName : nullptr; }

}  // namespace wal

class SqliteRow final : public SqlRow {
public:
    explicit SqliteRow(sqlite3_stmt* st) : st_(st) {}
    std::int64_t Int(int col) const override { return sqlite3_column_int64(st_, col); }
    std::string Text(int col) const override {
        const auto* p = sqlite3_column_text(st_, col);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st_, col)))
                 : std::string();
    }

private:
    sqlite3_stmt* st_;
};

class SqliteSession final : public ISqlSession {
public:
    SqliteSession(const std::string& path, bool writer, const SqliteOptions& options) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, wal::Name()) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("cannot open " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        // Uploads change a few bytes in random rows, and every changed page
        // is written whole to the log and again at the checkpoint: small
        // pages write a quarter of the bytes. Only a new file takes it (an
        // existing database keeps its size), so it comes before WAL mode.
        if (writer) Exec("PRAGMA page_size=1024");
        Exec("PRAGMA journal_mode=WAL");
        if (writer) {
            // Durable once the store's syncer has flushed the log.
            Exec("PRAGMA synchronous=NORMAL");
            // Uploads touch random rows: a large cache keeps the hot pages
            // (the writer's own cache stays valid, nobody else writes).
            Exec("PRAGMA cache_size=-65536");
            Exec("PRAGMA mmap_size=0");
            // Checkpoints come from the store's checkpoint thread.
            Exec("PRAGMA wal_autocheckpoint=0");
            Exec(("PRAGMA journal_size_limit=" + std::to_string(options.walLimitBytes)).c_str());
            Exec(PlayersSchema("INTEGER PRIMARY KEY", "INTEGER").c_str());
            Exec(kTriggers);
        } else {
            Exec(("PRAGMA mmap_size=" + std::to_string(options.readerMmapBytes)).c_str());
            Exec("PRAGMA cache_size=-2048");
            Exec("PRAGMA query_only=1");
        }
    }
    ~SqliteSession() override {
        for (auto* st : stmts_) sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    void Begin() override { Exec("BEGIN IMMEDIATE"); }
    void Commit() override { Exec("COMMIT"); }
    void Rollback() override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    std::int64_t RunWith(Stmt s, std::span<const SqlValue> params, const RowFn& onRow) override {
        sqlite3_stmt* st = Prepared(s);
        sqlite3_reset(st);
        int i = 1;
        for (const auto& p : params) {
            int rc;
            if (const auto* n = std::get_if<std::int64_t>(&p)) {
                rc = sqlite3_bind_int64(st, i, *n);
            } else {
                const auto& t = std::get<std::string>(p);
                rc = sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
            }
            if (rc != SQLITE_OK) Fail("bind");
            ++i;
        }
        SqliteRow row(st);
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                if (onRow) onRow(row);
                continue;
            }
            if (rc == SQLITE_DONE) break;
            sqlite3_reset(st);
            Fail(SqlName(s));
        }
        sqlite3_reset(st);  // releases the read snapshot
        sqlite3_clear_bindings(st);
        return sqlite3_changes64(db_);
    }

    std::string IntegrityCheck() {
        std::string result;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) Fail("integrity_check");
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 0);
            if (!result.empty()) result += "; ";
            result += t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(st);
        return result == "ok" ? "" : "integrity check: " + result;
    }

private:
    sqlite3_stmt* Prepared(Stmt s) {
        auto& st = stmts_[static_cast<int>(s)];
        if (!st) {
            // "$n" placeholders become SQLite's numbered "?n".
            std::string sql = SqlText(s);
            for (auto& c : sql) {
                if (c == '$') c = '?';
            }
            if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
                Fail(SqlName(s));
        }
        return st;
    }
    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("exec");
    }
    [[noreturn]] void Fail(const char* what) {
        throw StoreError(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    std::array<sqlite3_stmt*, kStmtCount> stmts_{};
};

// The log flush and the checkpoints, each on a handle of its own: a file
// descriptor of the WAL (fdatasync works on the file, not the descriptor,
// so it flushes what the writer's descriptor wrote) and a connection that
// only checkpoints.
class SqliteLog final : public ISqlLog {
public:
    SqliteLog(const std::string& path, const SqliteOptions& options)
        : walPath_(path + "-wal"), walLimit_(options.walLimitBytes) {
        dbFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (dbFd_ < 0) throw StoreError("cannot open " + path + ": " + std::strerror(errno));
        try {
            Reopen();
        } catch (...) {
            ::close(dbFd_);
            throw;
        }
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, wal::Name()) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            ::close(fd_);
            ::close(dbFd_);
            throw StoreError("cannot open " + path + " for checkpoints: " + why);
        }
        // Short: a truncating checkpoint runs with the writer held, and
        // gives up (to try again later) rather than wait long for a reader.
        sqlite3_busy_timeout(db_, 100);
        sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
        // A checkpoint flushes the log before it copies pages and the
        // database after.
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        // The file's page size, once the connection has read its header.
        sqlite3_exec(db_, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            pageSize_ = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    ~SqliteLog() override {
        sqlite3_close(db_);
        ::close(fd_);
        ::close(dbFd_);
    }

    void Sync() override {
        // SQLite deletes the log only when its last connection closes; if
        // that happened and a new log began, flush the new file.
        struct stat now {};
        if (::stat(walPath_.c_str(), &now) == 0 && (now.st_ino != ino_ || now.st_dev != dev_)) Reopen();
        if (::fdatasync(fd_) != 0) throw StoreError(std::string("fdatasync of the log: ") + std::strerror(errno));
    }

    bool Checkpoint(bool writerHeld) override {
        int frames = 0, copied = 0;
        // PASSIVE takes no lock the writer or a reader waits for.
        int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) Fail("checkpoint");
        // The pages just copied go to the disk now, beside the writer, so
        // that the checkpoint with the writer held flushes only its own few.
        if (!writerHeld && ::fdatasync(dbFd_) != 0)
            throw StoreError(std::string("fdatasync of the database: ") + std::strerror(errno));
        // Readers that keep old frames in use stop the log from starting
        // over: past the limit, wait for them and truncate.
        if (writerHeld && static_cast<std::int64_t>(frames) * (pageSize_ + 24) > walLimit_) {
            rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY) Fail("truncating checkpoint");
        }
        // Starting the log over costs the writer a pause (the flushes of
        // the checkpoint that holds it): once per half of the limit.
        return static_cast<std::int64_t>(frames) * (pageSize_ + 24) > walLimit_ / 2;
    }

private:
    void Reopen() {
        const int fd = ::open(walPath_.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            const int err = errno;
            if (fd >= 0) ::close(fd);
            throw StoreError("cannot open the log " + walPath_ + ": " + std::strerror(err));
        }
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
        ino_ = st.st_ino;
        dev_ = st.st_dev;
    }
    [[noreturn]] void Fail(const char* what) {
        throw StoreError(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_));
    }

    std::string walPath_;
    std::int64_t walLimit_;
    std::int64_t pageSize_ = 4096;
    int fd_ = -1;
    int dbFd_ = -1;
    ino_t ino_ = 0;
    dev_t dev_ = 0;
    sqlite3* db_ = nullptr;
};

class SqliteBackend final : public ISqlBackend {
public:
    SqliteBackend(std::string path, const SqliteOptions& options) : path_(std::move(path)), options_(options) {}
    std::unique_ptr<ISqlSession> Open(bool writer) override {
        return std::make_unique<SqliteSession>(path_, writer, options_);
    }
    std::string EngineCheck(ISqlSession& session) override {
        return static_cast<SqliteSession&>(session).IntegrityCheck();
    }
    std::size_t MaxReaders() const override { return 0; }  // one per thread instead
    bool ReaderPerThread() const override { return true; }
    bool ReadsBlock() const override { return false; }
    bool SharedWriters() const override { return false; }  // one server process per file
    std::size_t Writers() const override { return 1; }  // SQLite takes one writer at a time
    std::unique_ptr<ISqlLog> OpenLog() override { return std::make_unique<SqliteLog>(path_, options_); }

private:
    std::string path_;
    SqliteOptions options_;
};

}  // namespace

std::unique_ptr<ISqlBackend> MakeSqliteBackend(const std::string& path, const SqliteOptions& options) {
    // SQLite's memory statistics take one process-wide mutex on every
    // allocation, which serialises all readers; nothing here reads them. The
    // setting must come before SQLite starts: once, before the first open.
    static std::once_flag once;
    std::call_once(once, [] {
        if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK)
            Log::Info("sqlite: memory statistics stay on (SQLite had already started)");
        wal::Register();
    });
    return std::make_unique<SqliteBackend>(path, options);
}

}  // namespace qv::server
