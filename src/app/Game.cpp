#include "app/Game.h"

#include <chrono>
#include <ctime>

#include "battle/BattleStatics.h"
#include "battle/GameClock.h"
#include "model/ModelStatics.h"
#include "online/BackendMaster.h"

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
    : backend_(backend), resources_(DefaultResourceRoots()), prefs_(config.dataDir) {
    // Every static of the model and the battle starts clean with each game.
    ResetModelStatics();
    ResetBattleStatics();
    SaveData::Bind(&prefs_);
    BackendMaster::settings.serverUrl = config.serverUrl;
    GameClock::nowtime = DeviceEpochSeconds();
    GameClock::localNow = DeviceLocalTime;
    device_ = std::make_unique<LanguageDevice>(backend.device(), config.language, config.dataDir.string());
    engine_ = std::make_unique<Engine>(
        Services{resources_, prefs_, backend.audio(), http, *device_, backend.ads(), backend.rewardedVideo()},
        config.seed);
}

Game::~Game() {
    engine_.reset();
    SaveData::Bind(nullptr);  // the store goes with this game
}

void Game::Boot() {
    RegisterScenes(*engine_);
    engine_->scenes().LoadScene("Title");
    engine_->scenes().ApplyPending();
}

bool Game::Step(float dt) {
    if (!backend_.PumpEvents(*engine_)) return false;
    engine_->Frame(dt, backend_.Now());
    backend_.Present(*engine_);
    return true;
}

void Game::Quit() {
    engine_->Quit();
    prefs_.Flush();
}

}  // namespace qv
