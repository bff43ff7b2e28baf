// quorvane: the game. Parses the command line, picks a backend and runs the
// frame loop. The one top-level catch of the program is here.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <random>
#include <thread>

#include "app/Autobuy.h"
#include "app/Autoplay.h"
#include "app/Game.h"
#include "platform/DataLock.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Module.h"
#include "platform/headless/Headless.h"
#include "platform/net/CurlModule.h"
#ifdef QV_HAVE_SDL
#include "platform/sdl/SdlModule.h"
#endif

namespace {

struct Options {
    bool headless = false;
    std::optional<double> seconds;
    std::optional<long> frames;
    std::string dataDir;
    std::optional<std::string> lang;
    std::optional<std::uint64_t> seed;
    std::string screenshot;
    std::optional<std::string> server;
    std::string serverCa;
    qv::AutoplayOptions autoplay;
    bool autobuy = false;
    std::string pvpOpponent;
    std::optional<int> map;
};

constexpr float kHeadlessFps = 48.0f;
// The window plays against the local server that ./play starts; a headless run
// (tests, simulations, benchmarks) talks to a server only when one is named, so
// its result never depends on what happens to answer on this machine.
constexpr const char* kWindowServer = "http://127.0.0.1:8787";

// "--seconds -1" should say what is wrong, not print the range of a double.
CLI::Validator NonNegative(bool whole) {
    return CLI::Validator(
        [whole](std::string& text) -> std::string {
            const char* begin = text.c_str();
            char* end = nullptr;
            errno = 0;
            const double v = std::strtod(begin, &end);
            const bool number = end != begin && *end == '\0' && errno == 0 && std::isfinite(v);
            if (number && v >= 0 && (!whole || v == std::floor(v))) return {};
            return whole ? "must be a non-negative whole number" : "must be a non-negative number";
        },
        whole ? "INT>=0" : "NUMBER>=0");
}

int RunHeadless(const Options& o, const qv::GameConfig& config) {
    qv::HeadlessBackend backend;
    auto http = qv::MakeCurlModuleClient(10, o.serverCa);
    qv::Game game(config, backend, *http);
    game.Boot();
    qv::Autoplay autoplay(game.engine(), o.autoplay);
    const long frames = o.frames ? *o.frames : static_cast<long>(*o.seconds * kHeadlessFps + 0.5);
    const float dt = 1.0f / kHeadlessFps;
    for (long i = 0; i < frames; ++i) {
        autoplay.BeforeFrame(dt);
        backend.now += dt;
        if (!game.Step(dt)) break;  // the scripted player is done
    }
    // What is still on its way to the server when the run ends (the last
    // upload, a fight's result) is finished first: each request ends within
    // the client's time limit, and a result may chain one more request.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (http->InFlight() > 0 && std::chrono::steady_clock::now() < giveUp) {
        http->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    game.Quit();
    std::cout << qv::RunSummaryJson() << std::endl;  // the run's last line
    return 0;
}

#ifdef QV_HAVE_SDL
constexpr int kPausedPollRate = 10;  // events a second while minimised or unfocused

int RunWindowed(const Options& o, const qv::GameConfig& config) {
    std::string loadError;
    void* entry = qv::LoadModuleEntry(QV_SDL_MODULE, qv::kSdlModuleEntry, loadError);
    if (!entry) {
        std::cerr << "quorvane: the window's backend cannot be loaded: " << loadError << "\n";
        return 1;
    }
    qv::ISdlModule& sdlModule = *reinterpret_cast<qv::SdlModuleEntry*>(entry)();
    if (std::string why = sdlModule.NoDisplayReason(); !why.empty()) {
        std::cerr << "quorvane: no display: " << why << "\n";
        return 1;
    }
    qv::FileResources resources(qv::DefaultResourceRoots());
    qv::SdlOptions so;
    so.resources = &resources;
    so.dataDir = config.dataDir.string();
    {
        // Read before the game opens its own store on the folder, which the window then writes to.
        qv::FilePreferenceStore store(config.dataDir);
        so.geometry = sdlModule.ReadWindowGeometry(store);
    }
    auto sdl = sdlModule.CreateBackend(so);
    if (!sdl) {
        std::cerr << "quorvane: the window could not be opened (see the log)\n";
        return 1;
    }
    auto* backend = sdl.get();  // its house ads serve the rewarded video too
    auto http = qv::MakeCurlModuleClient(10, o.serverCa);
    qv::Game game(config, *backend, *http);
    game.Boot();
    auto& engine = game.engine();
    sdl->SetWindowPrefs(&game.prefs());
    qv::Autoplay autoplay(engine, o.autoplay);
    std::uint64_t captureFrame = 0;
    double last = backend->Now();
    for (;;) {
        const double now = backend->Now();
        // A long stall (a dragged window, a debugger) counts as a tenth of a second.
        const float dt = static_cast<float>(std::clamp(now - last, 0.0, 0.1));
        last = now;
        autoplay.BeforeFrame(dt);
        if (!game.Step(dt)) break;
        if (engine.Paused()) {  // no game frame runs: wait for the window to come back
            backend->Pace(kPausedPollRate);
            continue;
        }
        if (!o.screenshot.empty()) {
            const auto frame = engine.time().frameCount;
            // With --seconds the frame at that game time, else the first shown one.
            const bool due = o.seconds ? engine.time().time >= *o.seconds
                                       : frame >= 2 && !engine.scenes().ActiveScene().empty();
            if (captureFrame == 0 && due) {
                engine.device().CaptureScreen(o.screenshot);  // served by the next Present
                captureFrame = frame;
            } else if (captureFrame != 0 && frame > captureFrame) {
                break;
            }
        }
        if (o.frames && static_cast<long>(engine.time().frameCount) >= *o.frames) break;
        if (o.seconds && o.screenshot.empty() && engine.time().time >= *o.seconds) break;
        backend->Pace(engine.time().targetFrameRate);
    }
    sdl->SetWindowPrefs(nullptr);  // the window's last place, before the quit flush
    game.Quit();
    return 0;
}
#endif

int RunMain(int argc, char** argv) {
    Options o;
    CLI::App app{"Quorvane: a clicker RPG"};
    app.add_flag("--headless", o.headless, "Run without a window (simulations, tests)");
    app.add_option("--seconds", o.seconds, "Run this many seconds of game time, then quit")->check(NonNegative(false));
    app.add_option("--frames", o.frames, "Run this many frames, then quit")->check(NonNegative(true));
    app.add_option("--data-dir", o.dataDir, "Folder of the saved record (default: the XDG data folder)");
    app.add_option("--lang", o.lang, "Display language instead of the system's")
        ->check(CLI::IsMember({"ja", "en", "zh", "ko"}));
    app.add_option("--seed", o.seed, "Seed of the random numbers");
    app.add_option("--server", o.server,
                   "Base address of the game server (window default: http://127.0.0.1:8787; headless: none)");
    app.add_option("--server-ca", o.serverCa, "Extra CA certificate (PEM) to trust for an HTTPS game server")
        ->check(CLI::ExistingFile);
    app.add_option("--screenshot", o.screenshot,
                   "Write the frame at --seconds (else the first shown frame) to this PNG file, then quit");
    app.add_flag("--autostart", o.autoplay.autostart, "Press the title's start button at once");
    app.add_flag("--autobuy", o.autobuy, "Buy what a player would buy, through the menus");
    app.add_option("--pvp-opponent", o.pvpOpponent,
                   "With --autobuy: in PvP fight only the player of this alias, once, then quit");
    app.add_option("--map", o.map, "Open this field map (0-17) instead of the saved one")->check(CLI::Range(0, 17));
    app.add_option("--taps-per-second", o.autoplay.tapsPerSecond, "Tap the opponent this often (game time)")
        ->check(NonNegative(false));
    try {
        app.parse(argc, argv);
        if (o.headless && !o.seconds && !o.frames)
            throw CLI::ValidationError("--headless needs --seconds or --frames");
        if (o.headless && !o.screenshot.empty())
            throw CLI::ValidationError("--screenshot needs the window; drop --headless");
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "quorvane: " << e.what() << " (see --help)\n";
        return 2;
    }

    qv::GameConfig config;
    config.dataDir = o.dataDir.empty() ? qv::DefaultDataDir() : std::filesystem::path(o.dataDir);
    config.language = o.lang;
    config.seed = o.seed ? *o.seed : std::random_device{}();
    config.autobuy = o.autobuy;
    config.pvpOpponent = o.pvpOpponent;
    config.startMap = o.map;
    config.serverUrl = o.server ? *o.server : (o.headless ? std::string() : std::string(kWindowServer));
    const qv::DataFolderLock lock(config.dataDir);
    if (!lock.Held()) {
        std::cerr << "quorvane: " << lock.Why() << "\n";
        return 1;
    }
    if (o.headless) return RunHeadless(o, config);
#ifdef QV_HAVE_SDL
    return RunWindowed(o, config);
#else
    std::cerr << "quorvane: this build has no window; use --headless\n";
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return RunMain(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "quorvane: fatal: " << e.what() << "\n";
        return 1;
    }
}
