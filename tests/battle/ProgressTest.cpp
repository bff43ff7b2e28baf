// Progress a player must never lose, and a pause that stands the game still.
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "BattleFixture.h"
#include "model/Masters.h"

namespace qv::test {
namespace {

// The record on disk once the write in flight has landed: what a crash would
// leave, but for that write and the saves of the frame that is running.
SaveData OnDisk(GameDriver& g) {
    g.game->prefs().Flush();
    std::ifstream in(g.config.dataDir / "SaveData.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    auto record = SaveData::FromStoredText(s.str(), nullptr);
    EXPECT_TRUE(record.has_value()) << "no readable record on disk";
    return record ? std::move(*record) : SaveData{};
}

// The crystals in the record file as it is this moment, writes in flight or not.
int CrystalOnDiskNow(GameDriver& g) {
    std::ifstream in(g.config.dataDir / "SaveData.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    auto record = SaveData::FromStoredText(s.str(), nullptr);
    return record ? record->crystal : -1;
}

TEST(Saving, AFrameHandsItsSavesToTheWriterAndPauseSceneChangeAndQuitWaitForIt) {
    // Proves where the syncs go: a frame's saves are written by the store's
    // thread after the frame has returned, while a pause, a frame that loads
    // a scene and the quit return only once the record is on disk.
    BattleGame g("saving");
    g.EnterBattle();
    FilePreferenceStore& prefs = g.game->prefs();
    ASSERT_TRUE(prefs.Flush());
    const auto frameThread = std::this_thread::get_id();

    // Held in its write, the writer cannot have written before the frame returned.
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    int writes = 0;  // on either thread: the writer, or a flush that got there first
    prefs.beforeWrite = [&](const std::string&) {
        std::unique_lock lock(mu);
        ++writes;
        if (std::this_thread::get_id() != frameThread)
            cv.wait_for(lock, std::chrono::seconds(5), [&] { return open; });
    };
    g.save().crystal = 4001;
    ASSERT_TRUE(g.save().Save());
    g.save().crystal = 4002;
    ASSERT_TRUE(g.save().Save());
    g.Frames(1);
    EXPECT_NE(CrystalOnDiskNow(g), 4002) << "the frame waited for its save";
    {
        std::lock_guard lock(mu);
        open = true;
    }
    cv.notify_all();
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(CrystalOnDiskNow(g), 4002);
    {
        std::lock_guard lock(mu);
        EXPECT_EQ(writes, 1) << "two saves in a frame are one write";
    }

    // A slow writer: a moment that did not wait for it would find the old text.
    prefs.beforeWrite = [&](const std::string&) {
        if (std::this_thread::get_id() != frameThread) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    struct Moment {
        const char* name;
        std::function<void()> happen;
    };
    const Moment moments[] = {
        {"pause", [&] { g.engine().SetPaused(true); }},
        {"sceneChange",
         [&] {
             g.engine().SetPaused(false);
             g.engine().scenes().LoadScene(g.engine().scenes().ActiveScene());
             g.Frames(1);
         }},
        {"quit", [&] { g.game->Quit(); }},
    };
    int crystal = 5000;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        g.save().crystal = ++crystal;
        ASSERT_TRUE(g.save().Save());
        m.happen();
        EXPECT_EQ(CrystalOnDiskNow(g), crystal);
    }
    prefs.beforeWrite = nullptr;
}

TEST(Pause, NoGameFrameRunsWhilePausedThoughTheHostKeepsStepping) {
    // Proves that a minimised window stands the game still: 108 s of frames
    // stepped through the pause leave a running stage-boss fight exactly where
    // it was (no timer, no loss, no saved win), and the time away is paid as
    // idle gold once, on return.
    BattleGame g("pause");
    g.save().stageNumberList[0] = 28;
    g.EnterBattle();
    MainPanel& p = g.panel();
    g.StrongHero();
    g.Tap();
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isBossBattle && MainPanel::isTapEnable; }));
    g.characters().HeroInit();  // weak again: only the clock could end this fight
    g.Seconds(1);
    const float timer = p.bossTimer;
    const auto frames = g.engine().time().frameCount;

    g.engine().SetPaused(true);  // saves, as the pause rule says
    const SaveData atPause = OnDisk(g);
    g.Seconds(108);
    EXPECT_EQ(g.engine().time().frameCount, frames);
    EXPECT_TRUE(MainPanel::isBossBattle);
    EXPECT_FLOAT_EQ(p.bossTimer, timer);
    EXPECT_EQ(OnDisk(g).stageNumberList, atPause.stageNumberList);
    EXPECT_EQ(OnDisk(g).bossGekihaCount, atPause.bossGekihaCount);
    EXPECT_EQ(g.header().houchiGoldSet, DamageSet{});

    g.engine().SetPaused(false);
    g.Frames(1);
    EXPECT_TRUE(MainPanel::isBossBattle) << "the fight goes on where it stood";
    EXPECT_NE(g.header().houchiGoldSet, DamageSet{}) << "108 s away pay idle gold";
}

TEST(Flush, AChangedRecordReachesTheDiskWithinTenWallClockSeconds) {
    // Proves the periodic flush: defeats of ordinary opponents save nothing by
    // themselves, yet a crash loses at most ten seconds of them; the flush
    // goes by the wall clock, so game time racing ahead (a headless hour)
    // writes no more often.
    BattleGame g("flush");
    double wall = 0;
    g.config.wallClock = [&wall] { return wall; };
    g.Restart();
    g.EnterBattle();
    g.StrongHero();
    const int before = OnDisk(g).zakoGekihaCount;
    for (int i = 0; i < 3; ++i) {
        g.Tap();
        ASSERT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));
    }
    ASSERT_EQ(g.save().zakoGekihaCount, before + 3);
    g.Seconds(600);  // game time, not wall-clock time
    EXPECT_EQ(OnDisk(g).zakoGekihaCount, before);
    wall += kFlushIntervalSeconds;
    g.Frames(1);
    EXPECT_EQ(OnDisk(g).zakoGekihaCount, before + 3);
    EXPECT_EQ(OnDisk(g).goldSet, g.save().goldSet);
}

TEST(AreaBoss, TheVictoryIsSavedWithTheStonesItPays) {
    // Proves that the record on disk never holds an area boss's stones
    // without its win: the victory dialog saves them, and the win and its
    // count are already set when it does.
    BattleGame g("victory");
    g.EnterBattle();
    MainPanel& p = g.panel();
    const BossMaster& row = g.cc().bossMasterTable.All()[0];
    p.CreateAreaBoss(0);
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isAreaBossBattle && MainPanel::isTapEnable; }));
    g.StrongHero();
    g.Tap();
    ASSERT_FALSE(MainPanel::isAreaBossBattle);
    const SaveData disk = OnDisk(g);
    EXPECT_EQ(disk.preStageStone, row.StoneAmount);
    EXPECT_EQ(disk.bossWinList[static_cast<size_t>(row.BossNumber)], 1);
    EXPECT_EQ(disk.areaBossGekihaCount, 1);
}

}  // namespace
}  // namespace qv::test
