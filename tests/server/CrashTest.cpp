// The server binary killed with SIGKILL under upload load: every upload it
// acknowledged reads back after a restart, and the database passes its check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "ServerProcess.h"
#include "online/Protocol.h"

namespace qv::test {
namespace {

// Runs the server binary's own check on the database and returns 0 when it passes. The single
// quotes keep the shell from splitting the address or the path.
int RunCheck(const std::string& url, const std::string& keyFile) {
    const std::string cmd = std::string(QV_SERVER_BINARY) + " --check --db '" + url + "' --alias-key-file '" + keyFile +
                            "' > /dev/null 2>&1";
    return std::system(cmd.c_str());
}

// Pads to 12 characters: thread 3, number 5 gives k3z5wwwwwwww. The z keeps thread 1 with 12 apart
// from thread 11 with 2, so no two threads share a uid. The unpadded part must not exceed 12
// characters, or the subtraction wraps.
std::string Uid(int thread, int n) {
    std::string s = "k" + std::to_string(thread) + "z" + std::to_string(n);
    return s + std::string(12 - s.size(), 'w');
}

class CrashTest : public ::testing::TestWithParam<StoreKind> {};

TEST_P(CrashTest, KilledUnderLoadLosesNoAcknowledgedUpload) {
    QV_SKIP_WITHOUT_STORE(GetParam());
    TestDatabase db(GetParam());
    const std::string keyFile = (db.dir() / "alias.key").string();
    const std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--rate-limit", "0", "--db", db.url(),
                                           "--alias-key-file", keyFile, "--no-abuse-limits"};
    constexpr int kThreads = 16, kUidsPerThread = 8;
    // Per uid: the highest tap acknowledged and the highest sent.
    std::map<std::string, std::pair<int, int>> acked;
    std::mutex ackedMutex;
    // A fixed seed, so the waits before each kill are drawn from the same sequence in every run.
    std::mt19937 gen{12345};
    int sequence = 0;

    for (int round = 0; round < 3; ++round) {
        ServerProcess server(args);
        ASSERT_GT(server.port(), 0);
        std::atomic<bool> stop{false};
        std::atomic<int> acknowledged{0};
        std::vector<std::thread> clients;
        for (int t = 0; t < kThreads; ++t) {
            // t and base are copied because the loop variable and sequence change later. The rest
            // is used by reference, which holds because the threads are joined within the round.
            clients.emplace_back([&, t, base = sequence] {
                httplib::Client cl("127.0.0.1", server.port());
                cl.set_keep_alive(true);
                cl.set_tcp_nodelay(true);
                for (int i = 0; !stop; ++i) {
                    // Each uid comes round every eighth upload: i = 0 and i = 8 go to the same
                    // one, with taps base + 1 and base + 9.
                    const std::string uid = Uid(t, i % kUidsPerThread);
                    const int tap = base + i + 1;  // grows with every upload of the round
                    {
                        std::lock_guard lock(ackedMutex);
                        auto& entry = acked[uid];
                        // Noted before sending, because a killed server may have stored an upload
                        // whose answer never arrived. Such a tap is allowed on reading back but
                        // not required.
                        entry.second = std::max(entry.second, tap);
                    }
                    const std::string body = "uid=" + uid + "&name=crash&heroimage=0&tenseicount=1&mugenstage=0&kakin=0&tap=" +
                                             std::to_string(tap) + "&boss=0&kakera=0&crystal=0&battle=0&win=0&lose=0&localnum=1";
                    auto r = cl.Post(protocol::kUserDataPost.data(), body, "application/x-www-form-urlencoded");
                    if (!r) break;  // the server is gone
                    if (r->status == 200) {
                        std::lock_guard lock(ackedMutex);
                        auto& entry = acked[uid];
                        entry.first = std::max(entry.first, tap);
                        ++acknowledged;
                    }
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(150, 600)(gen)));
        // The kill comes before stop is set, so the clients are still uploading when the server
        // dies. The other way round the load could run dry first.
        server.Kill(SIGKILL);
        stop = true;
        for (auto& c : clients) c.join();
        // A round in which nothing was acknowledged would prove nothing about loss.
        EXPECT_GT(acknowledged.load(), 0) << "round " << round;
        // Lifts the next round's taps above this round's, as long as no thread sends a million in
        // one round. The highest tap is then also the latest.
        sequence += 1000000;

        // The check sees the database as the kill left it, before a new server opens it.
        ASSERT_EQ(RunCheck(db.url(), keyFile), 0) << "integrity check after kill " << round;
        ServerProcess restarted(args);
        ASSERT_GT(restarted.port(), 0) << "restarts clean";
        httplib::Client cl("127.0.0.1", restarted.port());
        // The map keeps its entries across rounds, so later restarts also check uploads from
        // earlier rounds. No lock is needed once the clients are joined.
        for (const auto& [uid, taps] : acked) {
            // Sent but not acknowledged: the server may have it or not, so neither is checked.
            if (taps.first == 0) continue;
            auto r = cl.Get((std::string(protocol::kMyDataGet) + "?uid=" + uid).c_str());
            ASSERT_TRUE(r && r->status == 200);
            ASSERT_NE(r->body, "null") << uid << " was acknowledged but is gone";
            const int tap = std::stoi(nlohmann::json::parse(r->body)[0]["tap"].get<std::string>());
            // With tap 9 acknowledged and 17 sent when the server died, both 9 and 17 are right.
            // Less than 9 is a loss, and more than 17 was never sent.
            EXPECT_GE(tap, taps.first) << uid << ": an acknowledged upload was lost";
            EXPECT_LE(tap, taps.second) << uid;
        }
        restarted.Kill(SIGTERM);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, CrashTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), KindName);

}  // namespace
}  // namespace qv::test
