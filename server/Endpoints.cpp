/*
 * Turns a parsed request into one answer and leaves sockets and HTTP framing to the caller.
 * Handle() sorts by method and path: reads go to Read(), on a pool thread when the store's reads
 * block, and the two posts are parsed and handed to the store, whose callback answers later
 * through Submit(). Ranking reads pass through two caches, a copy per thread and a mutex-guarded
 * one per Endpoints, both keyed by clock second and write generation. The count of pending writes
 * lets the owner wait for late callbacks before it tears down what they use.
 */
#include "Endpoints.h"

#include <boost/asio/post.hpp>

#include <chrono>
#include <optional>
#include <random>

#include "Wire.h"
#include "online/Protocol.h"
#include "platform/Log.h"

namespace qv::server {
namespace {

namespace proto = qv::protocol;

Answer Text(int status, std::string body) { return Answer{status, kText, std::move(body), nullptr}; }
Answer Json(std::string body) { return Answer{200, kJson, std::move(body), nullptr}; }

// Monotonic time for the rate limiter, so a change of the system clock neither refills nor starves
// a source.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One generator per thread, seeded on that thread's first call, so concurrent reads need no lock.
std::uint64_t RandomPick() {
    thread_local std::mt19937_64 gen{std::random_device{}()};
    return gen();
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded (a malformed one is kept as it is), and '+' as a blank
// in a query.
std::string Decode(std::string_view s, bool query) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the string: "%41" becomes 4 * 16 + 1 = 65, 'A', while a
        // trailing "%4" is copied through as it stands.
        if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2])));
            i += 2;
        } else if (query && s[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The one value of a query name, or nullopt when absent or given twice.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
    std::optional<std::string> found;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        // Without a further '&' the item was the whole rest, and emptying the query ends the loop.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const auto eq = item.find('=');
        if (Decode(item.substr(0, eq), true) != name) continue;
        if (found) return std::nullopt;
        // A name without '=' counts as present with an empty value, which differs from absent.
        found = eq == std::string_view::npos ? std::string() : Decode(item.substr(eq + 1), true);
    }
    return found;
}

// Read() relies on this list: it tests for three of these paths and treats whatever is left as the
// opponent list, so a path added here needs its own branch there.
bool IsRead(std::string_view path) {
    return path == proto::kMyDataGet || path == proto::kTaisenDataGet || path == proto::kRankingDataGet ||
           path == proto::kMyRankingGet;
}

// Each thread's copy of the shared ranking, so that a loop takes the lock
// once a second at most; the serial tells the copies of two servers apart.
struct LocalRanking {
    // Serials handed out start at 1, so a fresh copy with 0 matches no Endpoints.
    std::uint64_t serial = 0;
    std::int64_t second = -1;
    std::uint64_t generation = 0;
    std::shared_ptr<const std::string> body;
};
thread_local LocalRanking tRanking;
std::atomic<std::uint64_t> gSerials{0};

}  // namespace

Endpoints::Endpoints(IStore& store, Clock clock, double rateLimit, int readWorkers)
    : store_(store), clock_(std::move(clock)), limiter_(rateLimit), serial_(++gSerials) {
    // Without a pool, Handle() reads on the caller's thread; a count of zero or less still gives
    // one worker.
    if (store_.ReadsBlock()) workers_ = std::make_unique<boost::asio::thread_pool>(std::max(readWorkers, 1));
}

Endpoints::~Endpoints() { StopWorkers(); }

// Drops queued reads but waits for those already running. A second call, such as the destructor's
// after an explicit one, finds the pool joined and does nothing more.
void Endpoints::StopWorkers() {
    if (!workers_) return;
    workers_->stop();
    workers_->join();
}

bool Endpoints::Allow(const std::string& source) { return limiter_.Allow(source, SteadySeconds()); }

