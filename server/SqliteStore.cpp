// The SQLite backend: one file in WAL mode, so readers never wait for the
// writer; a full sync at every commit, so an acknowledged write survives a
// crash of the process or the machine; a busy timeout for a second process
// (an integrity check, a backup) on the same file.
#include <sqlite3.h>

#include <array>
#include <mutex>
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
    SqliteSession(const std::string& path, bool writer) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("cannot open " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        // Readers share the file through the OS page cache instead of each
        // holding a large private cache.
        Exec("PRAGMA mmap_size=1073741824");
        if (writer) {
            // Uploads touch random rows: a large cache keeps the hot pages,
            // and rarer checkpoints write each page once for many commits.
            Exec("PRAGMA cache_size=-65536");
            Exec("PRAGMA wal_autocheckpoint=10000");
            Exec("PRAGMA journal_size_limit=67108864");
            Exec(PlayersSchema("INTEGER PRIMARY KEY", "INTEGER").c_str());
            Exec(kTriggers);
        } else {
            Exec("PRAGMA cache_size=-256");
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

    std::int64_t Run(Stmt s, std::initializer_list<SqlValue> params, const RowFn& onRow) override {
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

class SqliteBackend final : public ISqlBackend {
public:
    explicit SqliteBackend(std::string path) : path_(std::move(path)) {}
    std::unique_ptr<ISqlSession> Open(bool writer) override { return std::make_unique<SqliteSession>(path_, writer); }
    std::string EngineCheck(ISqlSession& session) override {
        return static_cast<SqliteSession&>(session).IntegrityCheck();
    }
    // Cheap connections (the pages live in the shared mapping): enough that
    // a request rarely waits for one.
    std::size_t MaxReaders() const override { return 256; }

private:
    std::string path_;
};

}  // namespace

std::unique_ptr<ISqlBackend> MakeSqliteBackend(const std::string& path) {
    // SQLite's memory statistics take one process-wide mutex on every
    // allocation, which serialises all readers; nothing here reads them. The
    // setting must come before SQLite starts: once, before the first open.
    static std::once_flag once;
    std::call_once(once, [] {
        if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK)
            Log::Info("sqlite: memory statistics stay on (SQLite had already started)");
    });
    return std::make_unique<SqliteBackend>(path);
}

}  // namespace qv::server
