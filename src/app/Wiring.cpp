#include "app/Wiring.h"

#include "battle/CommonCanvas.h"
#include "battle/TaisenPanel.h"
#include "field/GameMaster.h"
#include "field/Hero.h"
#include "field/MapActors.h"
#include "field/TaisenField.h"
#include "model/SaveData.h"
#include "online/BackendMaster.h"
#include "services/AdManager.h"
#include "ui/DialogPanel.h"
#include "ui/FooterPanel.h"
#include "ui/Menus.h"
#include "ui/ShopPanel.h"
#include "ui/SocialCI.h"
#include "ui/SoubiStok.h"

namespace qv {

void Wiring::ServerClientCreated(BackendMaster& backend) { backend_ = &backend; }

bool Wiring::ServerDataGot() const { return backend_ && backend_->client().isServerDataGot; }

namespace {
// The area boss whose dialog was opened last leaves the map when it falls.
void RemoveFallenBoss() {
    if (BossObject* b = BossObject::nowBattleBossObject) {
        b->node().Destroy();
        BossObject::nowBattleBossObject = nullptr;
    }
}
}  // namespace

void Wiring::BattleRootBuilt(CommonCanvas& cc) {
    BattleEvents& ev = cc.events;
    cc.queries = this;
    // A later copy of the root destroys itself in its set-up: the field stays
    // with the root that lives.
    const bool liveRoot = !CommonCanvas::s_CommonCanvas;
    if (liveRoot && startMap) SaveData::Instance().nowMapNumber = *startMap;
    if (liveRoot) {
        fieldLinks_.Clear();
        fieldLinks_.Add(ev.areaBossFell.ConnectScoped(RemoveFallenBoss));
        fieldLinks_.Add(ev.heroStopRequested.ConnectScoped(field::StopHero));
        // The signal goes with the root, and the manager is found when the fight is lost.
        ev.areaBossLost.Connect([] {
            if (AdManager* ads = AdManager::Instance()) ads->ShowInter();
        });
    }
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
            // The shop draws its goods at every start of the PvP field.
            if (ShopPanel* shop = d->shopPanel)
                shop->links.Add(TaisenMaster::shopRefresh->Connect(shop, &ShopPanel::SetShopContent));
            d->links.Add(ev.optionPressed.Connect(d, &DialogPanel::OpenOptionPanel));
            // A boss card's start fights the opponent whose card the field opened last.
            if (TaisenPanel* t = cc.taisenPanel)
                d->links.Add(d->events.pvpFightChosen.ConnectScoped([t] { (void)t->Init(FieldState::Current().taisenData); }));
            if (liveRoot) {
                fieldLinks_.Add(d->events.bossPanelOpened.ConnectScoped(field::StopHero));
                fieldLinks_.Add(d->events.dialogsClosed.ConnectScoped(field::StopHero));
                // The profile's new avatar is worn on the field at once.
                fieldLinks_.Add(d->events.avatarChanged.ConnectScoped([] {
                    if (Hero* h = Hero::s_hero; h && h->touchPoint) h->touchPoint->SetHeroImage();
                }));
                // The reincarnation reloads the map itself (TenseiPanel); the
                // hero enters it at the first entry point.
                fieldLinks_.Add(d->events.reincarnationStarted.ConnectScoped([] {
                    GameMaster::s_StartPointNumber = 0;
                    field::StopHero();
                }));
            }
        }
        if (SoubiStok* s = menus.stok) {
            // The stock's set-up is also its refresh.
            s->links.Add(ev.headerStarted.Connect(s, &SoubiStok::Init));
            s->links.Add(ev.stockChanged.Connect(s, &SoubiStok::Init));
        }
    }
    // The share button (and the achievements card through it) posts a
    // screenshot through the device's share sheet.
    auto& social = cc.node().AddComponent<SocialCI>();
    social.links.Add(ev.shareRequested.Connect(&social, &SocialCI::_share));
    if (BackendMaster* b = backend_) {
        // The record goes to the server when the battle starts and on every return from a pause.
        b->links.Add(ev.sceneStarted.Connect(b, &BackendMaster::PostMyData));
        b->links.Add(ev.resumed.Connect(b, &BackendMaster::PostMyData));
    }
    battleWired.Emit(cc);
}

}  // namespace qv
