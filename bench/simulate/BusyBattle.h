#pragma once
// A busy battle for the benchmarks: the whole game on a backend, a record with
// 30 friends hired and every skill learned, 10 taps per game second, skills
// used whenever ready, floating numbers on; the field map under it, and, when
// asked, the hero walking to and fro on it under a held finger.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/Wiring.h"
#include "battle/CommonCanvas.h"
#include "battle/MainPanel.h"
#include "battle/SkillMaster.h"
#include "model/SaveData.h"
#include "platform/headless/Headless.h"
#include "../ScratchDir.h"

namespace qv::bench {

inline constexpr float kDt = 1.0f / 48;
inline constexpr double kTapsPerSecond = 10;
inline constexpr int kFriends = 30;

// Saves flush to disk (a stage boss, a skill use); on tmpfs that costs what a
// phone's flash costs, not a spinning disk's fsync.
inline std::filesystem::path BenchDataBase() {
    const std::filesystem::path shm = "/dev/shm";
    return std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
}

class BusyBattle {
public:
    // withMenus false leaves the footer menus out of the battle interface, so
    // the battle's own cost shows apart from theirs.
    BusyBattle(IBackend& backend, double& clock, const std::string& name, bool withMenus = true)
        : backend_(backend), clock_(clock), dataDir_(name, BenchDataBase()) {
        config_.dataDir = dataDir_.path();
        config_.language = "en";
        game_ = std::make_unique<Game>(config_, backend_, http_);
        SeedRecord();
        game_->wiring().buildMenus = withMenus;
        game_->Boot();
    }
    // The game goes first: its record writer may still be writing into the folder.
    ~BusyBattle() {
        game_->Quit();
        game_.reset();
    }

    // Title, then the battle; false when the battle never became tappable.
    bool Enter() {
        Step();
        game_->engine().Press("TitleCanvas/StartButton");
        for (int i = 0; i < 48 * 10; ++i) {
            Step();
            if (MainPanel::isTapEnable) return true;
        }
        return false;
    }

    // A finger held on the field from now on, moving between two points of
    // the free band every two game seconds: the hero keeps walking.
    void WalkHero() { walk_ = true; }

    // The scripted player's share of a frame, then the frame.
    void Frame() {
        if (walk_) {
            // A new press at each turn, as a player taps a new destination: a
            // held finger steers no more once something stopped the hero.
            Engine& e = game_->engine();
            const Vec2 at{(walkFrames_ / 96) % 2 == 0 ? 250.0f : 650.0f, 1220};
            if (walkFrames_ % 96 == 0) {
                if (walkFrames_ > 0) e.PushTouch(Engine::TouchPhase::Up, at);
                e.PushTouch(Engine::TouchPhase::Down, at);
            } else {
                e.PushTouch(Engine::TouchPhase::Move, at);
            }
            ++walkFrames_;
        }
        tapCredit_ += kTapsPerSecond * kDt;
        CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
        while (tapCredit_ >= 1) {
            tapCredit_ -= 1;
            // What the tap area's button calls; the hit test is the engine's cost, not the battle's.
            if (cc && cc->mainPanel) cc->mainPanel->TapDamage();
        }
        if (cc && cc->skillMaster) {
            SkillMaster& sm = *cc->skillMaster;
            for (int i = 0; i < static_cast<int>(sm.skillList.size()); ++i)
                if (sm.skillList[static_cast<size_t>(i)].IsReady(1)) {
                    sm.SkillUse(i);
                    sm.ShowEffect(i);
                }
        }
        Step();
    }

    Game& game() { return *game_; }

private:
    void Step() {
        clock_ += kDt;
        game_->Step(kDt);
    }
    void SeedRecord() {
        SaveData& sd = SaveData::Instance();
        sd.firstGameSceneBoolInt = 1;
        for (auto& f : sd.friendDataList) f.emplace();
        for (auto& s : sd.skillDataList) s.emplace();
        for (auto& s : sd.soubiDataList) s.emplace();
        for (auto& h : sd.hihouDataList) h.emplace();
        for (auto& k : sd.bossKakeraList) k.emplace();
        for (auto& k : sd.areaBossKakeraList) k.emplace();
        for (int i = 0; i < kFriends; ++i) sd.friendDataList[static_cast<size_t>(i)]->friendLevel = 40;
        for (int i = 0; i < 6; ++i) sd.skillDataList[static_cast<size_t>(i)]->skillLevel = 1;
        std::fill(sd.tutorialBoolIntList.begin(), sd.tutorialBoolIntList.end(), 1);
        sd.heroLevel = 60;
    }

    IBackend& backend_;
    double& clock_;
    ScratchDir dataDir_;
    GameConfig config_;
    FakeHttpClient http_;
    std::unique_ptr<Game> game_;
    double tapCredit_ = 0;
    bool walk_ = false;
    long walkFrames_ = 0;
};

}  // namespace qv::bench
