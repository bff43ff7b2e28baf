// The preference store: round trips, bad keys, which texts may become the
// backup and how it is made, private file modes, the writer thread (latest
// text wins, failures retried), and the atomic replace under a writer that is
// killed at arbitrary moments, on the caller's thread and on its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <random>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Log.h"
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
void Spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::set<std::string> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.insert(e.path().filename().string());
    return out;
}

unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777u) : 0u;
}

struct stat StatOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

// Warnings and errors logged while it lives; the writer thread logs too.
class Errors {
public:
    Errors() {
        Log::SetSink([this](LogLevel level, std::string_view line) {
            std::lock_guard lock(mu_);
            if (level != LogLevel::Info) lines_.emplace_back(line);
        });
    }
    ~Errors() { Log::SetSink({}); }
    std::size_t Count() {
        std::lock_guard lock(mu_);
        return lines_.size();
    }

private:
    std::mutex mu_;
    std::vector<std::string> lines_;
};

// Holds the writer thread inside its next write until Open().
class Gate {
public:
    void Wait() {
        std::unique_lock lock(mu_);
        entered_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return open_; });
    }
    void AwaitEntered() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [this] { return entered_; });
    }
    void Open() {
        std::lock_guard lock(mu_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool entered_ = false, open_ = false;
};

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

TEST(Prefs, OnlyAKnownGoodTextBecomesTheBackupAndNoOtherIsLost) {
    // The backup holds the good text "{\"a\":1}". Then the main file holds
    // something: a text the reader vouched for goes to the backup; any other
    // (an empty file, a record nobody loaded) is kept aside and the backup
    // stays the good one.
    struct Case {
        const char* name;
        std::string onDisk;
        bool vouched;
    };
    const Case cases[] = {
        {"vouched", "{\"a\":2}", true},
        {"empty", "", false},
        {"blank", " \n", false},
        {"unchecked", "{}", false},
        {"foreign", "{\"a\":99,\"who\":\"else\"}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = FreshDir(std::string("good-") + c.name);
        {
            FilePreferenceStore s(dir);
            s.SetString("SaveData", "{\"a\":1}");
            ASSERT_TRUE(s.Flush());
        }
        Spit(dir / "SaveData.json.bak", "{\"a\":1}");
        Spit(dir / "SaveData.json", c.onDisk);
        FilePreferenceStore s(dir);
        ASSERT_EQ(s.GetString("SaveData"), c.onDisk);
        if (c.vouched) s.MarkGood("SaveData", c.onDisk);
        s.SetString("SaveData", "{\"a\":3}");
        ASSERT_TRUE(s.Flush());
        EXPECT_EQ(Slurp(dir / "SaveData.json"), "{\"a\":3}");
        const auto kept = FilesStartingWith(dir, "SaveData.json.unknown-");
        if (c.vouched) {
            EXPECT_EQ(Slurp(dir / "SaveData.json.bak"), c.onDisk);
            EXPECT_TRUE(kept.empty());
        } else {
            EXPECT_EQ(Slurp(dir / "SaveData.json.bak"), "{\"a\":1}");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(Slurp(dir / *kept.begin()), c.onDisk);
        }
        // What this store wrote is good from then on.
        s.SetString("SaveData", "{\"a\":4}");
        ASSERT_TRUE(s.Flush());
        EXPECT_EQ(Slurp(dir / "SaveData.json.bak"), "{\"a\":3}");
        fs::remove_all(dir);
    }
}

TEST(Prefs, EveryFileWrittenIsPrivate) {
    // The record holds the player's credential: the main file, its backup and
    // a kept-aside copy are readable by the user alone, even when a temp file
    // of an older build (mode 0644) is still lying there.
    fs::path dir = FreshDir("mode");
    FilePreferenceStore s(dir);
    Spit(dir / "SaveData.json.tmp", "stale");
    ::chmod((dir / "SaveData.json.tmp").c_str(), 0644);
    s.SetString("SaveData", "{\"a\":1}");
    ASSERT_TRUE(s.Flush());
    s.SetString("SaveData", "{\"a\":2}");
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(ModeOf(dir / "SaveData.json"), 0600u);
    EXPECT_EQ(ModeOf(dir / "SaveData.json.bak"), 0600u);
    ASSERT_TRUE(FilePreferenceStore::WriteDurably(dir / "other", "x"));
    EXPECT_EQ(ModeOf(dir / "other"), 0600u);
    ::chmod((dir / "other").c_str(), 0644);
    const std::string kept = FilePreferenceStore::KeepAside(dir / "other", "corrupt");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(ModeOf(dir / kept), 0600u);
    fs::remove_all(dir);
}

TEST(Prefs, TheBackupIsTheOldFileLinkedNeverSharedWithTheMainAndACopyWhereLinksFail) {
    // Replacing "b" by "c" makes the file that held "b" the backup: the same
    // bytes on disk, not a second write of them. Once the replace is done the
    // backup shares nothing with the main file (a tool that rewrites the main
    // file in place must not damage the backup with it). Where the link
    // cannot be made the backup is a copy.
    fs::path dir = FreshDir("link");
    FilePreferenceStore s(dir);
    s.SetString("SaveData", "a");
    ASSERT_TRUE(s.Flush());
    s.SetString("SaveData", "b");
    ASSERT_TRUE(s.Flush());
    const ino_t heldB = StatOf(dir / "SaveData.json").st_ino;
    s.SetString("SaveData", "c");
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(StatOf(dir / "SaveData.json.bak").st_ino, heldB);
    EXPECT_EQ(StatOf(dir / "SaveData.json.bak").st_nlink, 1u);
    EXPECT_EQ(StatOf(dir / "SaveData.json").st_nlink, 1u);
    EXPECT_EQ(Slurp(dir / "SaveData.json.bak"), "b");
    EXPECT_FALSE(fs::exists(dir / "SaveData.json.bak.link.tmp"));

    // A name the link cannot take (a folder that is not empty).
    fs::create_directories(dir / "SaveData.json.bak.link.tmp" / "x");
    s.SetString("SaveData", "d");
    ASSERT_TRUE(s.Flush());
    EXPECT_EQ(Slurp(dir / "SaveData.json"), "d");
    EXPECT_EQ(Slurp(dir / "SaveData.json.bak"), "c");
    EXPECT_EQ(ModeOf(dir / "SaveData.json.bak"), 0600u);
    fs::remove_all(dir);
}

TEST(Prefs, TheWriterThreadWritesTheLatestTextAndFlushWaitsForIt) {
    // While the writer is busy with "t0", forty more texts are handed over:
    // only the last of them is written after it. Flush returns with that text
    // on disk; the store's end writes what is still queued.
    fs::path dir = FreshDir("writer");
    std::vector<std::string> written;  // by the writer thread, read once it has settled
    {
        FilePreferenceStore s(dir, StoreWrites::OnWriterThread);
        Gate gate;
        const auto caller = std::this_thread::get_id();
        std::mutex mu;
        s.beforeWrite = [&](const std::string&) {
            bool first;
            {
                std::lock_guard lock(mu);
                written.push_back(std::this_thread::get_id() == caller ? "caller" : "writer");
                first = written.size() == 1;
            }
            if (first) gate.Wait();
        };
        s.SetString("SaveData", "t0");
        s.FlushSoon();
        gate.AwaitEntered();
        for (int i = 1; i <= 40; ++i) {
            s.SetString("SaveData", "t" + std::to_string(i));
            s.FlushSoon();
        }
        EXPECT_EQ(s.GetString("SaveData"), "t40");  // readers see the newest text at once
        EXPECT_FALSE(fs::exists(dir / "SaveData.json"));
        gate.Open();
        EXPECT_TRUE(s.Flush());
        EXPECT_EQ(Slurp(dir / "SaveData.json"), "t40");
        EXPECT_EQ(Slurp(dir / "SaveData.json.bak"), "t0");
        {
            std::lock_guard lock(mu);
            EXPECT_EQ(written.size(), 2u);
            EXPECT_EQ(written[0], "writer");
        }
        s.beforeWrite = nullptr;
        s.SetString("SaveData", "last");
        s.FlushSoon();
    }
    EXPECT_EQ(Slurp(dir / "SaveData.json"), "last");
    EXPECT_EQ(Slurp(dir / "SaveData.json.bak"), "t40");
    fs::remove_all(dir);
}

// Makers of texts that note each text they make and the thread that made it.
class Makers {
public:
    IPreferenceStore::TextMaker Of(std::string text) {
        return [this, text] {
            std::lock_guard lock(mu_);
            made_.push_back(text + (std::this_thread::get_id() == caller_ ? "@caller" : "@writer"));
            return text;
        };
    }
    std::vector<std::string> Made() {
        std::lock_guard lock(mu_);
        return made_;
    }

private:
    const std::thread::id caller_ = std::this_thread::get_id();
    std::mutex mu_;
    std::vector<std::string> made_;
};

TEST(Prefs, ATextSetLaterIsMadeOnceByTheFirstThreadThatNeedsItAndOnlyTheNewest) {
    // The writer is held inside its write of "t0" while "a" and then "b" are
    // set to be made later: "a" is never made, "b" once, by the reader that
    // needed it before the writer did; the writer then writes that text.
    fs::path dir = FreshDir("later");
    Makers makers;
    Gate gate;
    bool first = true;  // the writer's first write clears it; later writes follow under the store's lock
    FilePreferenceStore s(dir, StoreWrites::OnWriterThread);
    s.beforeWrite = [&](const std::string&) {
        if (std::exchange(first, false)) gate.Wait();
    };
    s.SetString("SaveData", "t0");
    s.FlushSoon();
    gate.AwaitEntered();
    s.SetStringLater("SaveData", makers.Of("a"));
    s.FlushSoon();
    s.SetStringLater("SaveData", makers.Of("b"));
    s.FlushSoon();
    EXPECT_TRUE(s.HasKey("SaveData"));
    EXPECT_TRUE(makers.Made().empty()) << "nothing needed a text yet";
    EXPECT_EQ(s.GetString("SaveData"), "b");
    EXPECT_EQ(makers.Made(), std::vector<std::string>{"b@caller"});
    gate.Open();
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(Slurp(dir / "SaveData.json"), "b");
    EXPECT_EQ(Slurp(dir / "SaveData.json.bak"), "t0");
    EXPECT_EQ(makers.Made(), std::vector<std::string>{"b@caller"});

    // Nobody reads it: the writer makes it as it writes.
    s.SetStringLater("SaveData", makers.Of("c"));
    s.FlushSoon();
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(Slurp(dir / "SaveData.json"), "c");
    EXPECT_EQ(makers.Made().size(), 2u);
    fs::remove_all(dir);
}

TEST(Prefs, WithoutAWriterThreadFlushMakesTheTextAndADeleteDropsItUnmade) {
    fs::path dir = FreshDir("later-caller");
    Makers makers;
    FilePreferenceStore s(dir);
    s.SetStringLater("SaveData", makers.Of("kept"));
    EXPECT_TRUE(makers.Made().empty());
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(Slurp(dir / "SaveData.json"), "kept");
    EXPECT_EQ(makers.Made(), std::vector<std::string>{"kept@caller"});

    s.SetStringLater("SaveData", makers.Of("dropped"));
    s.DeleteKey("SaveData");
    EXPECT_FALSE(s.HasKey("SaveData"));
    EXPECT_TRUE(s.Flush());
    EXPECT_FALSE(fs::exists(dir / "SaveData.json"));
    EXPECT_EQ(makers.Made().size(), 1u) << "a text deleted before anyone needed it is never made";
    fs::remove_all(dir);
}

TEST(Prefs, AFailedWriteOnTheWriterIsLoggedKeptAndRetriedByTheNextFlush) {
    // The temp file's name is taken by a folder: every write fails until it
    // goes. Nothing handed over is lost, the old text stays in place, and the
    // next request of either kind writes the latest text.
    fs::path dir = FreshDir("retry");
    Errors errors;
    FilePreferenceStore s(dir, StoreWrites::OnWriterThread);
    s.SetString("SaveData", "good");
    ASSERT_TRUE(s.Flush());
    const fs::path blocker = dir / "SaveData.json.tmp";
    fs::create_directories(blocker / "x");

    s.SetString("SaveData", "newer");
    s.FlushSoon();
    EXPECT_FALSE(s.Flush()) << "the retry fails as long as the cause is there";
    EXPECT_GE(errors.Count(), 1u);
    EXPECT_EQ(Slurp(dir / "SaveData.json"), "good");

    fs::remove_all(blocker);
    s.FlushSoon();  // nothing new: the failed text alone is retried
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(Slurp(dir / "SaveData.json"), "newer");
    EXPECT_EQ(Slurp(dir / "SaveData.json.bak"), "good");

    // A delete goes through the writer the same way.
    s.DeleteKey("SaveData");
    s.FlushSoon();
    EXPECT_TRUE(s.Flush());
    EXPECT_FALSE(fs::exists(dir / "SaveData.json"));
    EXPECT_FALSE(fs::exists(dir / "SaveData.json.bak"));
    fs::remove_all(dir);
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
    fs::remove_all(dir);
}

class KilledWriter : public ::testing::TestWithParam<StoreWrites> {};

TEST_P(KilledWriter, LeavesOldOrNewNeverAMix) {
    // A child keeps replacing the file with ever larger texts, each one
    // self-describing; we kill it at random moments and read back. On the
    // writer thread the child hands texts over far faster than they are
    // written, as a frame loop does.
    const StoreWrites writes = GetParam();
    fs::path dir = FreshDir(writes == StoreWrites::OnCaller ? "kill-caller" : "kill-thread");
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
            // A store as the game uses it: the reader vouches for the text it
            // found, then one complete replace, so every round moves the file
            // on; then keep replacing until killed.
            FilePreferenceStore store(dir, writes);
            int found = -1;
            if (auto t = store.GetString("SaveData"); t && valid(*t, found)) store.MarkGood("SaveData", *t);
            int gen = lastSeen + 1;
            store.SetString("SaveData", textOf(gen));
            if (!store.Flush()) ::_exit(3);
            if (::write(ready[1], "x", 1) != 1) ::_exit(4);
            for (++gen;; ++gen) {
                store.SetString("SaveData", textOf(gen));
                if (writes == StoreWrites::OnWriterThread) store.FlushSoon();
                else if (!store.Flush()) ::_exit(3);
            }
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
    // Every text replaced was one the store knew good: nothing was kept aside.
    EXPECT_TRUE(FilesStartingWith(dir, "SaveData.json.unknown-").empty());
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Store, KilledWriter, ::testing::Values(StoreWrites::OnCaller, StoreWrites::OnWriterThread),
                         [](const auto& info) {
                             return std::string(info.param == StoreWrites::OnCaller ? "OnCaller" : "OnWriterThread");
                         });

}  // namespace
}  // namespace qv
