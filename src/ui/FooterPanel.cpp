/*
 * Opens, switches and closes the one panel that the six footer menus share, and keeps the tabs,
 * captions and counters in step with it. BindFooterPanel wires the layout, Init then runs the
 * first refresh, and button presses and Koushin do the rest. They all steer by nowOpenMenuNumber,
 * which changes as soon as a press is handled while the panel's scaling still runs, so the closing
 * callback looks at it again. Delayed new-badge checks wait in pendingChecks_ and run from Update,
 * which sleeps while there are none.
 */
#include "ui/FooterPanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "battle/Popups.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/TutorialPanel.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
// Index into tutorialBoolIntList, right after 0 to 5, which PressMenuButton uses for the menus'
// own tutorials.
constexpr int kFirstStartTutorial = 6;
}  // namespace

// ---- the footer bar ----

void FooterPanel::Init() {
    // The hook is moved out and cleared before it runs, so it runs once even if it leads back into
    // Init.
    if (beforeFirstInit) {
        auto first = std::move(beforeFirstInit);
        beforeFirstInit = nullptr;
        first();
    }
    Show(menuParent, false);
    Koushin();
    if (At(Record().tutorialBoolIntList, kFirstStartTutorial) == 0) CreateTutorial(engine(), kFirstStartTutorial);
}

void FooterPanel::Koushin() {
    for (int i = 0; i < kMenus; ++i) {
        FooterMenuParent* m = menuList[static_cast<size_t>(i)];
        if (!m) continue;
        // The open menu gets the full Init and the others RefreshClosed, so a refresh has to be
        // handled in both methods of a menu.
        if (i == nowOpenMenuNumber) m->Init(i);
        else m->RefreshClosed(i);
    }
    if (nowOpenMenuNumber >= 0) CopyCaptions();
    SetCrystalText();
}

void FooterPanel::SetCrystalText() {
    const SaveData& sd = Record();
    stone_.Set(stoneText, sd.stone);
    crystal_.Set(crystalText, sd.crystal);
}

void FooterPanel::ShowNewImage(int menuNum, bool b) {
    if (menuNum >= 0 && menuNum < kMenus) Show(newImageList[static_cast<size_t>(menuNum)], b);
}

void FooterPanel::CopyCaptions() {
    if (nowOpenMenuNumber < 0 || nowOpenMenuNumber >= kMenus) return;
    if (FooterMenuParent* m = menuList[static_cast<size_t>(nowOpenMenuNumber)]) {
        SetText(leftText, m->leftString);
        SetText(rightText, m->rightString);
    }
}

void FooterPanel::SetTab(int menu, bool selected) {
    Node* button = footerButtonList[static_cast<size_t>(menu)];
    if (!button) return;
    FooterMenuParent* m = menuList[static_cast<size_t>(menu)];
    // The selected tab cannot be pressed again, nor can one whose menu is missing or not
    // available.
    SetPressable(button, !selected && m && m->available);
    SetSprite(button, selected ? "UI/footer_button_selected" : "UI/footer_button");
    Node* tab = button->parent();
    if (!tab) return;
    // The tab grows upward from the bar's edge; the button fills it.
    const float bottom = tab->pos.y + tab->size.y;
    tab->size = (selected ? kTabSelectedSize : kTabSize) * kUnit;
    // y grows downward, so the lower edge is kept and the top moves. Going from 30 to 35 units of
    // height lowers pos.y by 5 units.
    tab->pos.y = bottom - tab->size.y;
    button->size = tab->size;
}

