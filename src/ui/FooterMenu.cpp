#include "ui/FooterMenu.h"

#include <fmt/format.h>

#include "battle/Popups.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/FooterPanel.h"
#include "ui/ScrollList.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

// ---- menu base and the new-badge rule ----

void FooterMenuParent::Init(int menuNum) {
    if (menuNum == FooterPanel::nowOpenMenuNumber) node().SetActive(true);
}

void NewBadgeRow::ScheduleNewCheck() {
    FooterPanel* f = FooterPanel::s_footerPanel;
    if (!f || checkDue >= 0) return;
    checkDue = engine().time().time + 0.01;
    f->AddNewCheck(this);
}

void NewBadgeRow::SetNewImage() {
    int* state = ShowBoolInt();
    FooterPanel* f = FooterPanel::s_footerPanel;
    if (!state || !f) return;
    // On screen means the row's menu is open: the list hides rows scrolled
    // out of its window, and those are still shown to the player.
    const bool onScreen = FooterPanel::nowOpenMenuNumber == badgeMenu;
    if (*state == 0 && !onScreen) {
        f->ShowNewImage(badgeMenu, true);
    } else if (*state == 0) {
        f->ShowNewImage(badgeMenu, false);
        *state = 1;
        Show(newImage, true);
    } else if (*state == 1 && !onScreen) {
        *state = 2;
        Show(newImage, false);
    } else if (*state == 2) {
        Show(newImage, false);
    }
}

// ---- building a menu ----

namespace ui {

ScrollList* AddScroll(Node* list) {
    if (!list) return nullptr;
    auto& s = list->AddComponent<ScrollList>();
    s.content = list->Find("Content");
    if (s.content) s.layoutHeight = s.minHeight = s.content->size.y;
    return &s;
}

Node* NewRowNode(Node& container, std::string_view layout, size_t index) {
    Node* n = InstantiateLocalized(container.engine(), std::string(layout), container);
    if (!n) {
        Log::Warn("row layout {} is missing; {} has no row {}", layout, container.Path(), index);
        return nullptr;
    }
    n->name = fmt::format("Row{}", index);
    n->SetActive(false);
    return n;
}

}  // namespace ui
}  // namespace qv
