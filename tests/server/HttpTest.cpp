// The endpoints over real HTTP on loopback: the wire forms, the refusals and
// the security rules, against both stores.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "online/Protocol.h"

namespace qv::test {
namespace {

using Json = nlohmann::json;
using Form = std::map<std::string, std::string>;

// The servers built in SetUp are given this as their clock, so the nowtime member can be compared
// for equality instead of within a tolerance.
constexpr std::int64_t kNow = 1750000000;

// Pads to the 12 characters an id needs: Uid(3) is "h3qqqqqqqqqq". The q after the digits keeps
// Uid(1) and Uid(10) apart. The longest int takes 11 characters, so the subtraction below can't go
// under zero.
std::string Uid(int n) {
    std::string s = "h" + std::to_string(n);
    return s + std::string(12 - s.size(), 'q');
}

// The map yields its fields in key order and holds a key once, so a test that needs a repeated
// field has to append it to the result by hand. Values are percent-encoded but keys go out as they
// are, so keys must be plain text.
std::string Encode(const Form& form) {
    std::string out;
    for (const auto& [k, v] : form) {
        if (!out.empty()) out += '&';
        out += k + "=" + httplib::detail::encode_query_param(v);
    }
    return out;
}

// A form the server accepts as it stands, so a test can spoil one field and know what caused the
// refusal. The name comes from the first three characters of the uid: Uid(1) gives "Hero h1q".
Form UploadForm(const std::string& uid, int tensei = 0, int mugen = 0, int tap = 0) {
    return {{"uid", uid},         {"name", "Hero " + uid.substr(0, 3)}, {"heroimage", "2"}, {"tenseicount", std::to_string(tensei)},
            {"mugenstage", std::to_string(mugen)}, {"kakin", "0"},        {"tap", std::to_string(tap)},
            {"boss", "3"},        {"kakera", "4"},   {"crystal", "10"},   {"battle", "0"},
            {"win", "0"},         {"lose", "0"},     {"localnum", "1"}};
}

class HttpTest : public StoreParamTest {
protected:
    void SetUp() override {
        StoreParamTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the lines below would go on to use a store that may not have been opened.
        if (IsSkipped() || HasFatalFailure()) return;
        // One client address posts everything here, as a benchmark would.
        store_->SetLimits(server::AbuseLimits::Off());
        // The server has to exist before the client, which asks it for its port.
        server_ = std::make_unique<InProcessServer>(*store_, InProcessServer::Defaults(), [] { return kNow; });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    }

    httplib::Result Get(const std::string& path) { return client_->Get(path.c_str()); }
    httplib::Result Post(std::string_view path, const std::string& body) {
        return client_->Post(std::string(path).c_str(), body, "application/x-www-form-urlencoded");
    }
    // Gives the HTTP status, or -1 when no response came, so a lost connection fails the caller's
    // comparison instead of dereferencing an empty result.
    int Upload(const Form& form) {
        auto r = Post(protocol::kUserDataPost, Encode(form));
        return r ? r->status : -1;
    }
    // An unknown id is answered with status 200 and the body "null", which becomes a null Json
    // here. A known one gives an array, whose single record callers take with [0].
    Json MyData(const std::string& uid) {
        auto r = Get(std::string(protocol::kMyDataGet) + "?uid=" + uid);
        EXPECT_TRUE(r && r->status == 200);
        return r && r->body != "null" ? Json::parse(r->body) : Json();
    }
    // The id must have been uploaded before: for an unknown one there is no alias member, and
    // converting null to a string throws.
    std::string AliasOf(const std::string& uid) { return MyData(uid)[0]["alias"]; }
    // Posts a result against the record named by uid, with win and lose seen from that defender's
    // side. The counts are strings so that tests can also send malformed ones.
    int Fight(const std::string& uid, const std::string& b, const std::string& w, const std::string& l) {
        auto r = Post(protocol::kTaisenDataPost, Encode({{"uid", uid}, {"battle", b}, {"win", w}, {"lose", l}}));
        return r ? r->status : -1;
    }

