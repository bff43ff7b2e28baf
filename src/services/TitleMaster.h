#pragma once
// The title scene: its title text, the start path into the battle scene and the
// privacy-policy panel.
#include <memory>

#include "platform/Audio.h"
#include "platform/Node.h"

namespace qv {

class TitleText : public Component {
public:
    Node* titleText = nullptr;
    void Start() override;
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

// Builds the title scene from its layout under root and binds its components.
void BuildTitleScene(Node& root);

}  // namespace qv
