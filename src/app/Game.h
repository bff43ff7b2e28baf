#pragma once
// The whole game on a backend: resources, the preference store, the engine and
// every scene. The same class runs in the window, in headless simulations, in
// tests and in benchmarks.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"

namespace qv {

struct GameConfig {
    std::filesystem::path dataDir;
    std::optional<std::string> language;  // "ja", "en", "zh" or "ko": replaces the system language
    std::uint64_t seed = 1;
    std::string serverUrl = "http://127.0.0.1:8787";  // the game server's base address
};

class Game {
public:
    // The backend and the HTTP client must outlive the game.
    Game(const GameConfig& config, IBackend& backend, IHttpClient& http);
    ~Game();

    Engine& engine() { return *engine_; }
    FilePreferenceStore& prefs() { return prefs_; }

    // Registers every scene and queues the title; it shows after the first frame.
    void Boot();
    // One frame: backend input, the engine's frame, drawing. False once the
    // player asked to quit (window closed, ESC); the frame is then not run.
    bool Step(float dt);
    // The game's quit step: every component's OnApplicationQuit.
    void Quit();

private:
    class LanguageDevice;
    IBackend& backend_;
    FileResources resources_;
    FilePreferenceStore prefs_;
    std::unique_ptr<IDevice> device_;
    std::unique_ptr<Engine> engine_;
};

// Adds every scene of the game to the engine's scene manager.
void RegisterScenes(Engine& engine);

}  // namespace qv
