#pragma once
// The footer bar: six menu buttons, the stone and crystal counters, and the
// menu panel that slides open above them. Koushin is the one refresh of all
// six menus that every change a menu shows ends with; it never changes which
// menu is open.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/Signal.h"
#include "ui/FooterMenu.h"
#include "ui/UiKit.h"
#include "ui/UiState.h"

namespace qv {

class FooterPanel : public Component {
public:
    // The open menu: -1 closed, else 0 hero and skills ... 5 items. Not saved.
    static constexpr StateRef<&UiState::nowOpenMenuNumber> nowOpenMenuNumber{};
    static constexpr StateRef<&UiState::footerPanel> s_footerPanel{};
    static constexpr int kMenus = 6;
    // Tab sizes in menu units: a selected tab stands 5 units taller.
    static constexpr Vec2 kTabSize{75, 30};
    static constexpr Vec2 kTabSelectedSize{75, 35};

    Node* menuParent = nullptr;
    std::array<FooterMenuParent*, kMenus> menuList{};
    std::array<Node*, kMenus> footerButtonList{};  // each sits in a parent rectangle (the tab)
    std::array<Node*, kMenus> newImageList{};
    Node* areaBossTextBG = nullptr;
    Node* stoneText = nullptr;
    Node* crystalText = nullptr;
    Node* leftText = nullptr;
    Node* rightText = nullptr;

    // Hide the panel, Koushin, then tutorial 6 if it was never shown.
    void Init();
    // Init(i) of every menu in order, the open menu's captions, the counters.
    void Koushin();
    void SetCrystalText();
    void ShowNewImage(int menuNum, bool b);
    void PressMenuButton(int buttonNum);
    void PressParentCloseButton();
    void CheckAreaBossBattle(bool b);
    void OnCompleteCallback();

    // Run once by the first Init, when the tables are loaded (builds the rows
    // that follow the tables).
    std::function<void()> beforeFirstInit;

    // The rows waiting for their new-badge check.
    void AddNewCheck(NewBadgeRow* row) {
        pendingChecks_.push_back(row);
        Wake();
    }

    void Update(float dt) override;
    // Its subscriptions to the events of other layers, cut when it goes.
    Connections links;
    void OnDestroy() override;

private:
    void SetTab(int menu, bool selected);
    void CopyCaptions();
    std::vector<NewBadgeRow*> pendingChecks_;
    ui::ShownInt stone_, crystal_;
    std::vector<NewBadgeRow*> dueChecks_;
};

// Makes bar (built from "Layout/UI/Footer") the live footer bar and binds
// its counters, captions and tabs; the menus are bound apart.
FooterPanel& BindFooterPanel(Node& bar);
// Builds the footer bar from "Layout/UI/Footer" under parent with its six
// menus and their rows; nullptr (logged) when the layout is missing.
FooterPanel* BuildFooterPanel(Node& parent);

}  // namespace qv
