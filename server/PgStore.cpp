// The PostgreSQL backend, for several server processes behind one load
// balancer: a small pool of connections per process, prepared statements,
// and the same schema as SQLite with the rank index kept by a trigger.
#include <pqxx/pqxx>

#include <bitset>
#include <charconv>
#include <string>
#include <vector>

#include "SqlStore.h"

namespace qv::server {
namespace {

constexpr const char* kTriggers = R"sql(
CREATE OR REPLACE FUNCTION players_hist() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF OLD.tenseicount = NEW.tenseicount THEN RETURN NULL; END IF;
    UPDATE tensei_hist SET players = players - 1 WHERE tenseicount = OLD.tenseicount;
    DELETE FROM tensei_hist WHERE tenseicount = OLD.tenseicount AND players <= 0;
  END IF;
  INSERT INTO tensei_hist (tenseicount, players) VALUES (NEW.tenseicount, 1)
    ON CONFLICT (tenseicount) DO UPDATE SET players = tensei_hist.players + 1;
  RETURN NULL;
END $$;
CREATE OR REPLACE TRIGGER players_hist AFTER INSERT OR UPDATE OF tenseicount ON players
  FOR EACH ROW EXECUTE FUNCTION players_hist();
DELETE FROM tensei_hist WHERE players <= 0;
)sql";

class PgRow final : public SqlRow {
public:
    explicit PgRow(const pqxx::row& r) : r_(r) {}
    std::int64_t Int(int col) const override {
        const auto f = r_[col];
        if (f.is_null()) return 0;
        const char* s = f.c_str();
        std::int64_t v = 0;
        std::from_chars(s, s + f.size(), v);
        return v;
    }
    std::string Text(int col) const override {
        const auto f = r_[col];
        return f.is_null() ? std::string() : std::string(f.c_str(), f.size());
    }

private:
    const pqxx::row& r_;
};

class PgSession final : public ISqlSession {
public:
    PgSession(const std::string& url, bool writer) try : conn_(url) {
        if (writer) {
            pqxx::work w(conn_);
            // Several servers may start at once: one creates, the others wait.
            w.exec("SELECT pg_advisory_xact_lock(7315001)");
            w.exec(PlayersSchema("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY", "BIGINT"));
            w.exec(kTriggers);
            w.commit();
        }
    } catch (const std::exception& e) {
        throw StoreError(std::string("postgresql: ") + FirstLine(e.what()));
    }

    void Begin() override {
        Guard([&] { txn_ = std::make_unique<pqxx::work>(conn_); });
    }
    void Commit() override {
        Guard([&] {
            auto t = std::move(txn_);
            t->commit();
        });
    }
    void Rollback() override {
        try {
            if (txn_) txn_->abort();
        } catch (...) {
        }
        txn_.reset();
    }

    std::int64_t Run(Stmt s, std::initializer_list<SqlValue> params, const RowFn& onRow) override {
        std::int64_t changed = 0;
        Guard([&] {
            const int idx = static_cast<int>(s);
            if (!prepared_[idx]) {
                conn_.prepare(SqlName(s), SqlText(s));
                prepared_[idx] = true;
            }
            std::vector<std::string> args;
            args.reserve(params.size());
            for (const auto& p : params) {
                if (const auto* n = std::get_if<std::int64_t>(&p)) {
                    args.push_back(std::to_string(*n));
                } else {
                    args.push_back(std::get<std::string>(p));
                }
            }
            pqxx::result r;
            if (txn_) {
                r = txn_->exec_prepared(SqlName(s), pqxx::prepare::make_dynamic_params(args));
            } else {
                pqxx::nontransaction nt(conn_);
                r = nt.exec_prepared(SqlName(s), pqxx::prepare::make_dynamic_params(args));
            }
            changed = r.affected_rows();
            if (onRow) {
                for (const auto& row : r) onRow(PgRow(row));
            }
        });
        return changed;
    }

private:
    template <class F> void Guard(F&& f) {
        try {
            f();
        } catch (const StoreError&) {
            throw;
        } catch (const std::exception& e) {
            throw StoreError(std::string("postgresql: ") + FirstLine(e.what()));
        }
    }

    pqxx::connection conn_;
    std::unique_ptr<pqxx::work> txn_;
    std::bitset<kStmtCount> prepared_;
};

class PgBackend final : public ISqlBackend {
public:
    explicit PgBackend(std::string url) : url_(std::move(url)) {}
    std::unique_ptr<ISqlSession> Open(bool writer) override { return std::make_unique<PgSession>(url_, writer); }
    // PostgreSQL keeps its own files consistent; the store's checks do the rest.
    std::string EngineCheck(ISqlSession&) override { return ""; }
    std::size_t MaxReaders() const override { return 16; }
    bool ReaderPerThread() const override { return false; }
    bool ReadsBlock() const override { return true; }
    bool SharedWriters() const override { return true; }  // every server process behind the balancer
    std::unique_ptr<ISqlLog> OpenLog() override { return nullptr; }  // its COMMIT waits for the server's flush

private:
    std::string url_;
};

}  // namespace

std::unique_ptr<ISqlBackend> MakePgBackend(const std::string& url) { return std::make_unique<PgBackend>(url); }

}  // namespace qv::server
