#pragma once
// The title scene: its title text, the start path into the battle scene and the
// privacy-policy panel.
#include <memory>
#include <string>

#include "platform/Audio.h"
#include "platform/Node.h"

namespace qv {

class TitleText : public Component {
public:
    Node* titleText = nullptr;
    void Start() override;
};

// The loading cover's spinner: steps its node's sprite through the frames
// prefix + 0 .. prefix + (frames - 1), one every frameSeconds, while shown
// (the engine updates only active nodes), so a slow server reads as loading.
class LoadingSpinner : public Component {
public:
    std::string framePrefix = "UI/spinner/";
    int frames = 8;
    float frameSeconds = 0.1f;

    void Start() override;
    void Update(float dt) override;
    int Frame() const { return frame_; }

private:
    void Show();
    float elapsed_ = 0;
    int frame_ = 0;
};

class TitleMaster : public Component {
public:
    Node* loadCanvas = nullptr;    // the loading cover, hidden until the game opens
    Node* praporiPanel = nullptr;  // the privacy-policy panel
    std::string sousuClip = "Sound/SE/0";

    void Start() override;
    // Shows the loading cover, plays the title sound and loads "Load" in the background.
    void OpenGameScene();
    void PressPrapori();
    void ClosePrapori();

private:
    std::unique_ptr<IAudioChannel> sousu_;
};

class Wiring;

// Builds the title scene from its layout under root (its texts in the display
// language) and binds its components; the server client it creates is handed
// to wiring.
void BuildTitleScene(Node& root, Wiring& wiring);

}  // namespace qv
