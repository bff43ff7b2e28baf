#pragma once
// ui/ owns the dialog host and the dialogs, the footer bar and its six menus
// (one header and source each, with texts and binding tables) and the menus'
// price rules (MenuRules).
//
// What the menus hold for one running game: their single instances, the open
// menu, the selected slot, the boss row shown last, whether the avatar's
// frames are loaded, the PvP entry's fetch status and whether the ranking is
// filled. The game session owns one; the menus' familiar statics
// (FooterPanel::s_footerPanel, FooterPanel::nowOpenMenuNumber, ...) are
// StateRefs into it.
#include "platform/SessionState.h"

namespace qv {

class DialogPanel;
class FooterPanel;
class SoubiStok;

struct UiState : SessionSlice<UiState> {
    FooterPanel* footerPanel = nullptr;
    DialogPanel* dialogPanel = nullptr;
    SoubiStok* soubiStok = nullptr;
    int nowOpenMenuNumber = -1;  // closed
    int nowSelectSlotNumber = 0;
    int bossTableNumber = 0;
    bool isGotHeroImage = false;
    bool isAvatorInited = false;     // the hero profile collected its avatar cells
    int isTaisenDataGetBoolInt = 0;  // the PvP entry's opponent-list fetch (online/BackendClient.h TaisenDataStatus)
    bool isGotContent = false;       // a ranking was shown since the app last came back from the background
};

}  // namespace qv