void Endpoints::Handle(Call call, Reply reply) {
    const auto q = call.target.find('?');
    // The path is split off before decoding, so an escaped "%3F" in it cannot start a query.
    const std::string path = Decode(call.target.substr(0, q), false);
    const std::string_view query = q == std::string_view::npos ? std::string_view() : call.target.substr(q + 1);
    if (call.get && IsRead(path)) {
        if (!workers_) return reply(Read(call, path, query));
        // The cached ranking needs no worker: a hop there and back would cost
        // more than the answer.
        if (path == proto::kRankingDataGet)
            if (auto body = CachedRanking(clock_(), store_.WriteGeneration())) return reply(Answer{200, kJson, {}, body});
        // The query is a view into the connection's request, which stays
        // until the answer is written; the pool gets its own copies anyway.
        boost::asio::post(*workers_, [this, call = std::move(call), path, query = std::string(query),
                                      reply = std::move(reply)]() mutable { reply(Read(call, path, query)); });
        return;
    }
    try {
        if (call.post && path == proto::kUserDataPost) return UserDataPost(call, reply);
        if (call.post && path == proto::kTaisenDataPost) return TaisenDataPost(call, reply);
    } catch (const std::exception& e) {
        Log::Error("request failed: {}", FirstLine(e.what()));
        return reply(Text(503, "storage unavailable"));
    }
    reply(Text(404, "not found"));
}

// Runs on a worker or on the caller's thread. Exceptions become a 503 here because one that left a
// pool task would end the process.
Answer Endpoints::Read(const Call& call, std::string_view path, std::string_view query) {
    try {
        if (path == proto::kRankingDataGet) return Ranking();
        const bool my = path == proto::kMyDataGet;
        const auto value = QueryValue(query, my ? "uid" : "are");
        if (my) {
            if (!value || !proto::IsIdShape(*value)) return Text(400, "bad uid");
            const std::int64_t now = clock_();
            std::string body;
            // The owner lookup comes first; an id found merely as an alias gets the Target view
            // instead, and an unknown one still gets status 200, with the null body.
            if (auto own = store_.FindOwner(*value)) {
                body = "[";
                AppendRecord(body, *own, View::Owner, now, *value);
                body += "]";
            } else if (auto other = store_.FindByAlias(*value)) {
                body = "[";
                AppendRecord(body, *other, View::Target, now);
                body += "]";
            } else {
                body = proto::kNullBody;
            }
            return Json(std::move(body));
        }
        // Absent, repeated, malformed and out-of-range values all end up as nullopt and get the
        // same 400.
        const auto n = value ? ParseInt(*value, 0, proto::kInt32Max) : std::nullopt;
        if (!n) return Text(400, "bad are");
        if (path == proto::kMyRankingGet) return Text(200, std::to_string(store_.CountAbove(*n)));
        // May go negative: 12 gives 7, but 3 gives -2. The store receives it unchanged, while the
        // practice opponents below are clamped to 0.
        const std::int64_t tensei = *n - 5;
        const std::int64_t now = clock_();
        auto rows = store_.NearFor(call.source, tensei, proto::kOpponentListSize, RandomPick(), now);
        // Fills a short list up to its fixed size; three missing rows add practice opponents 1, 2
        // and 3.
        for (int i = 1; rows.size() < static_cast<std::size_t>(proto::kOpponentListSize); ++i)
            rows.push_back(PracticeOpponent(i, std::max<std::int64_t>(tensei, 0)));
        return Json(RecordArray(rows, View::Listed, now));
    } catch (const std::exception& e) {
        Log::Error("request failed: {}", FirstLine(e.what()));
        return Text(503, "storage unavailable");
    } catch (...) {
        return Text(503, "storage unavailable");
    }
}


std::shared_ptr<const std::string> Endpoints::CachedRanking(std::int64_t now, std::uint64_t generation) const {
    LocalRanking& t = tRanking;
    // The usual case takes no lock, since the copy belongs to this thread.
    if (t.serial == serial_ && t.body && t.second == now && t.generation == generation) return t.body;
    std::lock_guard lock(rankingMutex_);
    if (!ranking_.body || ranking_.second != now || ranking_.generation != generation) return nullptr;
    // Sharing the pointer keeps this body alive even after another thread replaces the shared
    // entry.
    t = {serial_, now, generation, ranking_.body};
    return t.body;
}

