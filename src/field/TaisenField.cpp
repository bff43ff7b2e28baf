/*
 * Runs the PvP field, where opponents from the server's list stand beside their bosses and the
 * player's own defending boss waits too. The builders make empty slots; the scene set-up gathers
 * them, sorted by slot number, into one TaisenMaster together with the own boss and the start
 * points. Its Start places the hero and fills the slots with consecutive records from a random
 * first one, and only then do the opponents' figures and bodies appear. Touching a figure opens a
 * profile card; touching a boss stores that opponent in s_TaisenData and opens the boss card. A
 * separate object unlocks the mode once per save.
 */
#include "field/TaisenField.h"

#include <algorithm>

#include "battle/BattleUtil.h"
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/Popups.h"
#include "field/FieldBody.h"
#include "field/FieldRules.h"
#include "field/GameMaster.h"
#include "field/Hero.h"
#include "field/MapActors.h"
#include "field/MapScene.h"
#include "model/Masters.h"
#include "model/SaveData.h"
#include "online/BackendMaster.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/BossStatusPrefab.h"
#include "ui/DialogPanel.h"
#include "ui/TutorialPanel.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr Vec2 kPersonPicture{0.48f, 0.64f};
constexpr Vec2 kBossPicture{0.72f, 0.72f};
constexpr int kPvpTutorial = 7;
// The range from which the record for the first slot is drawn; the list's entry 0 is never the
// starting one.
constexpr int kFirstRecordMin = 1, kFirstRecordMax = 5;
constexpr const char* kBossTag = "TaisenBossImage";
constexpr const char* kPlayerTag = "TaisenPlayerImage";
// The hero sheet's standing frame facing down, the avatar cards' portrait.
constexpr int kPortraitFrame = 1;

constexpr NodeField<TaisenPlayerPrefab> kCardFields[] = {
    {"Card/NameText", &TaisenPlayerPrefab::nameText},
    {"Card/TenseiText", &TaisenPlayerPrefab::tenseiText},
    {"Card/MugenText", &TaisenPlayerPrefab::mugenText},
    {"Card/SeisekiText", &TaisenPlayerPrefab::seisekiText},
    {"Card/Frame/HeroImage", &TaisenPlayerPrefab::heroImage},
};
constexpr ButtonField<TaisenPlayerPrefab> kCardButtons[] = {
    {"Card/CloseButton", &TaisenPlayerPrefab::SelfDestroy},
    {"Background", &TaisenPlayerPrefab::SelfDestroy},
};

// A walk sheet of the hero sheets; an avatar number this game lacks (a
// record from a newer client) shows avatar 0.
std::string HeroSheet(Engine& e, int avatar) {
    const std::string sheet = "Hero/" + std::to_string(avatar);
    if (!e.resources().LoadFolder(sheet).empty()) return sheet;
    Log::Warn("PvP field: no hero sheet {}; showing Hero/0", sheet);
    return "Hero/0";
}

// The player's own public alias, or nullptr while it is unknown.
const std::string* OwnAlias(BackendMaster& b) {
    // An unset and an empty alias both count as unknown. The pointer reaches into the client's
    // user data, so use it at once and do not keep it.
    const SeverUserData::Text& a = b.client().userData.alias;
    return a && !a->empty() ? &*a : nullptr;
}

// A card of the interface replaces the open one of its kind, so a hero
// pressing on a boss cannot stack them.
void CloseOpen(const char* name) {
    if (Node* parent = PopupParent())
        if (Node* old = parent->ChildByName(name); old && !old->IsDestroyed()) old->Destroy();
}

BossStatusPrefab* OpenBossCard(Engine& e) {
    CloseOpen("BossStatusPrefab");
    return CreateBossStatusPrefab(e);
}

// The object's node onto the one tile centred on its centre (a point object
// has no size of its own).
Vec2 OnTile(const field::ActorSite& s) {
    const Vec2 tile = Vec2{static_cast<float>(s.map.tileWidth), static_cast<float>(s.map.tileHeight)} *
                      (1.0f / field::kMapPixelsPerUnit);
    const Vec2 centre = s.map.ObjectCentre(s.object);
    s.node.size = tile;
    // pos is the lower left corner, so half a tile comes off the centre. The centre itself is
    // returned in world units, as the static bodies need it.
    s.node.pos = centre - tile * 0.5f;
    return centre;
}
}  // namespace

// ---- the field's start ----

int TaisenMaster::DrawFirstRecord(Random& random) { return random.Range(kFirstRecordMin, kFirstRecordMax + 1); }