    // Members are destroyed in reverse order, so the client goes before the server it is connected
    // to.
    std::unique_ptr<InProcessServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_P(HttpTest, OwnRecordHasTheWireForm) {
    EXPECT_EQ(Get(std::string(protocol::kMyDataGet) + "?uid=" + Uid(1))->body, "null");
    ASSERT_EQ(Upload(UploadForm(Uid(1), 6, 30, 700)), 200);
    auto r = Get(std::string(protocol::kMyDataGet) + "?uid=" + Uid(1));
    EXPECT_EQ(r->get_header_value(std::string(protocol::kVersionHeader)), std::to_string(protocol::kVersion));
    const Json j = Json::parse(r->body);
    ASSERT_TRUE(j.is_array());
    ASSERT_EQ(j.size(), 1u);
    const Json& d = j[0];
    // Numbers travel as JSON strings too, nowtime being the exception. The comparisons with "6"
    // and "30" below would fail if the server sent plain numbers.
    for (auto member : protocol::kTextMembers) EXPECT_TRUE(d[std::string(member)].is_string()) << member;
    EXPECT_TRUE(d["nowtime"].is_number_integer());
    EXPECT_EQ(d["nowtime"], kNow);
    EXPECT_EQ(d["uid"], Uid(1));
    EXPECT_EQ(d["tenseicount"], "6");
    EXPECT_EQ(d["mugenstage"], "30");
    EXPECT_EQ(d["tap"], "700");
    EXPECT_TRUE(protocol::IsIdShape(d["alias"].get<std::string>()));
}

TEST_P(HttpTest, BadInputIsRefusedWithAReason) {
    ASSERT_EQ(Upload(UploadForm(Uid(1))), 200);
    struct Case {
        const char* field;
        std::string value;
        const char* reason;
    };
    // Several values sit just past a limit: 33 characters where 32 pass, and 2147483648, one more
    // than a signed 32-bit integer holds. "\xC3\x28" is invalid UTF-8, a lead byte without its
    // continuation. "12a" and " 1" would get through a lenient parser such as std::stoi.
    const std::vector<Case> cases = {
        {"uid", "short", "bad uid"},
        {"uid", "ABCDEFGHIJKL", "bad uid"},
        {"uid", "practice0001", "bad uid"},
        {"name", std::string(33, 'a'), "bad name"},
        {"name", "tab\there", "bad name"},
        {"name", "\xC3\x28", "bad name"},
        {"heroimage", "50", "bad heroimage"},
        {"tenseicount", "-1", "bad tenseicount"},
        {"tap", "2147483648", "bad tap"},
        {"tap", "12a", "bad tap"},
        {"tap", " 1", "bad tap"},
        {"boss", "200", "bad boss"},
        {"localnum", "4", "bad localnum"},
        {"win", "", "bad win"},
    };
    for (const auto& c : cases) {
        Form f = UploadForm(Uid(1));
        f[c.field] = c.value;
        auto r = Post(protocol::kUserDataPost, Encode(f));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << c.field << "=" << c.value;
        EXPECT_EQ(r->body, c.reason) << c.field << "=" << c.value;
    }
    Form missing = UploadForm(Uid(1));
    missing.erase("crystal");
    EXPECT_EQ(Post(protocol::kUserDataPost, Encode(missing))->body, "missing field crystal");
    // The form already carries tap=0, so this body names tap twice with different values.
    EXPECT_EQ(Post(protocol::kUserDataPost, Encode(UploadForm(Uid(1))) + "&tap=5")->status, 400) << "a field twice";
    EXPECT_EQ(Post(protocol::kUserDataPost, Encode(UploadForm(Uid(1))) + "&x=%zz")->status, 400);
    // This body is no valid form either, so 413 rather than 400 shows that the size is judged
    // before the content.
    EXPECT_EQ(Post(protocol::kUserDataPost, std::string(5000, 'a'))->status, 413);
    // A chunked body would pass the size limit unseen: it is refused before
    // it is read, even a small and valid one.
    const std::string valid = Encode(UploadForm(Uid(9)));
    auto chunked = client_->Post(
        std::string(protocol::kUserDataPost).c_str(),
        [&valid](size_t offset, httplib::DataSink& sink) {
            // The first call, at offset 0, writes the whole body; the next one ends it. As no
            // length is given to Post, the client sends it chunked.
            if (offset == 0) sink.write(valid.data(), valid.size());
            else sink.done();
            return true;
        },
        "application/x-www-form-urlencoded");
    // The refusal may close the connection while the client still writes.
    if (chunked) {
        EXPECT_EQ(chunked->status, 411);
    }
    // Asks the store directly, so the check holds even when the client got no response. Uid(9) is
    // used nowhere else in this test, so an owner found here could only come from the chunked
    // post.
    EXPECT_TRUE(store().FindOwner(Uid(9)) == std::nullopt) << "nothing of it was stored";

    EXPECT_EQ(Get(std::string(protocol::kMyDataGet) + "?uid=abc")->status, 400);
    EXPECT_EQ(Get(std::string(protocol::kMyDataGet))->status, 400);
    EXPECT_EQ(Get(std::string(protocol::kTaisenDataGet) + "?are=-3")->status, 400);
    EXPECT_EQ(Get(std::string(protocol::kMyRankingGet) + "?are=x")->status, 400);
    EXPECT_EQ(Get("/Brellik_Android/other.php")->status, 404);

    // Names at the limit pass: 32 characters, whatever their width.
    Form wide = UploadForm(Uid(1));
    std::string name;
    // Each character takes three bytes, so the name is 96 bytes long and would fail a limit
    // counted in bytes.
    for (int i = 0; i < 32; ++i) name += "\xE5\x8B\x87";  // 勇
    wide["name"] = name;
    ASSERT_EQ(Upload(wide), 200);
    EXPECT_EQ(MyData(Uid(1))[0]["name"], name);
    EXPECT_EQ(MyData(Uid(1))[0]["tenseicount"], "0") << "no refused upload changed the record";
}

TEST_P(HttpTest, ListsCarryAliasesOnly) {
    std::vector<std::string> uids;
    for (int i = 0; i < 20; ++i) {
        uids.push_back(Uid(i));
        ASSERT_EQ(Upload(UploadForm(Uid(i), i % 4)), 200);
    }
    const std::string ranking = Get(std::string(protocol::kRankingDataGet))->body;
    const std::string opponents = Get(std::string(protocol::kTaisenDataGet) + "?are=6")->body;
    for (const auto& uid : uids) {
        // Searches the raw text, so an uid leaking through any member is found, not just one in
        // the "uid" member.
        EXPECT_EQ(ranking.find(uid), std::string::npos);
        EXPECT_EQ(opponents.find(uid), std::string::npos);
    }
    std::set<std::string> aliases;
    for (const auto& d : Json::parse(ranking)) aliases.insert(d["uid"].get<std::string>());
    // The set drops duplicates, so 20 entries also mean that every uploaded player is in the
    // ranking.
    EXPECT_EQ(aliases.size(), 20u) << "aliases are unique";
    for (const auto& a : aliases) EXPECT_TRUE(protocol::IsIdShape(a));
    // The owner's record names its alias, so the client can find itself in a list.
    EXPECT_EQ(aliases.count(AliasOf(Uid(3))), 1u);
}

TEST_P(HttpTest, AnUploadUnderAnAliasChangesNothing) {
    ASSERT_EQ(Upload(UploadForm(Uid(1), 7, 20, 300)), 200);
    const std::string alias = AliasOf(Uid(1));
    Form forged = UploadForm(alias, 0, 0, 0);
    forged["name"] = "Forged";
    // An alias has the same shape as an uid, so this gets past the shape check and is refused with
    // 403, not as a "bad uid".
    EXPECT_EQ(Upload(forged), 403);
    const Json view = MyData(alias)[0];
    EXPECT_EQ(view["name"], "Hero h1q");
    EXPECT_EQ(view["tenseicount"], "7");
    // The rank is the number of records with a higher count. The record with 7 still stands above
    // 0; had the forged upload reset it to 0, the answer would be "0".
    EXPECT_EQ(Get(std::string(protocol::kMyRankingGet) + "?are=0")->body, "1");
}

TEST_P(HttpTest, FightResultsAreOneFightEach) {
    Form f = UploadForm(Uid(1));
    f["battle"] = "4";
    f["win"] = "1";
    f["lose"] = "3";
    ASSERT_EQ(Upload(f), 200);
    const std::string alias = AliasOf(Uid(1));
    // Read by alias, the counts are the fight counts: the post adds one fight.
    const Json target = MyData(alias)[0];
    EXPECT_EQ(target["battle"], "0");
    EXPECT_EQ(target["win"], "0");
    EXPECT_EQ(target["lose"], "0");
    EXPECT_EQ(target["uid"], alias);
    EXPECT_EQ(target.count("alias"), 0u);

    EXPECT_EQ(Fight(alias, "1", "1", "0"), 200);
    EXPECT_EQ(Fight(alias, "1", "0", "1"), 200);
    EXPECT_EQ(Fight(alias, "1", "0", "1"), 200);
    // A result must be one fight with either one win or one loss. {"5", "2", "3"} and {"2", "1",
    // "1"} add up but are several fights; {"1", "1", "1"} and {"1", "0", "0"} are one fight that
    // doesn't add up.
    const std::vector<std::array<const char*, 3>> forged = {
        {"5", "2", "3"}, {"1", "1", "1"}, {"1", "0", "0"}, {"0", "0", "0"}, {"2", "1", "1"}, {"1", "-1", "1"}, {"1", "x", "0"}};
    for (const auto& c : forged) EXPECT_EQ(Fight(alias, c[0], c[1], c[2]), 400) << c[0] << c[1] << c[2];
    // Well formed but unknown, hence 404 and not 400.
    EXPECT_EQ(Fight("nobodyhere00", "1", "1", "0"), 404);

    const Json own = MyData(Uid(1))[0];
    // The owner sees the uploaded counts plus the fights posted here: 4 + 3 battles, 1 + 1 wins, 3
    // + 2 losses. None of the refused posts may show up in these sums.
    EXPECT_EQ(own["battle"], "7");
    EXPECT_EQ(own["win"], "2");
    EXPECT_EQ(own["lose"], "5");
    // A later upload with the owner's own counts keeps the three fights.
    ASSERT_EQ(Upload(f), 200);
    // The upload replaces the owner's part and leaves the posted part alone. Overwriting the total
    // would give 4, adding to it 11.
    EXPECT_EQ(MyData(Uid(1))[0]["battle"], "7");
}

TEST_P(HttpTest, OpponentListIsAlwaysLongEnough) {
    ASSERT_EQ(Upload(UploadForm(Uid(1), 3)), 200);
    ASSERT_EQ(Upload(UploadForm(Uid(2), 9)), 200);
    const Json list = Json::parse(Get(std::string(protocol::kTaisenDataGet) + "?are=8")->body);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(protocol::kOpponentListSize));
    // With are=8 the target is 3, so the record with 3 is at distance 0 and the one with 9 at
    // distance 6.
    EXPECT_EQ(list[0]["tenseicount"], "3") << "nearest to are - 5 first";
    EXPECT_EQ(list[1]["tenseicount"], "9");
    // Two real players can't fill the list, so the remaining places must hold practice opponents.
    for (std::size_t i = 2; i < list.size(); ++i) {
        const std::string uid = list[i]["uid"];
        EXPECT_TRUE(protocol::IsIdShape(uid) && protocol::IsPracticeId(uid)) << uid;
        EXPECT_EQ(list[i]["name"].get<std::string>().rfind(std::string(protocol::kPracticeName), 0), 0u);
        // A practice opponent cannot be read or fought on the server.
        EXPECT_EQ(Get(std::string(protocol::kMyDataGet) + "?uid=" + uid)->body, "null");
    }
}

TEST_P(HttpTest, RankingAndRank) {
    const std::vector<int> counts = {12, 9, 12, 3, 9, 9};
    // The index doubles as the endless stage, so the two players with 12 have stages 0 and 2, and
    // the one with stage 2 must lead.
    for (std::size_t i = 0; i < counts.size(); ++i) ASSERT_EQ(Upload(UploadForm(Uid(int(i)), counts[i], int(i))), 200);
    const Json ranking = Json::parse(Get(std::string(protocol::kRankingDataGet))->body);
    std::vector<std::string> order;
    for (const auto& d : ranking) order.push_back(d["tenseicount"]);
    EXPECT_EQ(order, (std::vector<std::string>{"12", "12", "9", "9", "9", "3"}));
    EXPECT_EQ(ranking[0]["mugenstage"], "2") << "equal counts by best endless stage";
    auto rank = [&](int are) { return Get(std::string(protocol::kMyRankingGet) + "?are=" + std::to_string(are))->body; };
    // Ties don't count against a player: nobody is above 12, two are above 9, five are above 5 and
    // all six are above 0.
    EXPECT_EQ(rank(12), "0");
    EXPECT_EQ(rank(9), "2");
    EXPECT_EQ(rank(5), "5");
    EXPECT_EQ(rank(0), "6");
    // The cached ranking follows a write at once.
    ASSERT_EQ(Upload(UploadForm(Uid(3), 40)), 200);
    EXPECT_EQ(Json::parse(Get(std::string(protocol::kRankingDataGet))->body)[0]["tenseicount"], "40");
}

// 64 clients post 500 results each at one defender: every fight counts once.
TEST_P(HttpTest, ConcurrentFightsAtOneDefenderAllCount) {
    ASSERT_EQ(Upload(UploadForm(Uid(1))), 200);
    const std::string alias = AliasOf(Uid(1));
    std::atomic<int> failures{0};
    std::mutex firstErrorMutex;
    std::string firstError;
    std::vector<std::thread> clients;
    for (int c = 0; c < 64; ++c) {
        clients.emplace_back([&, c] {
            // Each thread has its own client and so its own connection, which keep-alive lets it
            // reuse for its 500 posts.
            httplib::Client cl("127.0.0.1", server_->port());
            cl.set_keep_alive(true);
            cl.set_tcp_nodelay(true);
            for (int i = 0; i < 500; ++i) {
                // The outcome alternates, so each client posts 250 wins and 250 losses; 64 clients
                // make 16000 of each and 32000 fights.
                const bool defenderWon = (c + i) % 2 == 0;
                const std::string body = "uid=" + alias + (defenderWon ? "&battle=1&win=1&lose=0" : "&battle=1&win=0&lose=1");
                auto r = cl.Post(protocol::kTaisenDataPost.data(), body, "application/x-www-form-urlencoded");
                if (!r || r->status != 200) {
                    ++failures;
                    std::lock_guard lock(firstErrorMutex);
                    // Keeps just the first error, as the message for the check after the join. By
                    // then no thread writes to it, so it is read without the lock.
                    if (firstError.empty()) firstError = r ? "HTTP " + std::to_string(r->status) : httplib::to_string(r.error());
                }
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(failures.load(), 0) << firstError;
    const Json own = MyData(Uid(1))[0];
    EXPECT_EQ(own["battle"], "32000");
    EXPECT_EQ(std::stoi(own["win"].get<std::string>()) + std::stoi(own["lose"].get<std::string>()), 32000);
    EXPECT_EQ(own["win"], "16000");
    EXPECT_EQ(store_->Check(), "");
}

INSTANTIATE_TEST_SUITE_P(Stores, HttpTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), KindName);

TEST(HttpLimits, RateLimitAnswers429PerAddress) {
    TestDatabase db(StoreKind::Sqlite);
    auto store = db.Open();
    auto config = InProcessServer::Defaults();
    config.rateLimit = 5;  // a burst of 10, then 5 a second
    InProcessServer server(*store, config);
    httplib::Client cl("127.0.0.1", server.port());
    int ok = 0, limited = 0;
    for (int i = 0; i < 30; ++i) {
        auto r = cl.Get(std::string(protocol::kRankingDataGet).c_str());
        ASSERT_TRUE(r);
        (r->status == 429 ? limited : ok) += 1;
    }
    // The burst guarantees ten answers. At 5 a second one more is earned every 200 ms, so the
    // upper bound of 12 leaves room for the time the loop itself takes.
    EXPECT_GE(ok, 10);
    EXPECT_LE(ok, 12);
    EXPECT_EQ(ok + limited, 30);
}

// Behind the trusted balancer each client has its own budget, whatever it
// claims itself; from any other peer the header changes nothing.
TEST(HttpLimits, TheTrustedBalancerNamesTheSource) {
    TestDatabase db(StoreKind::Sqlite);
    auto store = db.Open();
    for (const std::string proxy : {"127.0.0.1", "10.9.9.9"}) {
        auto config = InProcessServer::Defaults();
        config.rateLimit = 5;  // a burst of 10
        config.trustedProxy = proxy;
        InProcessServer server(*store, config);
        httplib::Client cl("127.0.0.1", server.port());
        const auto okFrom = [&](const std::string& forwarded) {
            int ok = 0;
            for (int i = 0; i < 12; ++i) {
                auto r = cl.Get(std::string(protocol::kRankingDataGet).c_str(), {{"X-Forwarded-For", forwarded}});
                if (r && r->status == 200) ++ok;
            }
            return ok;
        };
        // The first address is the same in both headers and stands for what a client claims; the
        // last one differs and is the one that must count. Judged by the first, both calls would
        // share a budget and the second would fall short of 10.
        const int first = okFrom("203.0.113.7, 198.51.100.1"), second = okFrom("203.0.113.7, 198.51.100.2");
        if (proxy == "127.0.0.1") {
            EXPECT_GE(first, 10);
            EXPECT_GE(second, 10) << "another client behind the balancer: its own budget";
        } else {
            // The 24 requests share one burst of 10, and the bound allows three more for refill
            // while they run.
            EXPECT_LE(first + second, 13) << "not the balancer: one budget for the peer";
        }
    }
}

}  // namespace
}  // namespace qv::test
