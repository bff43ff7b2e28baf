#include "ui/TutorialPanel.h"

#include "battle/Popups.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

void TutorialPanel::Init(int tutorialNum) {
    PlaySE(0);
    for (size_t i = 0; i < tutorialList.size(); ++i) Show(tutorialList[i], static_cast<int>(i) == tutorialNum);
    SaveData& sd = Record();
    At(sd.tutorialBoolIntList, tutorialNum) = 1;
    sd.Save();
    if (childPanel) {
        childPanel->scale = {0, 0};
        engine().tweens().ScaleTo(*childPanel, {1, 1}, 0.4f, 0.1f);
    }
    PlacePopup(node());
    node().SetActive(true);
    engine().routines().Start(this, PressableAfter(panelBgButton, 1.0));
}

void TutorialPanel::SelfDestroy() { node().Destroy(); }

TutorialPanel* CreateTutorial(Engine& engine, int n) {
    Node* parent = PopupParent();
    if (!parent) return nullptr;
    Node* t = InstantiateLocalized(engine, "Effect/TutorialPrefab", *parent);
    if (!t) {
        Log::Warn("Effect/TutorialPrefab is missing; tutorial {} not shown", n);
        return nullptr;
    }
    auto& p = t->AddComponent<TutorialPanel>();
    p.panelBgButton = Need(*t, "Background");
    p.childPanel = Need(*t, "Child");
    if (Node* pages = Need(*t, "Child/Pages"))
        for (const auto& page : pages->children()) p.tutorialList.push_back(page.get());
    Bind(*t, "Background", [&p] { p.SelfDestroy(); });
    p.Init(n);
    return &p;
}

}  // namespace qv