void TaisenMaster::Start() {
    Engine& e = engine();
    shopRefresh->Emit();
    if (myBoss) myBoss->Init();
    // The handler captures this, so the connection is held in ownBossChosen_ and cut in OnDestroy.
    // Reading the record again makes the shown boss follow the player's new choice.
    if (DialogPanel* d = DialogPanel::s_dialogPanel)
        ownBossChosen_ = d->events.ownBossChosenInPvp.ConnectScoped([this] {
            if (myBoss) myBoss->Init();
        });
    if (Header* h = Header::s_header) h->SetMapNameText(L(s1));
    PlayBGM(bgmNumber);
    field::EnterField(e, startPointList, s_StartPointNumber, mapSize, "the PvP field");
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas; cc && cc->mainPanel) cc->mainPanel->TaisenInit();
    FillSlots(DrawFirstRecord(e.random()));
}

void TaisenMaster::FillSlots(int first) {
    int shown = 0;
    // The position in the list decides the record, not the slot number: with first = 3, the first
    // three slots ask for records 3, 4 and 5. Init's result counts as 0 or 1.
    for (size_t i = 0; i < playerList.size(); ++i)
        if (playerList[i]) shown += playerList[i]->Init(first + static_cast<int>(i));
    if (shown < static_cast<int>(playerList.size()))
        Log::Info("PvP field: {} of {} opponent slots filled from record {}", shown, playerList.size(), first);
}

void TaisenMaster::OnDestroy() {
    ownBossChosen_.Reset();
    // Cleared only while it still points here, so a field set up in the meantime keeps its own
    // pointer.
    if (s_taisenMaster == this) s_taisenMaster = nullptr;
}

// ---- opponents ----

void PlayerSet::Clear() {
    // The nodes own the components that player and boss point to, and bossImage is a child of the
    // boss's node, so all three pointers are dropped together with them.
    if (player) player->node().Destroy();
    if (boss) boss->node().Destroy();
    player = nullptr;
    boss = nullptr;
    bossImage = nullptr;
    charaImageList.clear();
    d = SeverUserData{};
}

// The boss stands one tile to the right of the player: point (3, 2) with a tile 0.5 wide gives
// (3.5, 2).
Vec2 PlayerSet::BossCentre() const { return point + Vec2{node().size.x, 0}; }

bool PlayerSet::Init(int num) {
    // Comes before the early returns, so a slot that gets no record ends up empty instead of
    // keeping its former opponent.
    Clear();
    BackendMaster* b = BackendMaster::Instance();
    if (!b) return false;
    const std::vector<SeverUserData>& list = b->client().taisenDataList;
    if (num < 0 || num >= static_cast<int>(list.size())) return false;
    const SeverUserData& record = list[static_cast<size_t>(num)];
    // The player must not meet their own record. The slot is left empty and no other record moves
    // up; while the alias is unknown, nothing is filtered.
    if (const std::string* alias = OwnAlias(*b); alias && record.uid == *alias) return false;
    // A copy, so the slot keeps its opponent when the client's list changes later.
    d = record;

    Engine& e = engine();
    const Vec2 tile = node().size;
    charaImageList = e.resources().LoadFolder(HeroSheet(e, d.int_heroimage));

    Node& pn = node().AddChild(kPlayerTag);
    pn.tag = kPlayerTag;
    pn.size = tile;
    auto& pl = pn.AddComponent<TaisenPlayerImage>();
    pl.p = this;
    pl.sp = &field::Picture(pn, "CharaImage", kPersonPicture);
    // Draws the first frame without waiting for the timer; p, sp and the slot's sheet must all be
    // set before.
    pl.Changer();
    field::AddStaticBody(pn, kPlayerTag, PlayerCentre(), tile * 0.5f, false, [&pl] { pl.OnHero(); });
    player = &pl;

    Node& bn = node().AddChild(kBossTag);
    bn.tag = kBossTag;
    bn.size = tile;
    // Relative to the slot's node, whereas the body below takes its place from BossCentre in world
    // units. Both put the boss one tile to the right and have to be changed together.
    bn.pos = {tile.x, 0};
    auto& bo = bn.AddComponent<TaisenBossImage>();
    bo.p = this;
    bossImage = &field::Picture(bn, "BossImage", kBossPicture);
    bossImage->image->preserveAspect = true;
    bossImage->image->sprite = field::TaisenBossSprite(d.int_boss);
    field::AddStaticBody(bn, kBossTag, BossCentre(), tile * 0.5f, false, [&bo] { bo.OnHero(); });
    boss = &bo;
    return true;
}

