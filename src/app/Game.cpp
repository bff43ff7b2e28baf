#include "app/Game.h"

#include <chrono>
#include <ctime>

#include "app/Autobuy.h"
#include "app/DesktopKeys.h"
#include "app/Session.h"
#include "app/Wiring.h"
#include "battle/CommonCanvas.h"
#include "model/GameClock.h"
#include "online/BackendMaster.h"
#include "platform/box2d/Box2DPhysics.h"

namespace qv {

// Forwards to the backend's device but answers the language from --lang.
class Game::LanguageDevice final : public IDevice {
public:
    LanguageDevice(IDevice& inner, std::optional<std::string> lang, std::string dataDir)
        : inner_(inner), lang_(std::move(lang)), dataDir_(std::move(dataDir)) {}
    std::string SystemLanguage() override { return lang_ ? *lang_ : inner_.SystemLanguage(); }
    void SetOrientation(Orientation o) override { inner_.SetOrientation(o); }
    Vec2 ScreenSize() override { return inner_.ScreenSize(); }
    void OpenUrl(const std::string& url) override { inner_.OpenUrl(url); }
    std::string PersistentDataPath() override { return dataDir_; }
    void CaptureScreen(const std::string& file) override { inner_.CaptureScreen(file); }
    void Share(const std::string& t, const std::string& u, const std::string& i) override { inner_.Share(t, u, i); }
    void SetDisplayLanguage(const std::string& code) override { inner_.SetDisplayLanguage(code); }
    std::string GetClipboardText() override { return inner_.GetClipboardText(); }
    void SetClipboardText(const std::string& text) override { inner_.SetClipboardText(text); }

private:
    IDevice& inner_;
    std::optional<std::string> lang_;
    std::string dataDir_;
};

namespace {
// The host's clocks: the device time the game clock starts from when no server
// time arrives, and the local date of the record's first login.
std::int64_t DeviceEpochSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
LocalDateTime DeviceLocalTime() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    return LocalDateTime::FromTm(tm);
}
}  // namespace

Game::Game(const GameConfig& config, IBackend& backend, IHttpClient& http)
    : session_(std::make_unique<GameSession>()), backend_(backend), wallClock_(config.wallClock), resources_(DefaultResourceRoots()),
      prefs_(config.dataDir, StoreWrites::OnWriterThread) {
    if (!wallClock_)
        wallClock_ = [] {
            // Read every frame for a ten-second deadline: the coarse clock's
            // few milliseconds are plenty, and it costs a sixth of the precise
            // one (a headless hour reads it 172,800 times).
#ifdef CLOCK_MONOTONIC_COARSE
            timespec t{};
            if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) == 0)
                return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#endif
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    nextFlush_ = wallClock_() + kFlushIntervalSeconds;
    wiring_ = std::make_unique<Wiring>();
    wiring_->startMap = config.startMap;
    session_->app.autobuy = config.autobuy;
    session_->app.pvpOpponent = config.pvpOpponent;
    // The rules' saves are served once at the end of each frame and written on
    // the store's thread: a write's syncs never hold up a frame.
    SaveData::Bind(&prefs_, SaveTiming::EndOfFrame);
    SaveData::RotateStartHistory(config.dataDir);  // before anything loads the record
    BackendMaster::settings->serverUrl = config.serverUrl;
    BackendMaster::settings->waitForStartFetch = config.waitForStartFetch.value_or(backend.SteppedClock());
    GameClock::nowtime = DeviceEpochSeconds();
    GameClock::localNow = DeviceLocalTime;
    device_ = std::make_unique<LanguageDevice>(backend.device(), config.language, config.dataDir.string());
    physics_ = MakeBox2DPhysics();
    engine_ = std::make_unique<Engine>(Services{resources_, prefs_, backend.audio(), http, *device_, backend.ads(),
                                                backend.rewardedVideo(), *physics_},
                                       config.seed);
    engine_->SetFrameEndHook([this](bool settle) { EndOfFrame(settle); });
}

Game::~Game() {
    engine_.reset();
    SaveData::Bind(nullptr);  // the store goes with this game, once it has a save still asked for
}

void Game::Boot() {
    RegisterScenes(*engine_, *wiring_);
    if (Autobuy::enabled) Autobuy::Attach(*engine_);
    DesktopKeys::Attach(*engine_);
    engine_->scenes().LoadScene("Title");
    engine_->scenes().ApplyPending();
}

bool Game::Step(float dt) {
    if (!backend_.PumpEvents(*engine_) || session_->app.quitRequested) return false;
    if (engine_->Paused()) return true;
    engine_->Frame(dt, backend_.Now());  // ends in EndOfFrame
    backend_.Present(*engine_);
    return true;
}

void Game::EndOfFrame(bool settle) {
    FlushIfDue();
    SaveData::FlushRequested();
    // A pause may be the last the process sees, the quit is, and a scene
    // change ends what its rules saved for: all wait for the writer.
    if (settle) prefs_.Flush();
}

void Game::FlushIfDue() {
    const double now = wallClock_();
    if (now < nextFlush_) return;
    nextFlush_ = now + kFlushIntervalSeconds;
    if (!SaveData::HasInstance()) return;
    SaveData& record = SaveData::Instance();
    // The text is compared, not a dirty flag: every field the rules change is
    // covered without each of them having to remember to mark the record.
    const std::string text = record.ToStoredText();
    if (prefs_.GetString(std::string(SaveData::kSaveKey)) != text) record.Save();
    prefs_.FlushSoon();  // also retries a write that failed and was not asked for again
}

void Game::Quit() {
    engine_->Quit();
    prefs_.Flush();
}

}  // namespace qv
