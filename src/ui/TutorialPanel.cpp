#include "ui/TutorialPanel.h"

#include <algorithm>
#include <string>

#include "battle/Popups.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
// Texts set on lines of about 1.3 times their size (the fonts' line skip).
constexpr float kLineSpacing = 1.3f;
constexpr float kBodyPad = 10;    // above and below the body's lines
constexpr float kHintGap = 12;    // from the body to the closing hint
constexpr float kBottomPad = 20;  // from the hint to the panel's edge

// Fits the panel around the shown page: its body gets the height of its
// lines, the closing hint follows the body, and the panel ends below the
// hint and stands in the middle of the screen. A short page thus makes a
// small panel instead of a tall one with empty space around its lines.
void FitToPage(Node& child, Node& page, Node* hint) {
    Node* body = page.Find("Body");
    if (!body || !body->text) return;
    const std::string& t = body->text->content;
    const auto lines = static_cast<float>(1 + std::count(t.begin(), t.end(), '\n'));
    body->size.y = lines * static_cast<float>(body->text->fontSize) * kLineSpacing + 2 * kBodyPad;
    float bottom = body->pos.y + body->size.y;
    if (hint) {
        hint->pos.y = bottom + kHintGap;
        bottom = hint->pos.y + hint->size.y;
    }
    const float height = bottom + kBottomPad;
    page.size.y = height;
    if (Node* pages = page.parent()) pages->size.y = height;
    child.pos.y += (child.size.y - height) * 0.5f;
    child.size.y = height;
}

constexpr NodeField<TutorialPanel> kFields[] = {
    {"Background", &TutorialPanel::panelBgButton},
    {"Child", &TutorialPanel::childPanel},
};
constexpr ButtonField<TutorialPanel> kButtons[] = {
    {"Background", &TutorialPanel::SelfDestroy},
};
}  // namespace

void TutorialPanel::Init(int tutorialNum) {
    PlaySE(0);
    for (size_t i = 0; i < tutorialList.size(); ++i) Show(tutorialList[i], static_cast<int>(i) == tutorialNum);
    if (childPanel && tutorialNum >= 0 && tutorialNum < static_cast<int>(tutorialList.size()) &&
        tutorialList[static_cast<size_t>(tutorialNum)])
        FitToPage(*childPanel, *tutorialList[static_cast<size_t>(tutorialNum)], childPanel->Find("Hint"));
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
    LayoutBinding b(*t, "TutorialPrefab");
    b.Fields(p, kFields);
    b.Buttons(p, kButtons);
    if (Node* pages = b.Need("Child/Pages"))
        for (const auto& page : pages->children()) p.tutorialList.push_back(page.get());
    b.Report();
    p.Init(n);
    return &p;
}

}  // namespace qv