void PlayerSet::HitBoss() {
    PlaySE(0);
    // Copied before the card opens, so code behind the card already finds this opponent.
    s_TaisenData = d;
    // The first argument tells the two uses of the card apart: true for an opponent's boss, false
    // for the player's own in MyBossObject::OnHero.
    if (BossStatusPrefab* card = OpenBossCard(engine())) card->Init(true, d.int_boss, d.int_kakera);
}

void PlayerSet::HitPlayer() {
    PlaySE(0);
    if (TaisenPlayerPrefab* card = CreateTaisenPlayerPrefab(engine())) card->Init(d);
}

void TaisenBossImage::OnHero() {
    if (p) p->HitBoss();
    field::StopHero();
}

void TaisenPlayerImage::Changer() {
    if (p && sp) {
        const int i = intList[static_cast<size_t>(spriteNum & 3)];
        // A sheet with too few frames keeps the last picture, while the step below still advances.
        if (i < static_cast<int>(p->charaImageList.size())) {
            if (!sp->image) sp->image = ImageWidget{};
            sp->image->sprite = p->charaImageList[static_cast<size_t>(i)].path;
        }
    }
    spriteNum = field::NextWalkStep(spriteNum);
}

void TaisenPlayerImage::OnHero() {
    if (p) p->HitPlayer();
    field::StopHero();
}

void TaisenPlayerImage::Update(float dt) {
    // A period of zero or less would keep the loop below from ending.
    if (changerSeconds <= 0) return;
    changerTime_ += dt;
    while (changerTime_ >= changerSeconds) {
        changerTime_ -= changerSeconds;
        Changer();
    }
}

// ---- the own defender ----

void MyBossObject::Init() {
    const SaveData& sd = Record();
    num = sd.setBossNumber;
    // Numbers from 100 up are area bosses with a list of their own: 103 reads entry 3 of
    // areaBossKakeraList, while 7 reads entry 7 of bossKakeraList.
    const bool area = num >= 100;
    const ItemList<KakeraData>& list = area ? sd.areaBossKakeraList : sd.bossKakeraList;
    const int i = area ? num - 100 : num;
    // A list entry may be null, so it is tested as well as the range; either miss gives 0.
    kakera = i >= 0 && i < static_cast<int>(list.size()) && list[static_cast<size_t>(i)]
                 ? list[static_cast<size_t>(i)]->kakera
                 : 0;
    SetSprite(bossImage, field::TaisenBossSprite(num));
}

void MyBossObject::OnHero() {
    // Uses the values kept by the last Init, so Init has to run again whenever the chosen boss
    // changes.
    if (BossStatusPrefab* card = OpenBossCard(engine())) card->Init(false, num, kakera);
    field::StopHero();
}

// ---- the profile card ----

void TaisenPlayerPrefab::Init(const SeverUserData& d) {
    using T = SeverUserData;
    PlacePopup(node());
    SetText(nameText, T::Show(d.name));
    SetText(mugenText, T::Show(d.mugenstage));
    SetText(tenseiText, T::Show(d.tenseicount));
    // The part after # picks one frame of the sheet: avatar 4, when its sheet exists, gives
    // Hero/4#1.
    SetSprite(heroImage, HeroSheet(engine(), d.int_heroimage) + "#" + std::to_string(kPortraitFrame));
    SetText(seisekiText, T::Show(d.battle) + L(s1) + T::Show(d.win) + L(s2) + T::Show(d.lose) + L(s3));
    node().SetActive(true);
}

void TaisenPlayerPrefab::SelfDestroy() {
    PlaySE(1);
    node().Destroy();
}

TaisenPlayerPrefab* CreateTaisenPlayerPrefab(Engine& engine) {
    CloseOpen("TaisenPlayerPrefab");
    Node* parent = PopupParent();
    if (!parent) return nullptr;
    Node* n = InstantiateLocalized(engine, "Effect/TaisenPlayerPrefab", *parent);
    if (!n) {
        Log::Warn("Effect/TaisenPlayerPrefab is missing");
        return nullptr;
    }
    auto& card = n->AddComponent<TaisenPlayerPrefab>();
    // Fills the card's pointers from the two tables above by node path. Init writes through them,
    // so it may run only after this, on the returned card.
    BindFields(*n, card, kCardFields, kCardButtons, "TaisenPlayerPrefab");
    return &card;
}

// ---- the unlock ----

