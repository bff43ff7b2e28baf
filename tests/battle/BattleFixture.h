#pragma once
// The whole game on the headless backend, driven into the battle: press the
// title's start button, step frames until the first opponent takes taps.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Game.h"
#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/GameClock.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/SkillMaster.h"
#include "model/SaveData.h"
#include "platform/headless/Headless.h"

namespace qv::test {

inline constexpr float kDt = 1.0f / 48;
inline constexpr std::int64_t kServerTime = 1'700'000'000;  // the game clock's start in these tests

class BattleGame {
public:
    // A game on the data dir of `name`; wiped first unless keep is set.
    explicit BattleGame(std::string name, bool keep = false) : name_(std::move(name)) {
        config.dataDir = std::filesystem::temp_directory_path() / ("qv-battle-" + name_);
        if (!keep) std::filesystem::remove_all(config.dataDir);
        Create();
    }
    ~BattleGame() {
        if (game) game->Quit();
    }

    // Quits (saving as the app does) and starts a new game on the same data;
    // the clocks start again at 0 and at kServerTime + serverSecondsLater.
    void Restart(std::int64_t serverSecondsLater = 0) {
        game->Quit();
        game.reset();
        backend = std::make_unique<HeadlessBackend>();
        Create(kServerTime + serverSecondsLater);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            backend->now += kDt;
            game->Step(kDt);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 48 + 0.5)); }
    // Steps until cond holds; false after maxSeconds.
    bool StepUntil(const std::function<bool()>& cond, double maxSeconds = 10) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 48); ++i) {
            if (cond()) return true;
            Frames(1);
        }
        return cond();
    }

    // Title -> "Load" -> the saved map; returns once taps act on an opponent
    // and the transition cover has gone.
    void EnterBattle() {
        Frames(1);
        ASSERT_TRUE(engine().Press("TitleCanvas/StartButton"));
        ASSERT_TRUE(StepUntil([this] {
            return MainPanel::isTapEnable && engine().Find("BattleCanvas/TranditionPanel") &&
                   !Active("BattleCanvas/TranditionPanel");
        })) << "the first opponent never took taps";
    }

    // One tap through the hit test, and the frame that delivers it.
    bool Tap() {
        const bool hit = engine().Press("BattleCanvas/MainPanel/TapArea");
        Frames(1);
        return hit;
    }

    // A finger down and up at a screen point, and the frame that delivers it.
    void TouchAt(Vec2 at) {
        engine().PushTouch(Engine::TouchPhase::Down, at);
        engine().PushTouch(Engine::TouchPhase::Up, at);
        Frames(1);
    }

    Engine& engine() { return game->engine(); }
    CommonCanvas& cc() { return *CommonCanvas::s_CommonCanvas; }
    MainPanel& panel() { return *cc().mainPanel; }
    Header& header() { return *Header::s_header; }
    Characters& characters() { return *cc().characters; }
    SkillMaster& skills() { return *cc().skillMaster; }
    SaveData& save() { return SaveData::Instance(); }
    int& Stage() { return save().stageNumberList[static_cast<size_t>(save().nowMapNumber)]; }
    // Taps defeat any opponent at once.
    void StrongHero() { characters().heroDamageSet = DamageSet(30, 1); }

    // How often clip ("Sound/SE/3") was started since the last ClearSounds.
    int Played(const std::string& clip) const {
        int n = 0;
        for (const auto& p : backend->audioImpl.Played()) n += p.clip == clip;
        return n;
    }
    void ClearSounds() { backend->audioImpl.ClearPlayed(); }
    std::string Text(const std::string& path) {
        Node* n = engine().Find(path);
        return n && n->text ? n->text->content : std::string("<missing " + path + ">");
    }
    bool Active(const std::string& path) {
        Node* n = engine().Find(path);
        return n && n->ActiveInHierarchy();
    }

    GameConfig config;
    std::unique_ptr<HeadlessBackend> backend = std::make_unique<HeadlessBackend>();
    FakeHttpClient http;
    std::unique_ptr<Game> game;

private:
    void Create(std::int64_t serverTime = kServerTime) {
        config.language = "en";
        game = std::make_unique<Game>(config, *backend, http);
        GameClock::nowtime = serverTime;
        GameClock::localNow = [] { return LocalDateTime{2024, 3, 9, 14, 5, 0}; };
        game->Boot();
        // Tutorials were seen: their popups would cover the opponent.
        for (int& shown : SaveData::Instance().tutorialBoolIntList) shown = 1;
    }
    std::string name_;
};

}  // namespace qv::test
