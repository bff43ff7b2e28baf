#pragma once
// The host of every modal dialog of the battle screen. Opening a dialog runs
// its set-up (ending in the pop-open animation), shows the host and dims the
// screen behind it with a background whose close press is refused for a short
// delay; closing hides the host with every dialog at once (there is no stack).
#include <string>

#include "platform/Node.h"
#include "platform/Signal.h"
#include "ui/MenuEvents.h"
#include "ui/UiState.h"

namespace qv {

class BossPanel;
class BossWinPanel;
class FriendStatusPanel;
class HeroStatusPanel;
class HihouGetPanel;
class RankingPanel;
class ShopPanel;
class TaisenKakuninPanel;
class TenseiPanel;

// Base of every dialog: the common pop-open (sound 0, scale from 0 to 1 over
// 0.4 s, shown).
class DialogParent : public Component {
public:
    virtual void Init();
};

class DialogPanel : public Component {
public:
    // The live host (set when it is built, cleared when it goes).
    static constexpr StateRef<&UiState::dialogPanel> s_dialogPanel{};

    Node* panelBG = nullptr;
    Node* panelBgButton = nullptr;
    BossPanel* bossPanel = nullptr;
    BossWinPanel* bossWinPanel = nullptr;
    FriendStatusPanel* friendPanel = nullptr;
    HeroStatusPanel* heroStatusPanel = nullptr;
    HihouGetPanel* hihouGetPanel = nullptr;
    DialogParent* optionPanel = nullptr;
    TenseiPanel* tenseiPanel = nullptr;
    TaisenKakuninPanel* taisenKakuninPanel = nullptr;
    ShopPanel* shopPanel = nullptr;
    RankingPanel* rankingPanel = nullptr;

    // What the menus tell the layers above (MenuEvents.h).
    MenuEvents events;
    // The host's subscriptions to the battle, cut when it goes.
    Connections links;

    // Each: the dialog's set-up, show the host, keep the background unpressable
    // for the delay (0.4, 0.9, 0.2, 0.2, 2.1, 0.2, 0.2, 0.5, 0.5, 0.7 s). A
    // dialog that this build does not have yet is logged and nothing opens.
    void OpenBossPanel(int bossNumber);
    void OpenBossWinPanel(int bossNumber, float gekihaTime);
    void OpenFriendStatusPanel(int num);
    void OpenHeroStatusPanel();
    void OpenHihouGetPanel();
    void OpenOptionPanel();
    void OpenTenseiPael();
    void OpenTaisenKakuninPanel();
    void OpenShopPanel();
    void OpenRankingPanel();
    // Sound 1; hides the host and each of its direct children.
    void CloseDialogPanel();

    // Whether the background currently takes a close press.
    bool BackgroundPressable() const;

    void OnDestroy() override;

private:
    bool Opened(DialogParent* dialog, const char* what, float delay);
};

// Builds the dialog host from "Layout/UI/DialogPanel" under parent and binds
// its dialogs; returns nullptr (logged) when the layout is missing.
DialogPanel* BuildDialogPanel(Node& parent);

}  // namespace qv
