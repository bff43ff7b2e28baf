#pragma once
// The footer bar: six menu buttons, the stone and crystal counters, and the
// menu panel that slides open above them. Koushin is the one refresh of all
// six menus that every change a menu shows ends with; it never changes which
// menu is open.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"
#include "ui/UiKit.h"

namespace qv {

class FooterPanel;

// A row of a menu list. Rows are plain objects owned by their menu (a menu
// holds dozens and they need no frame of their own): they reach their node
// and, through it, the engine.
class MenuRow {
public:
    virtual ~MenuRow() = default;
    explicit MenuRow(Node& n) : node_(&n) {}
    MenuRow(const MenuRow&) = delete;
    MenuRow& operator=(const MenuRow&) = delete;
    Node& node() const { return *node_; }
    Engine& engine() const { return node_->engine(); }

private:
    Node* node_;
};

// Base of the six menus.
class FooterMenuParent : public Component {
public:
    std::string leftString, rightString;
    // False for a menu this build does not have yet: its footer button stays disabled.
    bool available = true;
    // Rebuilds the menu; the base shows the menu's object when menuNum is the
    // open menu and never hides it.
    virtual void Init(int menuNum);

    // A row of this menu on node n, owned by the menu.
    template <class R> R& AddRow(Node& n) {
        rows_.push_back(std::make_unique<R>(n));
        return static_cast<R&>(*rows_.back());
    }

private:
    std::vector<std::unique_ptr<MenuRow>> rows_;
};

// A row that keeps a saved new-badge state (0 never shown, 1 shown, 2 seen):
// its menu's rebuild asks for a check 0.01 s later, which looks at whether the
// row is on screen then.
class NewBadgeRow : public MenuRow {
public:
    using MenuRow::MenuRow;
    Node* newImage = nullptr;
    int badgeMenu = 0;
    double checkDue = -1;  // game time of the pending check, -1 for none

    // The saved state this row reads and writes (nullptr: no row item).
    virtual int* ShowBoolInt() = 0;
    // Schedules the check (once; a pending check is not repeated).
    void ScheduleNewCheck();
    // The rule itself, run when the check is due.
    void SetNewImage();
};

class FooterPanel : public Component {
public:
    // The open menu: -1 closed, else 0 hero and skills ... 5 items. Not saved.
    static inline int nowOpenMenuNumber = -1;
    static inline FooterPanel* s_footerPanel = nullptr;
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
    void AddNewCheck(NewBadgeRow* row) { pendingChecks_.push_back(row); }

    void Update(float dt) override;
    void OnDestroy() override;

private:
    void SetTab(int menu, bool selected);
    void CopyCaptions();
    std::vector<NewBadgeRow*> pendingChecks_;
    ui::ShownInt stone_, crystal_;
    std::vector<NewBadgeRow*> dueChecks_;
};

// Builds the footer bar from "Layout/UI/Footer" under parent with its six
// menus and their rows; nullptr (logged) when the layout is missing.
FooterPanel* BuildFooterPanel(Node& parent);

}  // namespace qv
