#pragma once
// The short-lived pieces of the battle interface: the item-get pop, the
// area-boss warning, the fragment announcement, the rewarded-video offer and
// the scene-transition cover. Each is a template under "Effect/" (or a node of
// the battle layout) with a small component; popups remove themselves.
#include <string>

#include "platform/JsonFwd.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Routine.h"

namespace qv {

class Engine;

// The pop of a crystal (0) or equipment (any other value) icon.
class ItemGetEffect : public Component {
public:
    Node* itemImage = nullptr;
    std::string crystalSprite = "UI/icon_crystal";
    std::string soubiSprite = "UI/menu/2";
    void Init(int imageNum);

private:
    Routine RemoveLater();
};

// The warning when an area boss comes out; hidden and removed at its end.
class DangerPanel : public Component {
public:
    Node* text = nullptr;
    float showSeconds = 1.6f;
    void Start() override;
    void SelfClose();

private:
    Routine CloseLater();
};

// A fragment of a stage boss was won.
class BossKakeraEffect : public Component {
public:
    Node* bossImage = nullptr;
    float showSeconds = 1.8f;  // from the start of the pop-in to the end of the shrink
    static constexpr float kPopSeconds = 0.2f;
    void Init(int bossNum);
    void SelfDestroy();

private:
    Routine DestroyLater();
};

// The rewarded-video offer the header's video button opens.
class DougaPanel : public Component {
public:
    Node* button = nullptr;
    Node* childPanel = nullptr;
    Node* panelBgButton = nullptr;
    void Init();
    void PressButton();
    void SelfDestroy();

private:
    Routine EnableBackground();
};

// The full-screen cover shown while a scene loads, then showing the map name.
class TranditionPanel : public Component {
public:
    Node* stageNameText = nullptr;
    bool usesDefaultFont = false;
    // Shows the cover until nextSceneName is loaded, then the map name for
    // 0.8 s. The caller loads the scene itself.
    void ChangeScene(const std::string& nextSceneName);

private:
    Routine WaitForScene(std::string name);
};

// Places a popup at the battle interface's position with scale 1, as every
// popup of the interface is placed.
void PlaceAtInterface(Node& popup);

// Scene texts are authored in Japanese; a layout object may carry the other
// three versions as "localize": {"en": ..., "zh": ..., "ko": ...}. Applies
// them (LocalizeTextBox rules, current language) to the node built from desc
// and, child by child, to its subtree.
void LocalizeLayout(const Json& desc, Node& node);
// Instantiate followed by LocalizeLayout of the template.
Node* InstantiateLocalized(Engine& engine, const std::string& templatePath, Node& parent);

}  // namespace qv