Answer Endpoints::Ranking() {
    const std::int64_t now = clock_();
    // Read before the query on purpose: if a write moves the generation from 7 to 8 meanwhile, the
    // body is stored under 7 and the next asker, looking for 8, makes a new one.
    const std::uint64_t generation = store_.WriteGeneration();
    auto body = CachedRanking(now, generation);
    if (!body) {
        // Made outside the lock: two threads may both make it once, which is
        // cheaper than every asker waiting on one query.
        body = std::make_shared<const std::string>(RecordArray(store_.Ranking(proto::kRankingSize), View::Listed, now));
        std::lock_guard lock(rankingMutex_);
        ranking_ = {now, generation, body};
    }
    return Answer{200, kJson, {}, body};
}

namespace {

// The store's verdict on a queued write as an answer, given once: by the
// store's callback, or with a 503 when the store throws instead.
struct PendingWrite {
    Endpoints::Reply reply;
    // Refers to the counter inside Endpoints, which therefore has to outlive every unanswered
    // callback.
    std::atomic<int>& pending;
    std::atomic<bool> answered{false};
    PendingWrite(Endpoints::Reply r, std::atomic<int>& p) : reply(std::move(r)), pending(p) { ++pending; }
    void Finish(Answer a) {
        // The exchange lets one caller through, even if the store's callback and the catch in
        // Submit() run on different threads.
        if (answered.exchange(true)) return;
        reply(std::move(a));
        // Lowered after the reply has returned, so a count of zero means that no reply is still
        // posting into the server's loops.
        --pending;
    }
};

// The state is shared between the callback and the catch blocks, so it survives this call when the
// store answers later.
void Submit(std::atomic<int>& pending, Endpoints::Reply& reply, const std::function<void(WriteDone)>& submit) {
    auto w = std::make_shared<PendingWrite>(std::move(reply), pending);
    try {
        submit([w](WriteOutcome outcome, bool failed) {
            if (failed) w->Finish(Text(503, "storage unavailable"));
            else if (outcome == WriteOutcome::Ok) w->Finish(Text(200, "ok"));
            else if (outcome == WriteOutcome::Refused) w->Finish(Text(403, "refused: not a user id"));
            else if (outcome == WriteOutcome::Limited) w->Finish(Text(429, "limited"));
            else w->Finish(Text(404, "unknown player"));
        });
    } catch (const std::exception& e) {
        Log::Error("request failed: {}", FirstLine(e.what()));
        w->Finish(Text(503, "storage unavailable"));
    } catch (...) {
        w->Finish(Text(503, "storage unavailable"));
    }
}

}  // namespace

// Bad input is answered at once and never counts as a pending write.
void Endpoints::UserDataPost(Call& call, Reply& reply) {
    const auto form = ParseForm(call.body);
    if (!form) return reply(Text(400, "bad form"));
    auto parsed = ParseUpload(*form);
    if (!parsed.upload) return reply(Text(400, parsed.error));
    // Time and sender are set from the server's side after parsing, so the form cannot choose
    // them.
    parsed.upload->now = clock_();
    parsed.upload->source = std::move(call.source);
    // Capturing by reference works because Submit() runs this lambda before it returns; the
    // store's callback holds just the shared state.
    Submit(pendingWrites_, reply, [&](WriteDone done) { store_.SubmitUpload(std::move(*parsed.upload), std::move(done)); });
}

// Same path as UserDataPost(), with a fight result in place of an upload.
void Endpoints::TaisenDataPost(Call& call, Reply& reply) {
    const auto form = ParseForm(call.body);
    if (!form) return reply(Text(400, "bad form"));
    auto parsed = ParseResult(*form);
    if (!parsed.result) return reply(Text(400, parsed.error));
    parsed.result->now = clock_();
    parsed.result->source = std::move(call.source);
    Submit(pendingWrites_, reply, [&](WriteDone done) { store_.SubmitFight(std::move(*parsed.result), std::move(done)); });
}

}  // namespace qv::server
