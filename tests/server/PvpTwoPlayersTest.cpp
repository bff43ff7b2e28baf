// Two real game processes meet through the real server: each plays headless
// with its own data folder, the scripted player doing what a person does.
// B fights A's uploaded record, found under A's public alias, and wins; the
// result reaches A's record on the server but not A's own fight counts; both
// rankings show both players in order. With the server gone, the entry
// dialog fails without spending anything and play goes on.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "ServerProcess.h"
#include "online/Protocol.h"

namespace qv::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct GameRun {
    int status = -1;
    json summary;     // the run's last stdout line
    json milestones;  // the scripted player's line on stderr
    std::string err;
};

// One headless game process; its output is kept in `dir`.
GameRun PlayGame(const fs::path& dir, const std::string& name, std::vector<std::string> args) {
    const fs::path out = dir / (name + ".out"), err = dir / (name + ".err");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        static std::string binary = QV_GAME_BINARY;
        std::vector<char*> argv{binary.data()};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    GameRun r;
    ::waitpid(pid, &r.status, 0);
    std::istringstream lines(ReadFile(out));
    std::string line, last;
    while (std::getline(lines, line))
        if (!line.empty()) last = line;
    r.summary = json::parse(last, nullptr, false);
    r.err = ReadFile(err);
    const std::string mark = "autobuy milestones (game seconds): ";
    if (const auto at = r.err.find(mark); at != std::string::npos)
        r.milestones = json::parse(r.err.substr(at + mark.size(), r.err.find('\n', at) - at - mark.size()), nullptr, false);
    return r;
}

json Record(const fs::path& dataDir) { return json::parse(ReadFile(dataDir / "SaveData.json"), nullptr, false); }

// A record's name, as a player's renaming would leave it (written to both copies).
void Rename(const fs::path& dataDir, const std::string& name) {
    json r = Record(dataDir);
    r["heroName"] = name;
    for (const char* f : {"SaveData.json", "SaveData.json.bak"}) std::ofstream(dataDir / f, std::ios::trunc) << r.dump();
}

// A's record on the server as its owner reads it.
json OwnerRecord(int port, const std::string& uid) {
    httplib::Client c("127.0.0.1", port);
    auto res = c.Get(std::string(protocol::kMyDataGet) + "?uid=" + uid);
    if (!res || res->status != 200) return {};
    json list = json::parse(res->body, nullptr, false);
    return list.is_array() && !list.empty() ? list[0] : json{};
}

int Int(const json& record, const char* member) { return std::stoi(record.value(member, std::string("0"))); }

// The place the ranking rows gave a name, or 0.
int PlaceOf(const json& ranking, const std::string& name) {
    for (const auto& row : ranking)
        if (row.size() >= 2 && row[1] == name) return std::stoi(row[0].get<std::string>());
    return 0;
}

std::vector<std::string> Headless(const fs::path& dataDir, const std::string& server, double seconds, int seed,
                                  int taps) {
    return {"--headless",      "--data-dir",
            dataDir.string(),  "--seconds",
            std::to_string(seconds), "--autostart",
            "--autobuy",       "--taps-per-second",
            std::to_string(taps),    "--seed",
            std::to_string(seed),    "--server",
            server};
}

