#include "online/BackendMaster.h"

#include <chrono>
#include <thread>

#include "model/GameClock.h"
#include "model/Localize.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

namespace {
// How long a waiting start fetch may hold the frame at most, in polls of 1 ms:
// a client without a time limit of its own must not hang the run.
constexpr int kMaxWaitPolls = 60'000;

const char* LanguageCode(int n) {
    static const char* codes[] = {"ja", "en", "zh", "ko"};
    return n >= 0 && n < 4 ? codes[n] : "en";
}
}  // namespace

BackendMaster& BackendMaster::Create(Engine& engine) {
    if (s_instance) return *s_instance;
    Node& node = engine.scenes().Persistent().AddChild("BackendMaster");
    auto& bm = node.AddComponent<BackendMaster>();
    s_instance = &bm;
    bm.api_ = std::make_unique<ServerApi>(engine.http(), settings->serverUrl);
    bm.client_ = std::make_unique<BackendClient>(*bm.api_);

    BackendClient::EnsureUserId();
    // The game's one choice of display language: it comes before any scene
    // shows a text, and the battle and the menus read LOCALIZE_NUMBER.
    const int lang = Localize::SetFromSystemLanguage(engine.device().SystemLanguage());
    engine.device().SetDisplayLanguage(LanguageCode(lang));
    engine.device().SetOrientation(IDevice::Orientation::Portrait);

    return bm;
}

void BackendMaster::OnDestroy() {
    links.Clear();
    if (s_instance == this) s_instance = nullptr;
}

void BackendMaster::PressStart() {
    if (starting_) return;
    starting_ = true;
    if (loadCanvas) loadCanvas->SetActive(true);
    // GameClock::nowtime holds the device clock until the server answers.
    client_->StartFetch(GameClock::nowtime, [this] {
        started_ = true;
        GameClock::nowtime = client_->userData.nowtime;
        engine().scenes().LoadSceneAsync("Load");
    });
    if (!settings->waitForStartFetch) return;
    // Nothing else is in flight on the title, so polling here only brings the
    // answer forward to this frame, as if the server had answered at once.
    IHttpClient& http = engine().http();
    for (int i = 0; !started_ && i < kMaxWaitPolls; ++i) {
        http.Poll();
        if (!started_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!started_) Log::Warn("the start fetch did not end while the title waited; play goes on when it does");
}

void BackendMaster::PressPurapori() { engine().device().OpenUrl(settings->privacyPolicyUrl); }

void BackendMaster::PostMyData() { client_->PostMyData(Localize::LOCALIZE_NUMBER); }

void BackendMaster::PostTaisenAiteResult(const std::string& uid, int result) {
    client_->PostTaisenAiteResult(uid, result);
}

}  // namespace qv
