// Scale-out on PostgreSQL: three server processes share one database and one
// alias key, as behind a load balancer, and fight results posted to all three
// at once at one defender each count exactly once.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "ServerProcess.h"
#include "online/Protocol.h"

namespace qv::test {
namespace {

// 64 clients x 500 results, client c on process c mod 3 and naming its own
// source through the trusted-balancer header, so the three writers meet on
// one row. The abuse limits are off, as in a benchmark: 500 results from one
// source at one alias are far past the per-alias quota.
TEST(ClusterRace, FightsPostedToThreeProcessesAllCount) {
    QV_SKIP_WITHOUT_STORE(StoreKind::Postgres);
    TestDatabase db(StoreKind::Postgres);
    const std::string keyFile = (db.dir() / "alias.key").string();
    const std::vector<std::string> args = {
        "--listen", "127.0.0.1:0", "--rate-limit", "0", "--db", db.url(), "--alias-key-file", keyFile,
        "--trusted-proxy", "127.0.0.1", "--no-abuse-limits"};
    // One after another: the first creates the key file the others read.
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < 3; ++i) {
        servers.push_back(std::make_unique<ServerProcess>(args));
        ASSERT_GT(servers.back()->port(), 0);
    }

    const std::string owner = "c0000000000d";
    httplib::Client first("127.0.0.1", servers[0]->port());
    const std::string upload = "uid=" + owner +
                               "&name=Defender&heroimage=1&tenseicount=2&mugenstage=0&kakin=0&tap=1&boss=0&kakera=0"
                               "&crystal=0&battle=0&win=0&lose=0&localnum=1";
    auto up = first.Post(protocol::kUserDataPost.data(), upload, "application/x-www-form-urlencoded");
    ASSERT_TRUE(up && up->status == 200);
    const auto read = [&](int server) {
        httplib::Client cl("127.0.0.1", servers[server]->port());
        auto r = cl.Get((std::string(protocol::kMyDataGet) + "?uid=" + owner).c_str());
        EXPECT_TRUE(r && r->status == 200);
        return r && r->status == 200 ? nlohmann::json::parse(r->body)[0] : nlohmann::json();
    };
    const std::string alias = read(1)["alias"];  // another process finds it at once

    constexpr int kClients = 64, kFights = 500;
    std::atomic<int> failures{0};
    std::mutex errorMutex;
    std::string firstError;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client cl("127.0.0.1", servers[c % 3]->port());
            cl.set_keep_alive(true);
            cl.set_tcp_nodelay(true);
            const httplib::Headers source = {{"X-Forwarded-For", "127.77.0." + std::to_string(c + 1)}};
            for (int i = 0; i < kFights; ++i) {
                const bool defenderWon = (c + i) % 2 == 0;
                const std::string body = "uid=" + alias + (defenderWon ? "&battle=1&win=1&lose=0" : "&battle=1&win=0&lose=1");
                auto r = cl.Post(protocol::kTaisenDataPost.data(), source, body, "application/x-www-form-urlencoded");
                if (!r || r->status != 200) {
                    ++failures;
                    std::lock_guard lock(errorMutex);
                    if (firstError.empty())
                        firstError = r ? "HTTP " + std::to_string(r->status) + " " + r->body : httplib::to_string(r.error());
                }
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(failures.load(), 0) << firstError;
    for (int s = 0; s < 3; ++s) {
        const auto own = read(s);
        ASSERT_TRUE(own.is_object()) << "process " << s;
        EXPECT_EQ(own["battle"], "32000") << "process " << s;
        EXPECT_EQ(std::stoi(own["win"].get<std::string>()) + std::stoi(own["lose"].get<std::string>()), 32000)
            << "process " << s;
        EXPECT_EQ(own["win"], "16000") << "process " << s;
    }
    std::string why;
    auto key = server::AliasKey::LoadOrCreate(keyFile, &why);
    ASSERT_TRUE(key) << why;
    auto store = server::OpenStore(db.url(), std::move(*key), &why);
    ASSERT_TRUE(store) << why;
    EXPECT_EQ(store->Check(), "");
}

}  // namespace
}  // namespace qv::test
