#include "app/Wiring.h"

#include "battle/CommonCanvas.h"
#include "online/BackendMaster.h"
#include "ui/DialogPanel.h"
#include "ui/FooterPanel.h"
#include "ui/Menus.h"
#include "ui/SoubiStok.h"

namespace qv {

void Wiring::ServerClientCreated(BackendMaster& backend) { backend_ = &backend; }

bool Wiring::ServerDataGot() const { return backend_ && backend_->client().isServerDataGot; }

void Wiring::BattleRootBuilt(CommonCanvas& cc) {
    BattleEvents& ev = cc.events;
    cc.queries = this;
    if (buildMenus) {
        const BattleMenus menus = BuildBattleMenus(cc);
        if (FooterPanel* f = menus.footer) {
            f->links.Add(ev.footerInitRequested.Connect(f, &FooterPanel::Init));
            f->links.Add(ev.menusChanged.Connect(f, &FooterPanel::Koushin));
            f->links.Add(ev.crystalsChanged.Connect(f, &FooterPanel::SetCrystalText));
            f->links.Add(ev.areaBossFightEnded.ConnectScoped([f] { f->CheckAreaBossBattle(false); }));
        }
        if (DialogPanel* d = menus.dialogs) {
            d->links.Add(ev.areaBossWon.Connect(d, &DialogPanel::OpenBossWinPanel));
            d->links.Add(ev.pvpEntryPressed.Connect(d, &DialogPanel::OpenTaisenKakuninPanel));
            d->links.Add(ev.rankingPressed.Connect(d, &DialogPanel::OpenRankingPanel));
        }
        if (SoubiStok* s = menus.stok) {
            // The stock's set-up is also its refresh.
            s->links.Add(ev.headerStarted.Connect(s, &SoubiStok::Init));
            s->links.Add(ev.stockChanged.Connect(s, &SoubiStok::Init));
        }
    }
    if (BackendMaster* b = backend_) {
        // The record goes to the server when the battle starts and on every return from a pause.
        b->links.Add(ev.sceneStarted.Connect(b, &BackendMaster::PostMyData));
        b->links.Add(ev.resumed.Connect(b, &BackendMaster::PostMyData));
    }
    battleWired.Emit(cc);
}

}  // namespace qv