void TaisenOpen::Start() {
    SaveData& sd = Record();
    // The saved flag makes the unlock happen once; later visits leave here without touching the
    // save, the header or the tutorial.
    if (sd.isTaisenEnableBoolInt != 0) return;
    sd.isTaisenEnableBoolInt = 1;
    // Saved at once: an unlock seen with its tutorial must not come back
    // after a quit before the next save.
    sd.Save();
    if (Header* h = Header::s_header) {
        h->SetNormalScene();
        ui::Show(h->rankingButton, true);
    }
    // The tutorial has its own flag, so a record that has already seen it gets the unlock without
    // it.
    if (At(sd.tutorialBoolIntList, kPvpTutorial) == 0) CreateTutorial(engine(), kPvpTutorial);
}

// ---- builders ----

namespace field {

// From 100 up, the number less 100 finds a boss-table row, and the picture is named by that row's
// BossNumber, not by the row: 105 looks up row 5. Below that the number is used as it is, so 7
// gives Boss/7. A number without a boss gives an empty name and a warning.
std::string TaisenBossSprite(int bossNum) {
    if (bossNum >= 100) {
        if (const BossMaster* row = Tables().boss.Find(bossNum - 100)) return AreaBossSprite(row->BossNumber);
        Log::Warn("PvP field: boss {} has no boss-table row {}", bossNum, bossNum - 100);
        return "";
    }
    if (bossNum < 0) {
        Log::Warn("PvP field: boss number {} is not a boss", bossNum);
        return "";
    }
    return "Boss/" + std::to_string(bossNum);
}

namespace {

void BuildPlayerSet(const ActorSite& s) {
    auto& p = s.node.AddComponent<PlayerSet>();
    // Objects that leave the number out all get slot 0, and the set-up then keeps just the first
    // of them.
    p.slot = s.object.properties.Int("slot", 0);
    // Also sets the node to the size of one tile, which PlayerSet::Init later uses for both
    // figures and their bodies.
    p.point = OnTile(s);
}

void BuildMyBossObject(const ActorSite& s) {
    auto& b = s.node.AddComponent<MyBossObject>();
    b.centre = OnTile(s);
    b.bossImage = &Picture(s.node, "BossImage", kBossPicture);
    b.bossImage->image->preserveAspect = true;
    AddActorBody(s, false, [&b] { b.OnHero(); });
}

// Gets no body: it acts from Start when the scene begins, not on the hero's touch.
void BuildTaisenOpen(const ActorSite& s) { s.node.AddComponent<TaisenOpen>(); }

}  // namespace

void RegisterTaisenBuilders(ActorRegistry& registry) {
    registry.Add("PlayerSet", BuildPlayerSet);
    registry.Add("MyBossObject", BuildMyBossObject);
    registry.Add("TaisenOpen", BuildTaisenOpen);
}

void SetUpTaisenScene(Engine&, Node& fieldNode, const TiledMap& map) {
    auto& tm = fieldNode.AddComponent<TaisenMaster>();
    tm.mapNumber = map.properties.Int("mapNumber", -1);
    tm.bgmNumber = map.properties.Int("bgmNumber", 0);
    tm.mapSize = MapWorldSize(map);
    tm.startPointList = CollectStartPoints(fieldNode, map);
    // Looks at direct children only, which is where BuildMapScene puts the objects' nodes.
    for (const auto& child : fieldNode.children()) {
        if (MyBossObject* m = child->GetComponent<MyBossObject>()) {
            if (tm.myBoss) Log::Warn("map {}: a second MyBossObject ignored", map.sceneName);
            else tm.myBoss = m;
        }
        if (PlayerSet* p = child->GetComponent<PlayerSet>()) tm.playerList.push_back(p);
    }
    // std::unique below compares neighbours only, so equal slots must be brought together first.
    // The stable sort keeps them in map order, and the object listed first wins.
    std::stable_sort(tm.playerList.begin(), tm.playerList.end(),
                     [](const PlayerSet* a, const PlayerSet* b) { return a->slot < b->slot; });
    // Two slots of one number would show one opponent twice over.
    auto same = [&map](const PlayerSet* a, const PlayerSet* b) {
        if (a->slot != b->slot) return false;
        Log::Warn("map {}: two PlayerSet objects with slot {}; the second stays empty", map.sceneName, a->slot);
        return true;
    };
    // A dropped slot is never given to FillSlots, so it gets no figures, and those after it move
    // up one place and take the next records without a gap.
    tm.playerList.erase(std::unique(tm.playerList.begin(), tm.playerList.end(), same), tm.playerList.end());
    // Set last, once the lists are complete; OnDestroy takes it back.
    TaisenMaster::s_taisenMaster = &tm;
}

}  // namespace field

}  // namespace qv
