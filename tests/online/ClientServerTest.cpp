// The client (BackendClient over the curl client) against the real server on
// loopback, and against servers that refuse, hang or answer garbage.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "ServerFixture.h"
#include "model/ModelState.h"
#include "model/SaveData.h"
#include "online/BackendClient.h"
#include "online/Protocol.h"
#include "platform/net/CurlHttpClient.h"

namespace qv::test {
namespace {

// The fixed clock given to the test servers. The local times passed to StartFetch (1, 7, 1000,
// 4242 and so on) are far smaller, so the value found in nowtime tells whether the server or the
// local fallback supplied it.
constexpr std::int64_t kServerNow = 1760000000;

// An in-memory preference store. Tests can look into values directly, for example to see that an
// id was written before any request went out.
class MemoryPrefs final : public IPreferenceStore {
public:
    std::optional<std::string> GetString(const std::string& key) override {
        // Looks up with find because operator[] would add an empty entry for a missing key. A
        // missing key gives nullopt, which stays distinct from a stored empty string.
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    void SetString(const std::string& key, std::string value) override { values[key] = std::move(value); }
    void DeleteKey(const std::string& key) override { values.erase(key); }
    bool Flush() override {
        ++flushes;
        return true;
    }
    std::map<std::string, std::string> values;
    int flushes = 0;
};

// Polls the client once per "frame" until `done` or the time is up.
template <class Pred> bool PollUntil(IHttpClient& http, Pred done, double seconds = 5) {
    // The steady clock keeps the deadline right when the system time is changed during a run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline and before the first Poll. A condition that
    // already holds returns true without polling, and one met by the last Poll still counts even
    // if the time has just run out.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        http.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// One game installation: its saved record and its client.
struct Player {
    MemoryPrefs prefs;
    // SaveData is reached through one shared Instance(), so a test with several players must
    // activate the right one before its client acts. TwoPlayersSeeEachOtherByAlias relies on this
    // switch to give each player an id of its own.
    void Activate() { SaveData::Bind(&prefs); }
};

class ClientTest : public StoreParamTest {
protected:
    void SetUp() override {
        StoreParamTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be checked again here before store_ is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The fights here are posted without an opponent list first.
        store_->SetLimits(server::AbuseLimits::Off());
        server_ = std::make_unique<InProcessServer>(*store_, InProcessServer::Defaults(), [] { return kServerNow; });
        http_ = MakeCurlHttpClient(5);
        api_ = std::make_unique<ServerApi>(*http_, server_->base());
    }
    ModelState game_;  // each case is a game of its own

    // A new installation's start: id made and saved, start fetch, first upload.
    void StartAndUpload(Player& p, BackendClient& client, int tensei) {
        p.Activate();
        BackendClient::EnsureUserId();
        // This count is what the server later returns as tenseicount, so the tensei argument
        // decides the player's place in the ranking.
        SaveData::Instance().preStageCount = tensei;
        SaveData::Instance().Save();
        int opened = 0;
        client.StartFetch(1000, [&] { ++opened; });
        // The upload waits until the start fetch has called back, so the client has finished its
        // start before it posts.
        ASSERT_TRUE(PollUntil(*http_, [&] { return opened == 1; }));
        client.PostMyData(1);
        ASSERT_TRUE(PollUntil(*http_, [&] { return http_->InFlight() == 0; }));
    }
    // For posts that offer no callback to wait on. The function must return void because
    // ASSERT_TRUE leaves it with a plain return.
    void Drain() { ASSERT_TRUE(PollUntil(*http_, [&] { return http_->InFlight() == 0; })); }

    // Members are destroyed in reverse order, so api_ goes before the http_ client it refers to,
    // and both go before the server.
    std::unique_ptr<InProcessServer> server_;
    std::unique_ptr<IHttpClient> http_;
    std::unique_ptr<ServerApi> api_;
};

// Two clients share one saved record. The first finds nothing on the server and runs on the local
// time, then uploads; the second must receive that upload together with the server's clock.
TEST_P(ClientTest, NewPlayersFirstStartThenTheServersRecord) {
    Player p;
    p.Activate();
    ASSERT_TRUE(BackendClient::EnsureUserId());
    const std::string uid = SaveData::Instance().userId;
    EXPECT_TRUE(protocol::IsIdShape(uid));
    ASSERT_TRUE(p.prefs.values.count("SaveData"));
    EXPECT_NE(p.prefs.values["SaveData"].find(uid), std::string::npos) << "saved before the first request";
    EXPECT_FALSE(BackendClient::EnsureUserId());
    EXPECT_EQ(SaveData::Instance().userId, uid) << "a saved id is never replaced";

    BackendClient first(*api_);
    int opened = 0;
    first.StartFetch(1234567, [&] { ++opened; });
    ASSERT_TRUE(PollUntil(*http_, [&] { return opened > 0; }));
    EXPECT_FALSE(first.isServerDataGot) << "the server had no record yet";
    EXPECT_EQ(first.userData.nowtime, 1234567);
    EXPECT_FALSE(first.userData.name);
    EXPECT_EQ(SaveData::Instance().oldPlayTime, 1234567);
    // The game clock is the start time plus the elapsed whole seconds: 1234567 + 12.9 is cut to
    // 1234579.
    EXPECT_EQ(first.GameNow(12.9), 1234579);

    SaveData::Instance().heroName = "Mira";
    SaveData::Instance().preStageCount = 4;
    first.PostMyData(2);
    // The upload has to be finished before the second client asks, or its fetch could still find
    // no record.
    Drain();

    BackendClient second(*api_);
    second.StartFetch(1, [&] { ++opened; });
    // The counter is shared with the first client, whose start already made it 1, so the second
    // start is done at 2.
    ASSERT_TRUE(PollUntil(*http_, [&] { return opened == 2; }));
    EXPECT_TRUE(second.isServerDataGot);
    EXPECT_EQ(second.userData.nowtime, kServerNow) << "the server's clock";
    EXPECT_EQ(second.userData.uid, uid);
    EXPECT_EQ(second.userData.name, "Mira");
    // The server's fields arrive as text, so the saved count 4 is compared as "4".
    EXPECT_EQ(second.userData.tenseicount, "4");
    EXPECT_EQ(second.userData.localnum, "2");
    EXPECT_TRUE(second.userData.alias && protocol::IsIdShape(*second.userData.alias));
}

TEST_P(ClientTest, TwoPlayersSeeEachOtherByAlias) {
    Player a, b;
    BackendClient ca(*api_), cb(*api_);
    StartAndUpload(a, ca, 3);
    StartAndUpload(b, cb, 3);
    // Their own aliases, from a second start.
    int opened = 0;
    // The first start happened before the player had a server record, so only a second fetch can
    // bring the alias.
    a.Activate();
    ca.StartFetch(0, [&] { ++opened; });
    ASSERT_TRUE(PollUntil(*http_, [&] { return opened == 1; }));
    b.Activate();
    cb.StartFetch(0, [&] { ++opened; });
    ASSERT_TRUE(PollUntil(*http_, [&] { return opened == 2; }));
    const std::string aliasA = *ca.userData.alias, aliasB = *cb.userData.alias;
    ASSERT_NE(aliasA, aliasB);

    int status = kTaisenLoading;
    cb.GetTaisenData([&](int s) { status = s; });
    // Waits for any result, failure included, so a failed fetch is reported by the next check at
    // once and not as a timeout.
    ASSERT_TRUE(PollUntil(*http_, [&] { return status != kTaisenLoading; }));
    ASSERT_EQ(status, kTaisenReceived);
    ASSERT_EQ(cb.taisenDataList.size(), static_cast<std::size_t>(protocol::kOpponentListSize));
    // Keyed by the uid field, which in an opponent list carries the alias and not the owner's id.
    // The pointers refer into taisenDataList and hold only while that list is unchanged.
    std::map<std::string, const SeverUserData*> byUid;
    for (const auto& d : cb.taisenDataList) byUid[SeverUserData::Show(d.uid)] = &d;
    ASSERT_TRUE(byUid.count(aliasA)) << "b meets a";
    EXPECT_EQ(byUid[aliasA]->int_tenseicount, 3) << "SetIntegerData ran on the list";
    EXPECT_TRUE(byUid.count(aliasB)) << "b's own record may be in it; the field skips it by alias";

    bool shown = false;
    cb.GetMyJyuni([&] { shown = true; });
    ASSERT_TRUE(PollUntil(*http_, [&] { return shown; }));
    ASSERT_EQ(cb.rankingList.size(), 2u);
    // Both players have count 3, so their order is left open and the aliases are compared as a
    // set.
    std::set<std::string> ranked = {*cb.rankingList[0].uid, *cb.rankingList[1].uid};
    EXPECT_EQ(ranked, (std::set<std::string>{aliasA, aliasB}));
    // The place counts only players with a higher count. The other player is tied, so the result
    // is 0.
    EXPECT_EQ(cb.myJyuni, 0);
}

TEST_P(ClientTest, RankingWithTiesAndTheOwnPlace) {
    const std::vector<int> counts = {12, 12, 9, 9, 3};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        server::Upload u;
        // Gives twelve characters, such as seed0aaaaaaa, the same length as the other hand-written
        // ids in these tests.
        u.uid = "seed" + std::to_string(i) + "aaaaaaa";
        u.name = "S" + std::to_string(i);
        u.tenseicount = counts[i];
        ASSERT_EQ(store_->SaveUpload(u), server::WriteOutcome::Ok);
    }
    Player p;
    BackendClient c(*api_);
    StartAndUpload(p, c, 9);
    int shown = 0;
    c.GetMyJyuni([&] { ++shown; });
    ASSERT_TRUE(PollUntil(*http_, [&] { return shown > 0; }));
    // Lets whatever is still in flight finish, so that a second call of the callback would show up
    // in the count below.
    Drain();
    EXPECT_EQ(shown, 1);
    // The player uploads 9. Only the two 12s are higher, and the two seeded 9s are ties that do
    // not push the place down.
    EXPECT_EQ(c.myJyuni, 2) << "two players above: the dialog shows place 3";
    std::vector<std::string> order;
    for (const auto& d : c.rankingList) order.push_back(*d.tenseicount);
    // Only the counts are compared, so the order among the three tied 9s is free.
    EXPECT_EQ(order, (std::vector<std::string>{"12", "12", "9", "9", "9", "3"}));
}

// The second argument of PostTaisenAiteResult is 0 when the opponent won and 1 when it lost. The
// defender starts with 4 fights, 1 win and 3 losses; one win and two losses are added, giving 7, 2
// and 5.
TEST_P(ClientTest, AFightResultCountsOneFightOnTheOpponent) {
    server::Upload u;
    u.uid = "defender0001";
    u.name = "D";
    u.battle = 4;
    u.win = 1;
    u.lose = 3;
    ASSERT_EQ(store_->SaveUpload(u), server::WriteOutcome::Ok);
    const std::string alias = store_->FindOwner(u.uid)->alias;
    Player p;
    BackendClient c(*api_);
    StartAndUpload(p, c, 0);
    c.PostTaisenAiteResult(alias, 0);  // the opponent won
    c.PostTaisenAiteResult(alias, 1);  // the opponent lost
    c.PostTaisenAiteResult(alias, 1);
    // These posts have no callback, so the store itself is read on each round until all three
    // results have been counted and no request is left.
    ASSERT_TRUE(PollUntil(*http_, [&] { return store_->FindOwner(u.uid)->resBattle == 3 && http_->InFlight() == 0; }));
    const auto row = store_->FindOwner(u.uid);
    EXPECT_EQ(row->battle(), 7);
    EXPECT_EQ(row->win(), 2);
    EXPECT_EQ(row->lose(), 5);
    c.PostTaisenAiteResult("practice0001", 0);  // a server-made opponent: nothing to count
    Drain();
    EXPECT_EQ(store_->Check(), "");
}

INSTANTIATE_TEST_SUITE_P(Stores, ClientTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), KindName);

// Every routine against a server that does not work: each falls back, none hangs.
class FaultTest : public ::testing::Test {
protected:
    void SetUp() override { player_.Activate(); BackendClient::EnsureUserId(); }
    ModelState game_;

