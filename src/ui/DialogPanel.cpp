/*
 * Hosts the modal dialogs and controls when they can be dismissed. BuildDialogPanel creates the
 * host, adds the dialogs as hidden children and wires their close controls. An Open method then
 * runs the dialog's own set-up and passes it to Opened, which shows the host, dims the background
 * and restarts the delay before a background press counts. CloseDialogPanel hides everything
 * together and tells subscribers.
 */
#include "ui/DialogPanel.h"

#include "battle/CommonCanvas.h"
#include "battle/Popups.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/BossPanel.h"
#include "ui/BossWinPanel.h"
#include "ui/FriendStatusPanel.h"
#include "ui/HeroStatusPanel.h"
#include "ui/HihouGetPanel.h"
#include "ui/OptionPanel.h"
#include "ui/RankingPanel.h"
#include "ui/ShopPanel.h"
#include "ui/TaisenKakuninPanel.h"
#include "ui/Tensei.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

// The scale is set to 0 before the node is activated, so the dialog does not appear at full size
// before the tween starts.
void DialogParent::Init() {
    PlaySE(0);
    Node& n = node();
    n.scale = {0, 0};
    engine().tweens().ScaleTo(n, {1, 1}, 0.4f, 0);
    n.SetActive(true);
}

// Takes a null dialog on purpose: the Open methods pass their pointer on unchecked, and the
// missing dialog is logged here under the name in what.
bool DialogPanel::Opened(DialogParent* dialog, const char* what, float delay) {
    if (!dialog) {
        Log::Warn("the {} dialog is not in this build", what);
        return false;
    }
    node().SetActive(true);
    // The background routine: dimmed at once, a close press only after the
    // delay of the dialog opened last.
    Show(panelBG, true);
    // Stopping the earlier routine matters when one dialog follows another: a 0.4 s wait still
    // running would otherwise enable the button too early for a dialog that asks for 0.9 s.
    engine().routines().StopAll(this);
    engine().routines().Start(this, PressableAfter(panelBgButton, delay));
    return true;
}

void DialogPanel::OpenBossPanel(int bossNumber) {
    if (!bossPanel) {
        Opened(nullptr, "boss", 0);
        return;
    }
    bossPanel->BossPanelInit(bossNumber);
    // The set-up reports failure only by not showing its node. This test relies on the node being
    // hidden beforehand, which AddDialog and CloseDialogPanel see to.
    if (!Shown(&bossPanel->node())) return;  // a row that does not exist opens nothing
    if (Opened(bossPanel, "boss", 0.4f))
        events.bossPanelOpened.Emit();
}

void DialogPanel::OpenBossWinPanel(int bossNumber, float gekihaTime) {
    if (!bossWinPanel) {
        Opened(nullptr, "boss victory", 0);
        return;
    }
    bossWinPanel->BossWinPanelInit(bossNumber, gekihaTime);
    // Without this check an unknown boss would leave a dimmed screen with no dialog on it.
    if (!Shown(&bossWinPanel->node())) return;  // a row that does not exist opens nothing
    Opened(bossWinPanel, "boss victory", 0.9f);
}

void DialogPanel::OpenFriendStatusPanel(int num) {
    if (friendPanel) friendPanel->FriendStatusPanelInit(num);
    Opened(friendPanel, "friend", 0.2f);
}

void DialogPanel::OpenHeroStatusPanel() {
    if (heroStatusPanel) heroStatusPanel->Init();
    Opened(heroStatusPanel, "hero profile", 0.2f);
}

void DialogPanel::OpenHihouGetPanel() {
    if (hihouGetPanel) hihouGetPanel->Init();
    Opened(hihouGetPanel, "treasure", 2.1f);
}

void DialogPanel::OpenOptionPanel() {
    if (optionPanel) optionPanel->Init();
    Opened(optionPanel, "options", 0.2f);
}

void DialogPanel::OpenTenseiPael() {
    if (tenseiPanel) tenseiPanel->Init();
    Opened(tenseiPanel, "reincarnation", 0.2f);
}

