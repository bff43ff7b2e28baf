// The PostgreSQL backend, for several server processes behind one load
// balancer: a small pool of connections per process, prepared statements,
// and the same schema as SQLite with the rank index kept by a trigger.
#include <pqxx/pqxx>

#include <algorithm>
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

// Statements that have a form for many parameter lists at once: each
// parameter is an array with one element per list, and the statement returns
// the (1-based) number of each list that changed a row. One statement in
// place of a round trip per list.
struct BulkDef {
    Stmt stmt;
    const char* name;
    const char* sql;
};
constexpr BulkDef kBulk[] = {
    {Stmt::UpdateOwnSameCount, "update_own_same_each",
     "UPDATE players AS p SET name = v.name, heroimage = v.heroimage, mugenstage = v.mugenstage, kakin = v.kakin, "
     "tap = v.tap, boss = v.boss, kakera = v.kakera, crystal = v.crystal, own_battle = v.own_battle, "
     "own_win = v.own_win, own_lose = v.own_lose, localnum = v.localnum, updated = v.updated "
     "FROM unnest($1::text[], $2::text[], $3::bigint[], $4::bigint[], $5::bigint[], $6::bigint[], $7::bigint[], "
     "$8::bigint[], $9::bigint[], $10::bigint[], $11::bigint[], $12::bigint[], $13::bigint[], $14::bigint[], "
     "$15::bigint[]) WITH ORDINALITY AS v(uid_hash, name, heroimage, tenseicount, mugenstage, kakin, tap, boss, "
     "kakera, crystal, own_battle, own_win, own_lose, localnum, updated, n) "
     "WHERE p.uid_hash = v.uid_hash AND p.tenseicount = v.tenseicount RETURNING v.n"},
};

const BulkDef* BulkFor(Stmt s) {
    for (const auto& b : kBulk) {
        if (b.stmt == s) return &b;
    }
    return nullptr;
}

// One array parameter in PostgreSQL's text form: every text element quoted,
// with its quotes and backslashes escaped, so that no element can end early
// or read as NULL.
std::string ArrayParam(const std::vector<std::vector<SqlValue>>& each, std::size_t col) {
    std::string out = "{";
    for (std::size_t i = 0; i < each.size(); ++i) {
        if (i > 0) out += ',';
        const SqlValue& v = each[i].at(col);
        if (const auto* n = std::get_if<std::int64_t>(&v)) {
            out += std::to_string(*n);
            continue;
        }
        out += '"';
        for (const char c : std::get<std::string>(v)) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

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

    std::int64_t RunWith(Stmt s, std::span<const SqlValue> params, const RowFn& onRow) override {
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
            const pqxx::result r = Exec(SqlName(s), args);
            changed = r.affected_rows();
            if (onRow) {
                for (const auto& row : r) onRow(PgRow(row));
            }
        });
        return changed;
    }

    std::vector<std::int64_t> RunEach(Stmt s, const std::vector<std::vector<SqlValue>>& each) override {
        const BulkDef* bulk = BulkFor(s);
        if (!bulk || each.size() < 2) return ISqlSession::RunEach(s, each);
        std::vector<std::int64_t> changed(each.size(), 0);
        Guard([&] {
            const int idx = static_cast<int>(s);
            if (!bulkPrepared_[idx]) {
                conn_.prepare(bulk->name, bulk->sql);
                bulkPrepared_[idx] = true;
            }
            std::vector<std::string> args;
            const std::size_t cols = each.front().size();
            args.reserve(cols);
            for (std::size_t c = 0; c < cols; ++c) args.push_back(ArrayParam(each, c));
            for (const auto& row : Exec(bulk->name, args)) {
                const auto n = PgRow(row).Int(0);
                if (n >= 1 && n <= static_cast<std::int64_t>(each.size())) changed[static_cast<std::size_t>(n - 1)] = 1;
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

    pqxx::result Exec(const char* name, const std::vector<std::string>& args) {
        if (txn_) return txn_->exec_prepared(name, pqxx::prepare::make_dynamic_params(args));
        pqxx::nontransaction nt(conn_);
        return nt.exec_prepared(name, pqxx::prepare::make_dynamic_params(args));
    }

    pqxx::connection conn_;
    std::unique_ptr<pqxx::work> txn_;
    std::bitset<kStmtCount> prepared_, bulkPrepared_;
};

class PgBackend final : public ISqlBackend {
public:
    PgBackend(std::string url, std::size_t writers, std::size_t readers)
        : url_(std::move(url)), writers_(writers), readers_(readers) {}
    std::unique_ptr<ISqlSession> Open(bool writer) override { return std::make_unique<PgSession>(url_, writer); }
    // PostgreSQL keeps its own files consistent; the store's checks do the rest.
    std::string EngineCheck(ISqlSession&) override { return ""; }
    std::size_t MaxReaders() const override { return readers_; }
    bool ReaderPerThread() const override { return false; }
    bool ReadsBlock() const override { return true; }
    bool SharedWriters() const override { return true; }  // every server process behind the balancer
    // The database spends most of an upload's time on its own side (the
    // row and its indexes), one connection at a time: several keep it busy.
    std::size_t Writers() const override { return writers_; }
    std::unique_ptr<ISqlLog> OpenLog() override { return nullptr; }  // its COMMIT waits for the server's flush

private:
    std::string url_;
    std::size_t writers_, readers_;
};

}  // namespace

std::unique_ptr<ISqlBackend> MakePgBackend(const std::string& url, std::size_t writers, std::size_t readers) {
    return std::make_unique<PgBackend>(url, std::max<std::size_t>(writers, 1), std::max<std::size_t>(readers, 1));
}

}  // namespace qv::server
