#include "app/TitleMaster.h"

#include "app/Wiring.h"
#include "battle/BattleUtil.h"
#include "battle/Popups.h"
#include "online/BackendMaster.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

void TitleText::Start() {
    if (titleText && titleText->text) titleText->text->content = "Quorvane";
}

void LoadingSpinner::Start() { Show(); }

void LoadingSpinner::Update(float dt) {
    if (frames <= 0 || frameSeconds <= 0) return;
    elapsed_ += dt;
    if (elapsed_ < frameSeconds) return;
    // A long frame skips ahead rather than replaying every step it missed.
    const int steps = static_cast<int>(elapsed_ / frameSeconds);
    elapsed_ -= static_cast<float>(steps) * frameSeconds;
    frame_ = (frame_ + steps) % frames;
    Show();
}

void LoadingSpinner::Show() {
    if (node().image) node().image->sprite = framePrefix + std::to_string(frame_);
}

void TitleMaster::Start() {
    sousu_ = engine().audio().CreateChannel(IAudio::Kind::Effect);
    sousu_->SetClip(sousuClip);
}

void TitleMaster::OpenGameScene() {
    if (loadCanvas) loadCanvas->SetActive(true);
    if (sousu_) sousu_->Play();
    engine().scenes().LoadSceneAsync("Load");
}

void TitleMaster::PressPrapori() {
    if (praporiPanel) praporiPanel->SetActive(true);
}

void TitleMaster::ClosePrapori() {
    if (praporiPanel) praporiPanel->SetActive(false);
}

void BuildTitleScene(Node& root, Wiring& wiring) {
    Engine& engine = root.engine();
    // The server client comes first: the user id, the language and the
    // orientation are settled before anything is shown.
    BackendMaster& backend = BackendMaster::Create(engine);
    // The battle reaches the server only through the wiring.
    wiring.ServerClientCreated(backend);
    // The texts are authored in Japanese with the other three beside them.
    Node* canvas = InstantiateLocalized(engine, "Layout/Title", root);
    if (!canvas) {
        Log::Error("the title layout is missing; the title scene is empty");
        return;
    }
    auto& text = canvas->AddComponent<TitleText>();
    text.titleText = canvas->Find("TitleText");
    auto& master = canvas->AddComponent<TitleMaster>();
    master.loadCanvas = canvas->Find("LoadCanvas");
    master.praporiPanel = canvas->Find("PraporiPanel");
    backend.loadCanvas = master.loadCanvas;
    if (Node* spinner = canvas->Find("LoadCanvas/Spinner")) spinner->AddComponent<LoadingSpinner>();
    else Log::Warn("title layout has no loading spinner");
    auto bind = [canvas](const char* path, std::function<void()> fn) { battle::Bind(*canvas, path, std::move(fn)); };
    // The game starts through the start fetch, so every later screen has the
    // player's server record (or knows it could not be had).
    bind("StartButton", [&backend] { backend.PressStart(); });
    bind("PraporiPanel/Body/OpenButton", [&backend] { backend.PressPurapori(); });
    bind("PraporiButton", [&master] { master.PressPrapori(); });
    bind("PraporiPanel/CloseButton", [&master] { master.ClosePrapori(); });
}

}  // namespace qv