void DialogPanel::OpenTaisenKakuninPanel() {
    if (taisenKakuninPanel) taisenKakuninPanel->Init();
    Opened(taisenKakuninPanel, "PvP entry", 0.5f);
}

void DialogPanel::OpenShopPanel() {
    if (shopPanel) shopPanel->Init();
    Opened(shopPanel, "shop", 0.5f);
}

void DialogPanel::OpenRankingPanel() {
    if (rankingPanel) rankingPanel->Init();
    Opened(rankingPanel, "ranking", 0.7f);
}

void DialogPanel::CloseDialogPanel() {
    PlaySE(1);
    node().SetActive(false);
    // Hiding the children as well as the host keeps an old dialog from reappearing when the host
    // is shown for another one.
    for (const auto& child : node().children()) child->SetActive(false);
    events.dialogsClosed.Emit();
}

bool DialogPanel::BackgroundPressable() const { return Pressable(panelBgButton); }

// The shared pointer is cleared only if it still names this host, because building another host
// overwrites it and that one must stay reachable.
void DialogPanel::OnDestroy() {
    links.Clear();
    if (s_dialogPanel == this) s_dialogPanel = nullptr;
}

namespace {
// One node fills both fields: it is the dimming image and also the button that takes the close
// press.
constexpr NodeField<DialogPanel> kHostFields[] = {
    {"PanelBG", &DialogPanel::panelBG},
    {"PanelBG", &DialogPanel::panelBgButton},
};
constexpr ButtonField<DialogPanel> kHostButtons[] = {
    {"PanelBG", &DialogPanel::CloseDialogPanel},
};

// Hides the new node before binding it, so a dialog stays out of sight until its set-up shows it.
// A missing layout gives nullptr, which the Open methods accept.
template <class D> D* AddDialog(Node& host, const char* layout, D& (*bind)(Node&)) {
    Node* n = InstantiateLocalized(host.engine(), layout, host);
    if (!n) {
        Log::Warn("dialog layout {} is missing", layout);
        return nullptr;
    }
    n->SetActive(false);
    return &bind(*n);
}
}  // namespace

DialogPanel* BuildDialogPanel(Node& parent) {
    Engine& e = parent.engine();
    Node* host = InstantiateLocalized(e, "Layout/UI/DialogPanel", parent);
    if (!host) {
        Log::Error("the dialog host layout is missing; dialogs will not open");
        return nullptr;
    }
    auto& dp = host->AddComponent<DialogPanel>();
    DialogPanel::s_dialogPanel = &dp;
    BindFields(*host, dp, kHostFields, kHostButtons, "DialogPanel");
    dp.bossPanel = AddDialog(*host, "Layout/UI/BossPanel", &BindBossPanel);
    dp.bossWinPanel = AddDialog(*host, "Layout/UI/BossWinPanel", &BindBossWinPanel);
    dp.friendPanel = AddDialog(*host, "Layout/UI/FriendStatusPanel", &BindFriendStatusPanel);
    dp.heroStatusPanel = AddDialog(*host, "Layout/UI/HeroStatusPanel", &BindHeroStatusPanel);
    dp.hihouGetPanel = AddDialog(*host, "Layout/UI/HihouGetPanel", &BindHihouGetPanel);
    dp.tenseiPanel = AddDialog(*host, "Layout/UI/TenseiPanel", &BindTenseiPanel);
    dp.taisenKakuninPanel = AddDialog(*host, "Layout/UI/TaisenKakuninPanel", &BindTaisenKakuninPanel);
    dp.rankingPanel = AddDialog(*host, "Layout/UI/RankingPanel", &BindRankingPanel);
    dp.optionPanel = AddDialog(*host, "Layout/UI/OptionPanel", &BindOptionPanel);
    dp.shopPanel = AddDialog(*host, "Layout/UI/ShopPanel", &BindShopPanel);
    // Every dialog's close control closes the host.
    for (const auto& child : host->children())
        for (const char* name : {"CloseButton", "CloseCross"})
            if (Node* close = child->Find(name); close && close->button)
                close->button->onPress = [&dp] { dp.CloseDialogPanel(); };
    // Hidden last; Opened is what shows the host again.
    host->SetActive(false);
    return &dp;
}

}  // namespace qv
