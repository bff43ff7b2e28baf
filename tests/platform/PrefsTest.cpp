// The preference store: round trips, bad keys, and the atomic replace under a
// writer that is killed at arbitrary moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/Prefs.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("qv-prefs-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    return d;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Prefs, RoundTripBackupAndDelete) {
    fs::path dir = FreshDir("rt");
    {
        FilePreferenceStore s(dir);
        s.SetString("SaveData", "{\"a\":1}");
        EXPECT_TRUE(s.Flush());
        s.SetString("SaveData", "{\"a\":2}");
        EXPECT_TRUE(s.Flush());
    }
    EXPECT_EQ(Slurp(dir / "SaveData.json"), "{\"a\":2}");
    EXPECT_EQ(Slurp(dir / "SaveData.json.bak"), "{\"a\":1}");
    FilePreferenceStore again(dir);
    EXPECT_EQ(again.GetString("SaveData"), "{\"a\":2}");
    again.DeleteKey("SaveData");
    EXPECT_FALSE(again.GetString("SaveData"));  // gone at once for readers
    EXPECT_TRUE(fs::exists(dir / "SaveData.json"));  // but on disk only after the flush
    EXPECT_TRUE(again.Flush());
    EXPECT_FALSE(fs::exists(dir / "SaveData.json"));
    EXPECT_FALSE(FilePreferenceStore(dir).GetString("SaveData"));
}

TEST(Prefs, KeysCannotNameAPathOutsideTheFolder) {
    fs::path dir = FreshDir("keys");
    FilePreferenceStore s(dir);
    for (const char* bad : {"../escape", "a/b", "", "..", "x\\y"}) {
        s.SetString(bad, "x");
        EXPECT_FALSE(s.GetString(bad)) << bad;
    }
    s.Flush();
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.json"));
}

TEST(Prefs, KilledWriterLeavesOldOrNewNeverAMix) {
    // A child keeps replacing the file with ever larger texts, each one
    // self-describing; we kill it at random moments and read back.
    fs::path dir = FreshDir("kill");
    fs::create_directories(dir);
    const fs::path file = dir / "SaveData.json";
    auto textOf = [](int gen) { return "gen=" + std::to_string(gen) + ";" + std::string(2000 + gen * 37, 'a' + gen % 26); };
    auto valid = [&](const std::string& t, int& gen) {
        if (t.rfind("gen=", 0) != 0) return false;
        gen = std::stoi(t.substr(4));
        return t == textOf(gen);
    };
    std::mt19937 rng(42);
    int lastSeen = -1;
    for (int round = 0; round < 40; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // One complete replace first, so every round moves the file on; then
            // keep replacing until killed.
            int gen = lastSeen + 1;
            if (!FilePreferenceStore::AtomicReplace(file, textOf(gen))) ::_exit(3);
            if (::write(ready[1], "x", 1) != 1) ::_exit(4);
            for (++gen;; ++gen)
                if (!FilePreferenceStore::AtomicReplace(file, textOf(gen))) ::_exit(3);
        }
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1) << "writer failed before its first replace";
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed on its own";
        int gen = -1, bakGen = -1;
        ASSERT_TRUE(valid(Slurp(file), gen)) << "round " << round << ": torn main file";
        EXPECT_GT(gen, lastSeen);
        if (fs::exists(dir / "SaveData.json.bak")) {
            ASSERT_TRUE(valid(Slurp(dir / "SaveData.json.bak"), bakGen)) << "round " << round << ": torn backup";
            EXPECT_LE(bakGen, gen);
        }
        lastSeen = gen;
    }
    EXPECT_GE(lastSeen, 39);  // every round replaced the file at least once
}

}  // namespace
}  // namespace qv
