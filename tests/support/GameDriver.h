#pragma once
// The whole game on the headless backend, booted on a data dir of its own and
// stepped frame by frame at 48 frames a second; the clocks are fixed so that
// every run sees the same server time and local date. The battle and menu
// fixtures build on it with what only they need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Game.h"
#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "model/GameClock.h"
#include "battle/MainPanel.h"
#include "battle/SkillMaster.h"
#include "model/SaveData.h"
#include "platform/headless/Headless.h"

namespace qv::test {

inline constexpr float kDt = 1.0f / 48;
inline constexpr std::int64_t kServerTime = 1'700'000'000;  // the game clock's start in these tests

class GameDriver {
public:
    // Boots a game on the data dir `prefix + name` (one per process, since
    // CTest runs cases, and other build trees run the same cases, side by
    // side). The dir is wiped first and removed at the end unless keep is set;
    // `configure` adjusts the game's settings before it is created.
    GameDriver(const std::string& prefix, const std::string& name, bool keep = false,
               const std::function<void(GameConfig&)>& configure = {})
        : keep_(keep) {
        config.dataDir =
            std::filesystem::temp_directory_path() / (prefix + name + "-" + std::to_string(::getpid()));
        if (!keep_) std::filesystem::remove_all(config.dataDir);
        config.serverUrl = "http://game.test";  // answered by `http` below
        if (configure) configure(config);
        Create(kServerTime);
    }
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;
    ~GameDriver() {
        if (game) game->Quit();
        game.reset();
        std::error_code ignored;
        if (!keep_) std::filesystem::remove_all(config.dataDir, ignored);
    }

    // Quits (saving as the app does) and starts a new game on the same data
    // with a fresh backend; the clocks start again at 0 and at
    // kServerTime + serverSecondsLater.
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

    // A press through the hit test, and the frame that delivers it.
    bool Press(const std::string& path) {
        const bool hit = engine().Press(path);
        Frames(1);
        return hit;
    }
    // A finger down and up at a screen point (past any hit test), and its frame.
    void TouchAt(Vec2 at) {
        engine().PushTouch(Engine::TouchPhase::Down, at);
        engine().PushTouch(Engine::TouchPhase::Up, at);
        Frames(1);
    }

    // Title -> "Load" -> the saved map; returns once taps act on an opponent
    // and the transition cover has gone. Popups (tutorials) may still be open.
    void EnterBattle() {
        Frames(1);
        ASSERT_TRUE(engine().Press("TitleCanvas/StartButton"));
        ASSERT_TRUE(StepUntil([this] {
            return MainPanel::isTapEnable && engine().Find("BattleCanvas/TranditionPanel") &&
                   !Active("BattleCanvas/TranditionPanel");
        })) << "the first opponent never took taps";
    }
    // Waits out the first-start tutorial's 1 s and closes it by its background.
    void CloseTutorial() {
        Node* t = engine().Find("BattleCanvas/TutorialPrefab");
        if (!t || t->IsDestroyed()) return;
        Seconds(1.05);
        ASSERT_TRUE(Press("BattleCanvas/TutorialPrefab/Background"));
    }

    Engine& engine() { return game->engine(); }
    CommonCanvas& cc() { return *CommonCanvas::s_CommonCanvas; }
    Characters& characters() { return *cc().characters; }
    SkillMaster& skills() { return *cc().skillMaster; }
    SaveData& save() { return SaveData::Instance(); }

    std::string Text(const std::string& path) {
        Node* n = engine().Find(path);
        return n && n->text ? n->text->content : std::string("<missing " + path + ">");
    }
    // Shown: found, not destroyed (a destroyed node lingers until the frame
    // ends) and active up to the root.
    bool Active(const std::string& path) {
        Node* n = engine().Find(path);
        return n && !n->IsDestroyed() && n->ActiveInHierarchy();
    }
    bool Pressable(const std::string& path) {
        Node* n = engine().Find(path);
        return n && n->button && n->button->pressable;
    }
    const std::string& Sprite(const std::string& path) {
        static const std::string none = "<no image>";
        Node* n = engine().Find(path);
        return n && n->image ? n->image->sprite : none;
    }

    // How often clip ("Sound/SE/3") was started since the last ClearSounds.
    int Played(const std::string& clip) const { return static_cast<int>(backend->audioImpl.Played().Count(clip)); }
    void ClearSounds() { backend->audioImpl.ClearPlayed(); }

    GameConfig config;
    std::unique_ptr<HeadlessBackend> backend = std::make_unique<HeadlessBackend>();
    FakeHttpClient http;
    std::unique_ptr<Game> game;

private:
    void Create(std::int64_t serverTime) {
        config.language = "en";
        game = std::make_unique<Game>(config, *backend, http);
        GameClock::nowtime = serverTime;
        GameClock::localNow = [] { return LocalDateTime{2024, 3, 9, 14, 5, 0}; };
        game->Boot();
    }
    bool keep_;
};

inline float Dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The first live node of that name in n's subtree.
inline Node* FindNamed(Node& n, const std::string& name) {
    if (n.name == name && !n.IsDestroyed()) return &n;
    for (const auto& c : n.children())
        if (Node* f = FindNamed(*c, name)) return f;
    return nullptr;
}

}  // namespace qv::test