    // The defaults stand for "callback never ran", so a routine that stays silent can be told from
    // one that reported a failure.
    struct Outcome {
        bool opened = false, fromServer = false, shown = false;
        int status = kTaisenLoading;
    };
    // The timeout, in seconds, belongs to the client, while patience limits how long the test
    // waits for all requests. Uses EXPECT and not ASSERT because the function returns a value.
    Outcome RunAll(const std::string& base, long timeout, double patience) {
        auto http = MakeCurlHttpClient(timeout);
        ServerApi api(*http, base);
        BackendClient c(api);
        SeverUserData previous;
        previous.name = "kept";
        // A known entry put in beforehand, so that a failed fetch can be seen to leave the list
        // alone.
        c.taisenDataList = {previous};
        Outcome o;
        // All four calls start before the first poll, so they are pending together. Their
        // callbacks write to locals by reference, which is why the requests must end before this
        // function returns.
        c.StartFetch(4242, [&] { o.opened = true; });
        c.GetTaisenData([&](int s) { o.status = s; });
        c.GetMyJyuni([&] { o.shown = true; });
        c.PostTaisenAiteResult("abcdefghijkl", 0);
        EXPECT_TRUE(PollUntil(*http, [&] { return http->InFlight() == 0; }, patience)) << "every request ends";
        o.fromServer = c.isServerDataGot;
        EXPECT_EQ(c.userData.nowtime, o.opened ? 4242 : 0);
        if (o.status == kTaisenFailed) {
            EXPECT_EQ(c.taisenDataList.size(), 1u);
            EXPECT_EQ(c.taisenDataList.front().name, "kept") << "a failed fetch keeps the last list";
        }
        return o;
    }
    // The expected result when no usable answer comes: the game opens on the local time 4242, the
    // opponent fetch reports failure and the ranking is not shown.
    void ExpectFallbacks(const Outcome& o) {
        EXPECT_TRUE(o.opened) << "the game opens anyway";
        EXPECT_FALSE(o.fromServer);
        EXPECT_EQ(SaveData::Instance().oldPlayTime, 4242);
        EXPECT_EQ(o.status, kTaisenFailed);
        EXPECT_FALSE(o.shown);
    }
    Player player_;
};

// Binds a loopback socket to a port the system picks and returns that port in host byte order. The
// caller owns the descriptor and must close it.
int FreePort(int* fd, bool keepListening) {
    *fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves the port at 0, which asks the system to choose a free one; getsockname then
    // reads back the number chosen.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(*fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(*fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // With a listening socket the kernel completes connections without accept, so a client
    // connects and then waits for an answer that never comes.
    if (keepListening) ::listen(*fd, 16);
    return ntohs(addr.sin_port);
}

TEST_F(FaultTest, RefusedConnections) {
    int fd;
    const int port = FreePort(&fd, false);
    ::close(fd);  // nothing listens there now
    ExpectFallbacks(RunAll("http://127.0.0.1:" + std::to_string(port), 5, 5));
}

TEST_F(FaultTest, AServerThatNeverAnswersTimesOut) {
    int fd;
    const int port = FreePort(&fd, true);  // connections queue, nobody reads them
    const auto start = std::chrono::steady_clock::now();
    ExpectFallbacks(RunAll("http://127.0.0.1:" + std::to_string(port), 1, 5));
    // With a timeout of one second each, four calls ended one after another would need about four
    // seconds, so this bound also shows that they wait side by side.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    ::close(fd);
}

TEST_F(FaultTest, GarbageAnswers) {
    for (const std::string body : {"<html>error</html>", "[]", "[1]", "{\"uid\":\"x\"}", "", "[{\"nowtime\":\"x\"}]"}) {
        SCOPED_TRACE(body);
        httplib::Server garbage;
        // The pattern matches every path, so each GET, and below each POST, gets the same body
        // with a success status.
        garbage.Get(".*", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/html"); });
        garbage.Post(".*", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/html"); });
        const int port = garbage.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop is called, so it needs its own thread. The port is
        // already known from the bind, and the loop below waits until the server really runs.
        std::thread t([&] { garbage.listen_after_bind(); });
        while (!garbage.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Outcome o = RunAll("http://127.0.0.1:" + std::to_string(port), 5, 5);
        EXPECT_TRUE(o.opened);
        EXPECT_FALSE(o.fromServer);
        EXPECT_FALSE(o.shown) << "a rank that is not an integer shows nothing";
        // An empty array is a valid (empty) opponent list; anything else fails.
        EXPECT_EQ(o.status, body == "[]" ? kTaisenReceived : kTaisenFailed);
        garbage.stop();
        // The thread must be joined before it goes out of scope, since destroying a joinable
        // std::thread ends the program. It also uses the server and body of this pass by
        // reference.
        t.join();
    }
}

// HTTPS with a certificate the system does not know: refused, unless the
// client is given it as an extra CA file.
TEST(Https, CertificatesAreVerifiedAndAnExtraCaIsTrusted) {
    ModelState game;
    TempDir dir;
    const std::string cert = (dir.path() / "cert.pem").string(), key = (dir.path() / "key.pem").string();
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
                            "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" + key + "' -out '" + cert +
                            "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "needs the openssl command";
    TestDatabase db(StoreKind::Sqlite);
    auto store = db.Open();
    server::Upload u;
    u.uid = "tlsplayer001";
    ASSERT_EQ(store->SaveUpload(u), server::WriteOutcome::Ok);
    auto config = InProcessServer::Defaults();
    config.tlsCert = cert;
    config.tlsKey = key;
    InProcessServer server(*store, config, [] { return kServerNow; });
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // address begins with https.
    ASSERT_EQ(server.base().rfind("https://", 0), 0u);

    MemoryPrefs prefs;
    SaveData::Bind(&prefs);
    // Uses the id of the record stored above. The server therefore has data to give, and the
    // untrusted pass can fail only at the connection, not for want of a record.
    SaveData::Instance().userId = u.uid;
    // Without the extra CA the start falls back to local time 7; with the server's own certificate
    // as CA it gets the record and kServerNow.
    for (bool trusted : {false, true}) {
        auto http = MakeCurlHttpClient(5, trusted ? cert : "");
        ServerApi api(*http, server.base());
        BackendClient c(api);
        bool opened = false;
        c.StartFetch(7, [&] { opened = true; });
        ASSERT_TRUE(PollUntil(*http, [&] { return opened; }));
        EXPECT_EQ(c.isServerDataGot, trusted);
        EXPECT_EQ(c.userData.nowtime, trusted ? kServerNow : 7);
    }
    // Only forward-secret AEAD ciphers are offered in TLS 1.2, and nothing older.
    const std::string port = server.base().substr(server.base().rfind(':') + 1);
    // True when the handshake succeeds, taken from the exit status. The empty input makes s_client
    // quit once connected, and timeout ends a stuck attempt.
    const auto handshake = [&](const std::string& args) {
        const std::string c = "timeout 10 openssl s_client -connect 127.0.0.1:" + port + " " + args +
                              " < /dev/null > /dev/null 2>&1";
        return std::system(c.c_str()) == 0;
    };
    // These two successes also show that the server can be reached, so the refusals below come
    // from the cipher or version offered.
    EXPECT_TRUE(handshake("-tls1_2 -cipher ECDHE-RSA-AES128-GCM-SHA256"));
    EXPECT_TRUE(handshake("-tls1_3"));
    EXPECT_FALSE(handshake("-tls1_2 -cipher AES256-GCM-SHA384")) << "no forward secrecy";
    EXPECT_FALSE(handshake("-tls1_2 -cipher ECDHE-RSA-AES128-SHA256")) << "no AEAD";
    // Security level 0 lifts the OpenSSL client's own limits on old protocols, so that they are
    // not what stops the TLS 1.1 attempt.
    EXPECT_FALSE(handshake("-tls1_1 -cipher 'DEFAULT:@SECLEVEL=0'")) << "too old";
}

}  // namespace
}  // namespace qv::test