TEST(PvpTwoPlayers, BFightsARecordThroughTheServerAndBothRankingsShowThem) {
    const StoreKind kind = PgUrl().empty() ? StoreKind::Sqlite : StoreKind::Postgres;
    TestDatabase db(kind);
    TempDir work;
    const fs::path a = work.path() / "a", b = work.path() / "b";
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", db.url(), "--alias-key-file",
                          (work.path() / "alias.key").string()});
    ASSERT_GT(server.port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());

    // Both players start and take a name.
    for (const auto& [dir, name] : {std::pair{a, std::string("Alder")}, std::pair{b, std::string("Birch")}}) {
        ASSERT_EQ(PlayGame(work.path(), "start-" + name, Headless(dir, url, 1, 1, 0)).status, 0);
        Rename(dir, name);
    }
    // A plays until PvP opens and the record is uploaded.
    const GameRun a1 = PlayGame(work.path(), "a1", Headless(a, url, 3000, 11, 5));
    ASSERT_EQ(a1.status, 0) << a1.err;
    ASSERT_EQ(Record(a).value("isTaisenEnableBoolInt", 0), 1) << "A reached the map that opens PvP";
    const std::string aUid = Record(a)["userId"];
    const json aBefore = OwnerRecord(server.port(), aUid);
    ASSERT_TRUE(aBefore.contains("alias")) << aBefore.dump();
    const std::string alias = aBefore["alias"];
    ASSERT_NE(alias, aUid);
    const json aLocal = Record(a)["pvpResultList"];

    // B plays, unlocks PvP, and fights only A (by alias) until it has.
    std::vector<std::string> bArgs = Headless(b, url, 200000, 5, 12);
    bArgs.insert(bArgs.end(), {"--pvp-opponent", alias});
    const json bStart = Record(b);
    const GameRun b1 = PlayGame(work.path(), "b1", bArgs);
    ASSERT_EQ(b1.status, 0) << b1.err;
    const json bAfter = Record(b);
    ASSERT_EQ(bAfter["pvpResultList"], json::array({1, 1, 0})) << "one fight, won: " << b1.milestones.dump();
    EXPECT_GT(bAfter.value("whiteBall", 0), bStart.value("whiteBall", 0));
    EXPECT_EQ(b1.summary.value("pvpBattles", 0), 1);
    EXPECT_EQ(b1.summary.value("pvpWins", 0), 1);
    EXPECT_EQ(b1.summary.value("whiteBall", 0), bAfter.value("whiteBall", -1));

    // A's record on the server carries the loss; A's own counts do not.
    const json aAfter = OwnerRecord(server.port(), aUid);
    EXPECT_EQ(Int(aAfter, "battle"), Int(aBefore, "battle") + 1);
    EXPECT_EQ(Int(aAfter, "lose"), Int(aBefore, "lose") + 1);
    EXPECT_EQ(Int(aAfter, "win"), Int(aBefore, "win"));
    EXPECT_EQ(Record(a)["pvpResultList"], aLocal);

    // Both rankings hold both players, the one with more reincarnations first.
    const GameRun a2 = PlayGame(work.path(), "a2", Headless(a, url, 30, 12, 5));
    ASSERT_EQ(a2.status, 0) << a2.err;
    const int bTensei = bAfter.value("preStageCount", 0), aTensei = Record(a).value("preStageCount", 0);
    for (const GameRun* run : {&a2, &b1}) {
        const json& ranking = run->milestones["ranking"];
        const int pa = PlaceOf(ranking, "Alder"), pb = PlaceOf(ranking, "Birch");
        const std::string who = run == &a2 ? "A's ranking " : "B's ranking ";
        ASSERT_GT(pa, 0) << who << ranking.dump() << "\n" << run->err.substr(0, 4000);
        ASSERT_GT(pb, 0) << who << ranking.dump();
        if (run == &a2) {
            EXPECT_EQ(pb < pa, bTensei > aTensei) << ranking.dump();
            EXPECT_EQ(pb == pa, bTensei == aTensei) << ranking.dump();
        }
    }

    // The server is gone: a due free entry fails, spends nothing, play goes on.
    server.Kill(SIGTERM);
    json due = Record(a);
    due["taisenPlayTime"] = 0;
    for (const char* f : {"SaveData.json", "SaveData.json.bak"}) std::ofstream(a / f, std::ios::trunc) << due.dump();
    const GameRun a3 = PlayGame(work.path(), "a3", Headless(a, url, 600, 13, 5));
    ASSERT_EQ(a3.status, 0) << a3.err;
    EXPECT_GE(a3.milestones.value("pvpEntryErrors", 0), 1) << a3.milestones.dump();
    const json down = Record(a);
    EXPECT_EQ(down.value("taisenPlayTime", -1), 0);
    EXPECT_EQ(down["pvpResultList"], due["pvpResultList"]);
    EXPECT_GE(down.value("totalPlayTime", 0), due.value("totalPlayTime", 0) + 590) << "play went on";
}

}  // namespace
}  // namespace qv::test
