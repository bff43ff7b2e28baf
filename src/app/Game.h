#pragma once
// The whole game on a backend: resources, the preference store, the engine and
// every scene. The same class runs in the window, in headless simulations, in
// tests and in benchmarks.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"

namespace qv {

struct GameSession;
class Wiring;

struct GameConfig {
    std::filesystem::path dataDir;
    std::optional<std::string> language;  // "ja", "en", "zh" or "ko": replaces the system language
    std::uint64_t seed = 1;
    std::string serverUrl;  // the game server's base address; empty: no server is contacted
    // Whether the title's start button holds its frame until the start fetch
    // ends (see OnlineSettings). Default: when the backend's clock is stepped,
    // so a headless run's result does not depend on the server's latency.
    std::optional<bool> waitForStartFetch;
    // Monotonic wall-clock seconds, for the periodic flush of the record (the
    // game clock is not it: a headless hour passes in a second). Default: the
    // host's steady clock.
    std::function<double()> wallClock;
    bool autobuy = false;  // the scripted buyer plays through the menus (--autobuy)
    std::optional<int> startMap;  // open this field map instead of the saved one (--map)
    // The scripted buyer's one PvP opponent, by alias (--pvp-opponent): it
    // fights only that one and then ends the run.
    std::string pvpOpponent;
};

// A crash loses at most this much wall-clock time of play: a record that
// changed since it was last written is written again this often, on top of the
// saves the rules make.
inline constexpr double kFlushIntervalSeconds = 10.0;

class Game {
public:
    // The backend and the HTTP client must outlive the game.
    Game(const GameConfig& config, IBackend& backend, IHttpClient& http);
    ~Game();

    Engine& engine() { return *engine_; }
    FilePreferenceStore& prefs() { return prefs_; }
    // Who listens to which layer's events (see Wiring.h).
    Wiring& wiring() { return *wiring_; }

    // Registers every scene and queues the title; it shows after the first frame.
    void Boot();
    // One frame: backend input, the engine's frame, drawing. False once the
    // player asked to quit (window closed, yes to Esc's question); the frame is then not run.
    // While the engine is paused (minimised, focus lost) only the events are
    // pumped: no game frame runs, so nothing fights, counts down or saves.
    // The saves a frame asks for are written once, after its last step, by
    // the store's writer thread; a kill loses at most those and the one write
    // in flight. A pause and a scene change wait for the writer.
    bool Step(float dt);
    // The game's quit step: every component's OnApplicationQuit; the record
    // is on disk when it returns.
    void Quit();

private:
    class LanguageDevice;
    void EndOfFrame(bool settle);  // the engine's frame-end hook
    void FlushIfDue();

    // First: made before and destroyed after everything that reads it.
    std::unique_ptr<GameSession> session_;
    IBackend& backend_;
    std::function<double()> wallClock_;
    double nextFlush_ = 0;
    FileResources resources_;
    FilePreferenceStore prefs_;
    std::unique_ptr<IDevice> device_;
    std::unique_ptr<Wiring> wiring_;  // before the engine: its scenes hold it
    std::unique_ptr<IPhysics2D> physics_;  // the field's Box2D world, lent to the engine
    std::unique_ptr<Engine> engine_;
};

// Adds every scene of the game to the engine's scene manager, connected through wiring.
void RegisterScenes(Engine& engine, Wiring& wiring);

}  // namespace qv
