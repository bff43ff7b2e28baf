#include "online/BackendMaster.h"

#include "battle/CommonCanvas.h"
#include "battle/GameClock.h"
#include "model/Localize.h"
#include "platform/Engine.h"

namespace qv {

namespace {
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
    bm.api_ = std::make_unique<ServerApi>(engine.http(), settings.serverUrl);
    bm.client_ = std::make_unique<BackendClient>(*bm.api_);

    BackendClient::EnsureUserId();
    const int lang = Localize::SetFromSystemLanguage(engine.device().SystemLanguage());
    engine.device().SetDisplayLanguage(LanguageCode(lang));
    engine.device().SetOrientation(IDevice::Orientation::Portrait);

    // The battle root reaches the server only through these.
    auto& hooks = CommonCanvas::Hooks();
    hooks.postMyData = [] {
        if (s_instance) s_instance->PostMyData();
    };
    hooks.isServerDataGot = [] { return s_instance && s_instance->client_->isServerDataGot; };
    return bm;
}

void BackendMaster::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

void BackendMaster::PressStart() {
    if (starting_) return;
    starting_ = true;
    if (loadCanvas) loadCanvas->SetActive(true);
    // GameClock::nowtime holds the device clock until the server answers.
    client_->StartFetch(GameClock::nowtime, [this] {
        GameClock::nowtime = client_->userData.nowtime;
        engine().scenes().LoadSceneAsync("Load");
    });
}

void BackendMaster::PressPurapori() { engine().device().OpenUrl(settings.privacyPolicyUrl); }

void BackendMaster::PostMyData() { client_->PostMyData(Localize::LOCALIZE_NUMBER); }

}  // namespace qv