void FooterPanel::PressMenuButton(int buttonNum) {
    if (buttonNum < 0 || buttonNum >= kMenus) return;
    PlaySE(0);
    if (At(Record().tutorialBoolIntList, buttonNum) == 0) CreateTutorial(engine(), buttonNum);
    SetCrystalText();
    // While the panel is closing it is still active but nowOpenMenuNumber is already -1, so both
    // conditions are needed to reopen it at any moment.
    if (menuParent && (!menuParent->ActiveSelf() || nowOpenMenuNumber < 0)) {
        // Also when the closing animation still runs: it must not hide the
        // panel that is now being opened.
        engine().tweens().Kill(menuParent);
        // A hidden panel starts from zero height; one caught while closing grows back from the
        // height it has reached.
        if (!menuParent->ActiveSelf()) menuParent->scale = {1, 0};
        menuParent->SetActive(true);
        engine().tweens().ScaleTo(*menuParent, {1, 1}, 0.2f, 0);
    }
    for (FooterMenuParent* m : menuList)
        if (m) m->node().SetActive(false);
    // The old tab must be reset before its number is overwritten. If the same menu is chosen
    // again, the next SetTab selects it anew.
    if (nowOpenMenuNumber >= 0) SetTab(nowOpenMenuNumber, false);
    nowOpenMenuNumber = buttonNum;
    SetTab(buttonNum, true);
    if (FooterMenuParent* m = menuList[static_cast<size_t>(buttonNum)]) m->Init(buttonNum);
    CopyCaptions();
}

void FooterPanel::PressParentCloseButton() {
    PlaySE(1);
    if (nowOpenMenuNumber >= 0) SetTab(nowOpenMenuNumber, false);
    // Cleared at once, not when the 0.3 s animation ends: a Koushin during it treats the menus as
    // closed, and OnCompleteCallback can tell whether one was opened meanwhile.
    nowOpenMenuNumber = -1;
    if (menuParent) engine().tweens().ScaleTo(*menuParent, {1, 0}, 0.3f, 0, [this] { OnCompleteCallback(); });
}

void FooterPanel::OnCompleteCallback() {
    // A menu opened while the panel was closing keeps the panel.
    if (nowOpenMenuNumber < 0) Show(menuParent, false);
}

void FooterPanel::CheckAreaBossBattle(bool b) { Show(areaBossTextBG, b); }

void FooterPanel::Update(float) {
    if (pendingChecks_.empty()) {
        Sleep();  // until AddNewCheck
        return;
    }
    const double now = engine().time().time;
    // A check may schedule others (through a refresh): run the due ones from a copy.
    dueChecks_.clear();
    // Due rows leave pendingChecks_ before any of them runs, so a row added during SetNewImage
    // cannot disturb this pass; it waits for a later Update.
    std::erase_if(pendingChecks_, [&](NewBadgeRow* r) {
        if (r->checkDue > now) return false;
        dueChecks_.push_back(r);
        return true;
    });
    for (NewBadgeRow* r : dueChecks_) {
        // Reset before the call, so that a new due time set during SetNewImage is not overwritten.
        r->checkDue = -1;
        r->SetNewImage();
    }
}

void FooterPanel::OnDestroy() {
    links.Clear();
    // A bar bound later may already have taken the pointer; an old bar that goes must not clear
    // it.
    if (s_footerPanel == this) s_footerPanel = nullptr;
}

// ---- binding ----

namespace {
constexpr NodeField<FooterPanel> kFooterFields[] = {
    {"MenuParent", &FooterPanel::menuParent},
    {"MenuParent/TopBar/LeftText", &FooterPanel::leftText},
    {"MenuParent/TopBar/RightText", &FooterPanel::rightText},
    {"Bar/StoneText", &FooterPanel::stoneText},
    {"Bar/CrystalText", &FooterPanel::crystalText},
    {"Bar/AreaBossTextBG", &FooterPanel::areaBossTextBG},
};
constexpr ButtonField<FooterPanel> kFooterButtons[] = {
    {"MenuParent/TopBar/CloseButton", &FooterPanel::PressParentCloseButton},
};
}  // namespace

FooterPanel& BindFooterPanel(Node& bar) {
    auto& fp = bar.AddComponent<FooterPanel>();
    FooterPanel::s_footerPanel = &fp;
    LayoutBinding b(bar, "Footer");
    b.Fields(fp, kFooterFields);
    b.Buttons(fp, kFooterButtons);
    for (int i = 0; i < FooterPanel::kMenus; ++i) {
        const auto k = static_cast<size_t>(i);
        const std::string tab = fmt::format("Tabs/Tab{}/Button", i);
        fp.footerButtonList[k] = b.Need(tab);
        fp.newImageList[k] = b.Need(tab + "/New");
        // i is captured by value because the loop variable is gone when the button is pressed.
        b.Button(tab, [&fp, i] { fp.PressMenuButton(i); });
    }
    return fp;
}

}  // namespace qv
