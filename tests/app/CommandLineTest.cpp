// The game binary as a player or a script starts it: what it says about bad
// options, one game per data folder, the closing summary of a headless run,
// and the libraries a run loads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/DataLock.h"
#include "platform/Json.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("qv-cli-" + name + "-" + std::to_string(::getpid()));
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game with args (test-chosen words, no shell metacharacters).
Outcome Game(const std::string& args, const fs::path& dir, const std::string& env = "") {
    fs::create_directories(dir);
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(QV_GAME_BINARY) + " " + args + " >" + out.string() + " 2>" + err.string();
    Outcome r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

int Lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(CommandLine, BadNumbersSayWhatIsExpectedInOneLine) {
    const fs::path dir = Scratch("numbers");
    struct Case {
        std::string args, expect;
    } cases[] = {
        {"--headless --seconds -1", "--seconds: must be a non-negative number"},
        {"--headless --seconds 1 --taps-per-second abc", "--taps-per-second: must be a non-negative number"},
        {"--headless --seconds nan", "--seconds: must be a non-negative number"},
        {"--headless --frames 2.5", "--frames: must be a non-negative whole number"},
    };
    for (const auto& c : cases) {
        const Outcome r = Game(c.args + " --data-dir " + dir.string(), dir);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
    }
    fs::remove_all(dir);
}

TEST(CommandLine, ASecondGameOnOneDataFolderSaysSoAndLeavesTheRecordAlone) {
    const fs::path dir = Scratch("lock");
    fs::remove_all(dir);
    const DataFolderLock first(dir);  // stands for a game already running there
    ASSERT_TRUE(first.Held()) << first.Why();
    const Outcome r = Game("--headless --frames 5 --data-dir " + dir.string(), dir / "out");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("already running"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir / "SaveData.json"));
    EXPECT_FALSE(DataFolderLock(dir).Held()) << "the lock is exclusive within one process too";
    fs::remove_all(dir);
}

TEST(CommandLine, HeadlessSummaryGivesNumbersAsNumbers) {
    const fs::path dir = Scratch("summary");
    fs::remove_all(dir);
    const Outcome r = Game("--headless --seconds 1 --seed 3 --data-dir " + dir.string(), dir / "out");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);  // the run's last line
    const Json j = Json::parse(last);
    ASSERT_TRUE(j["gold"].is_object()) << last;
    EXPECT_EQ(j["gold"]["rate"], 0);
    EXPECT_EQ(j["gold"]["damage"], 100);
    EXPECT_TRUE(j["stage"].is_number_integer());
    fs::remove_all(dir);
}

TEST(CommandLine, TheConsoleCarriesOnlyTheGamesOwnLines) {
    // Without a sound card the libraries under SDL print their own probing
    // failures; the player sees one line of ours and the game goes on, silent.
    const fs::path dir = Scratch("console");
    fs::remove_all(dir);
    const Outcome r = Game("--frames 3 --server http://127.0.0.1:1 --data-dir " + dir.string(), dir / "out",
                           // (the sanitizer build: the display and sound drivers keep memory to the end)
                           "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    if (r.err.find("this build has no window") != std::string::npos) GTEST_SKIP() << "no SDL in this build";
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("[info] ") || line.starts_with("[warn] ") || line.starts_with("[error] "))
            << "not a line of the game's: " << line;
    fs::remove_all(dir);
}

TEST(CommandLine, AHeadlessRunMapsNeitherTheWindowNorTheNetworkLibraries) {
    // They are modules loaded by the runs that use them; a scripted player
    // that shops and tries PvP without a server needs neither.
    const fs::path dir = Scratch("modules");
    fs::remove_all(dir);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        const std::string data = dir.string();
        ::execl(QV_GAME_BINARY, QV_GAME_BINARY, "--headless", "--autostart", "--autobuy", "--seconds", "360000",
                "--seed", "3", "--data-dir", data.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Read once the game has booted and played a while, before it ends.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(dir / "SaveData.json") && std::chrono::steady_clock::now() < until)
        ::usleep(10'000);
    ::usleep(300'000);
    const std::string maps = Slurp("/proc/" + std::to_string(pid) + "/maps");
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before its libraries were looked at";
    ASSERT_NE(maps.find("libstdc++"), std::string::npos);
    for (const char* lib : {"libSDL2", "libcurl", "quorvane-sdl", "quorvane-curl"})
        EXPECT_EQ(maps.find(lib), std::string::npos) << lib << " is mapped";
    fs::remove_all(dir);
}

TEST(CommandLine, AHeadlessRunNamingAServerReachesItThroughTheHttpModule) {
    const fs::path dir = Scratch("http-module");
    fs::remove_all(dir);
    const Outcome r =
        Game("--headless --autostart --seconds 2 --seed 3 --server http://127.0.0.1:1 --data-dir " + dir.string(),
             dir / "out");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("no HTTP client"), std::string::npos) << r.err;
    // curl's own words for the refused connection: the request got that far.
    EXPECT_NE(r.err.find("127.0.0.1 port 1"), std::string::npos) << r.err;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::test
