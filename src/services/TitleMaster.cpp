#include "services/TitleMaster.h"

#include "online/BackendMaster.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

void TitleText::Start() {
    if (titleText && titleText->text) titleText->text->content = "Quorvane";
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

void BuildTitleScene(Node& root) {
    Engine& engine = root.engine();
    // The server client comes first: the user id, the language and the
    // orientation are settled before anything is shown.
    BackendMaster& backend = BackendMaster::Create(engine);
    Node* canvas = engine.Instantiate("Layout/Title", root);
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
    auto bind = [canvas](const char* path, std::function<void()> fn) {
        if (Node* n = canvas->Find(path); n && n->button) n->button->onPress = std::move(fn);
        else Log::Warn("title layout has no button {}", path);
    };
    // The game starts through the start fetch, so every later screen has the
    // player's server record (or knows it could not be had).
    bind("StartButton", [&backend] { backend.PressStart(); });
    bind("PraporiPanel/Body/OpenButton", [&backend] { backend.PressPurapori(); });
    bind("PraporiButton", [&master] { master.PressPrapori(); });
    bind("PraporiPanel/CloseButton", [&master] { master.ClosePrapori(); });
}

}  // namespace qv
