#pragma once
// Storage of the player records behind one interface. Two stores implement it
// with the same logic and statements (SqlStore): SQLite, the default, and
// PostgreSQL, for several server processes sharing one population.
//
// Every call may come from any server thread at once. Reads see every write
// that has been acknowledged. Writes return only after their transaction has
// committed; concurrent writes are grouped into one transaction (one disk
// flush for many uploads). A store that cannot reach its database throws
// StoreError from any call; callers answer 503.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Identity.h"

namespace qv::server {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One stored player. The owner's own fight counts (from uploads) and the
// counts that other players' results added are kept apart; the record shows
// their sums.
struct PlayerRow {
    std::int64_t id = 0;
    std::string alias;
    std::string name;
    std::int64_t heroimage = 0, tenseicount = 0, mugenstage = 0, kakin = 0, tap = 0, boss = 0, kakera = 0,
                 crystal = 0;
    std::int64_t ownBattle = 0, ownWin = 0, ownLose = 0;
    std::int64_t resBattle = 0, resWin = 0, resLose = 0;
    std::int64_t localnum = 0;
    std::int64_t updated = 0;  // server clock of the last upload

    // The sums a client reads as 32-bit integers: they stop at 2^31 - 1.
    std::int64_t battle() const { return Capped(ownBattle + resBattle); }
    std::int64_t win() const { return Capped(ownWin + resWin); }
    std::int64_t lose() const { return Capped(ownLose + resLose); }
    static constexpr std::int64_t kCountMax = 2147483647;
    static std::int64_t Capped(std::int64_t v) { return v < kCountMax ? v : kCountMax; }
};

// A validated whole-record upload by its owner.
struct Upload {
    std::string uid;
    std::string name;
    std::int64_t heroimage = 0, tenseicount = 0, mugenstage = 0, kakin = 0, tap = 0, boss = 0, kakera = 0,
                 crystal = 0, battle = 0, win = 0, lose = 0, localnum = 0;
    std::int64_t now = 0;
    // The sender's address for the new-id limit; "" is exempt (tools, tests).
    std::string source;
};

// One finished fight against `target` (an alias, or the defender's own id).
struct FightResult {
    std::string target;
    bool defenderWon = false;
    // The sender's address for the served-alias rule and the per-alias quota;
    // "" is exempt (tools, tests).
    std::string source;
    std::int64_t now = 0;  // server clock
};

enum class WriteOutcome {
    Ok,
    Refused,   // an upload under another player's alias
    NotFound,  // a fight against nobody
    Limited,   // an abuse rule refused it (see AbuseLimits)
};

// Limits on what one source address may do, kept in the store so that every
// process behind a balancer counts the same. 0 turns a limit off.
struct AbuseLimits {
    // A fight result counts only against an alias that was served to this
    // source in an opponent list within the last hour ...
    bool requireServed = true;
    // ... and at most this many per source and alias per hour.
    int fightsPerAliasHour = 3;
    // New user ids (first uploads) per source per hour.
    int newIdsPerHour = 100;
    static AbuseLimits Off() { return {false, 0, 0}; }
};

// The end of a queued write: its outcome, or failed when the store could not
// apply it (callers answer 503). Runs exactly once.
using WriteDone = std::function<void(WriteOutcome outcome, bool failed)>;

class IStore {
public:
    virtual ~IStore() = default;
    // The record of the player whose user id this is.
    virtual std::optional<PlayerRow> FindOwner(const std::string& uid) = 0;
    // The record whose public alias this is.
    virtual std::optional<PlayerRow> FindByAlias(const std::string& alias) = 0;
    // The first `limit` by tenseicount, mugenstage, tap (all descending).
    virtual std::vector<PlayerRow> Ranking(int limit) = 0;
    // `count` records whose tenseicount is nearest `tensei`; `pick` chooses
    // where among many equal counts the window starts, so that not every
    // asker meets the same opponents.
    virtual std::vector<PlayerRow> Near(std::int64_t tensei, int count, std::uint64_t pick) = 0;
    // Players whose tenseicount is greater than `tensei`, without a scan.
    virtual std::int64_t CountAbove(std::int64_t tensei) = 0;

    virtual WriteOutcome SaveUpload(const Upload& upload) = 0;
    virtual WriteOutcome AddFight(const FightResult& result) = 0;

    // Queued forms of the writes for an event loop: they return at once, and
    // `done` runs on a store thread once the write is committed and durable
    // (or at once on the caller's thread when it is refused without the
    // database). The default runs the blocking call.
    virtual void SubmitUpload(Upload upload, WriteDone done) { RunNow([&] { return SaveUpload(upload); }, done); }
    virtual void SubmitFight(FightResult result, WriteDone done) { RunNow([&] { return AddFight(result); }, done); }

    // The opponent list for a source: Near, and the aliases served are
    // remembered (at `now`, the server clock) for the fight-result rule. The
    // record is queued before this returns, so a fight result submitted after
    // it is checked against it.
    virtual std::vector<PlayerRow> NearFor(const std::string& source, std::int64_t tensei, int count,
                                           std::uint64_t pick, std::int64_t now) {
        (void)source;
        (void)now;
        return Near(tensei, count, pick);
    }
    virtual void SetLimits(const AbuseLimits& limits) { (void)limits; }
    // True when a read waits on a network round trip (PostgreSQL): an event
    // loop hands such reads to worker threads instead of running them itself.
    virtual bool ReadsBlock() const { return false; }

    // "" when the database is consistent, else what is wrong.
    virtual std::string Check() = 0;
    // A counter that grows with every committed write of this process.
    virtual std::uint64_t WriteGeneration() const = 0;

private:
    template <class F> static void RunNow(F&& write, const WriteDone& done) {
        WriteOutcome outcome = WriteOutcome::NotFound;
        try {
            outcome = write();
        } catch (const std::exception&) {
            done(WriteOutcome::NotFound, true);
            return;
        }
        done(outcome, false);
    }
};

// What an operator may set about the store a URL opens.
struct StoreOptions {
    // SQLite: the bound of its log file (see SqliteOptions).
    std::int64_t walLimitBytes = 1024ll << 20;
    // PostgreSQL: writer connections of this process, each with a thread,
    // and the most reader connections (one for each read thread).
    int pgWriters = 4;
    int pgReaders = 16;
};

// Opens "sqlite:PATH" or "postgresql://..." (also "postgres://"), creating
// the schema when missing. nullptr with *why on a bad URL or an unreachable
// database.
std::unique_ptr<IStore> OpenStore(const std::string& url, AliasKey key, std::string* why,
                                  const StoreOptions& options = {});

// The first line of an error text: database messages may carry details
// (values of a failed statement) that do not belong in the log.
std::string FirstLine(const std::string& text);

// The URL with any password and query removed, for the log.
std::string RedactUrl(const std::string& url);

}  // namespace qv::server
