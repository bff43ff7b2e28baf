/*
 * Turns the typed objects of a map into nodes that react to the hero's touch, and registers a
 * builder for each type. A builder adds the component, fills it from the object's properties,
 * prepares its picture and state, and last attaches a static body whose contact callback leads
 * back into the component. The preparation reads the saved record, so a beaten boss or a taken
 * avatar pickup destroys its node and the builder stops before a body exists. Chests and pickups
 * write what they gave into that record and save it. The walking figures share one timer helper,
 * driven from Update.
 */
#include "field/MapActors.h"

#include <sstream>

#include "battle/BattleUtil.h"
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/Popups.h"
#include "field/FieldBody.h"
#include "field/FieldRules.h"
#include "field/GameMaster.h"
#include "field/Hero.h"
#include "field/MapScene.h"
#include "field/TaisenField.h"
#include "model/Localize.h"
#include "model/SaveData.h"
#include "online/BackendMaster.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/AvatarGetPrefab.h"
#include "ui/DialogPanel.h"
#include "ui/FooterPanel.h"
#include "ui/MenuRules.h"
#include "ui/SoubiGetPrefab.h"
#include "ui/UiKit.h"

namespace qv {

namespace {
// A person's picture stands taller than its one-tile body.
constexpr Vec2 kPersonPicture{0.48f, 0.64f};
constexpr Vec2 kBossPicture{0.72f, 0.72f};
constexpr int kExitSound = 4;
constexpr double kExitDelay = 0.5;
constexpr double kNoticeSeconds = 1.8;
const LocalizedText kShopClosed{"お店は準備中です。", "The shop is closed for now.", "商店暂未开放。",
                                "상점은 아직 준비 중입니다."};

// An index outside the sheet leaves the picture as it was, so an empty sheet or a facing beyond
// its end never reads past the list.
void ShowFrame(Node* sp, const std::vector<Sprite>& sheet, int i) {
    if (!sp || i < 0 || i >= static_cast<int>(sheet.size())) return;
    if (!sp->image) sp->image = ImageWidget{};
    sp->image->sprite = sheet[static_cast<size_t>(i)].path;
}

// A line over the field that goes by itself.
class FieldNotice final : public Component {
public:
    void Start() override { engine().routines().Start(this, GoAway()); }

private:
    Routine GoAway() {
        co_await WaitSeconds{kNoticeSeconds};
        node().Destroy();
    }
};

void ShowNotice(const LocalizedText& text) {
    Node* parent = ui::PopupParent();
    if (!parent) return;
    // A new notice takes the place of the one still showing, so pressing on the shopkeeper does
    // not pile them up.
    if (Node* old = parent->ChildByName("FieldNotice")) old->Destroy();
    Node& n = parent->AddChild("FieldNotice");
    n.pos = {120, 1160};
    n.size = {660, 110};
    n.image = ImageWidget{};
    n.image->color = {20, 20, 30, 210};
    n.text = TextWidget{};
    n.text->content = Localize::Pick(text);
    n.text->fontSize = 34;
    n.text->color = {255, 255, 255, 255};
    n.AddComponent<FieldNotice>();
}

// Splits a property at its line breaks: two lines give two entries, an empty string gives none,
// and a break at the very end adds no empty last entry.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Runs every frame for each person on the map: the changer is called directly, not through a std::function.
template <class Changer> void StepCycle(float dt, float& time, float seconds, Changer&& changer) {
    // With a period of zero or less, the subtraction below could never bring time under it and the
    // loop would not end.
    if (seconds <= 0) return;
    time += dt;
    // The remainder is kept and a long frame catches up: with a period of 0.3 and 0.7 gathered,
    // the changer runs twice and about 0.1 stays for the next frame.
    while (time >= seconds) {
        time -= seconds;
        changer();
    }
}

// Entry i of a saved list, 0 outside it.
int Flag(const std::vector<int>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : 0;
}

// Falls back to the world origin while there is no hero or no touch point.
Vec2 HeroPosition() {
    Hero* h = Hero::s_hero;
    return h && h->touchPoint ? h->touchPoint->Position() : Vec2{};
}
}  // namespace

// ---- people ----

void NPC::Awake() {
    sp = node().ChildByName("NPCImage");
    if (npcImageName.empty()) npcImageName = "0";
    charaImageList = engine().resources().LoadFolder(imagePassName + npcImageName);
    if (charaImageList.empty()) Log::Warn("person {}: no sheet {}{}", node().Path(), imagePassName, npcImageName);
    stateNumber = defaultStateNumber;
    // The first frame is set at once, since the timer would draw nothing until a full period has
    // passed. With facing 0 this is frame 1, the first entry of intList.
    ShowFrame(sp, charaImageList, stateNumber + intList[0]);
}

float NPC::GetAim(Vec2 p1, Vec2 p2) { return field::GetAim(p1, p2); }

void NPC::Changer() {
    // stateNumber is the first frame of the current facing and intList gives the step within it.
    // The mask keeps the index inside the four entries whatever spriteNum holds.
    ShowFrame(sp, charaImageList, stateNumber + intList[static_cast<size_t>(spriteNum & 3)]);
    spriteNum = field::NextWalkStep(spriteNum);
}

void NPC::FaceHero(Vec2 hero) {
    // The angle starts at the middle of the node, because pos is its lower left corner. Only
    // stateNumber changes here; the picture turns at the next Changer call, up to one period
    // later.
    const Vec2 me = node().pos + node().size * 0.5f;
    stateNumber = field::FacingFromAngle(GetAim(me, hero));
    HitedHero();
}

void NPC::Update(float dt) { StepCycle(dt, changerTime_, changerSeconds, [this] { Changer(); }); }

void ShopNPC::Changer() {
    // No facing is added, unlike for NPC: the shopkeeper cycles through frames 0 to 2 and does not
    // turn on contact.
    ShowFrame(sp, charaImageList, intList[static_cast<size_t>(spriteNum & 3)]);
    spriteNum = field::NextWalkStep(spriteNum);
}

void ShopNPC::OnHero() {
    DialogPanel* d = DialogPanel::s_dialogPanel;
    if (d && d->shopPanel) d->OpenShopPanel();
    else ShowNotice(kShopClosed);  // the shop's layout is missing
    // Runs on both paths, so the hero stops whether the dialog or the notice came up.
    field::StopHero();
}

void ShopNPC::Update(float dt) { StepCycle(dt, changerTime_, changerSeconds, [this] { Changer(); }); }

// ---- area bosses ----

bool BossObject::Awake() {
    // Two numbers are in play: the object's number finds the table row, and the row's BossNumber
    // is the index into the saved win list. They need not be equal.
    const BossMaster* row = ui::Tables().boss.Find(bossTableNumber);
    if (!row) {
        Log::Warn("area boss object {}: no boss-table row {}", node().Path(), bossTableNumber);
        // Without a row the win list cannot be checked, so the boss stays and the builder goes on,
        // leaving the picture without a sprite.
        return true;
    }
    if (Flag(battle::Record().bossWinList, row->BossNumber) == 1) {
        node().Destroy();
        return false;
    }
    return true;
}

void BossObject::OnHero() {
    // Set before the dialog opens, so whatever the dialog reads from the field state is already
    // this object.
    nowBattleBossObject = this;
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->OpenBossPanel(bossTableNumber);
    field::StopHero();
}

void BossObject::OnDestroy() {
    // The pointer is shared by the whole field. It is cleared only while it still names this
    // object, so destroying one boss does not wipe out another touched later.
    if (nowBattleBossObject == this) nowBattleBossObject = nullptr;
}

// ---- chests ----

void SoubiDropItem::Awake() {
    isGotDropItem = Flag(battle::Record().dropSoubiList, dropSoubiNumber) != 0;
    if (itemImage) battle::SetSprite(itemImage, isGotDropItem ? image1 : image0);
}

void SoubiDropItem::OnHero() {
    if (isGotDropItem) return;
    CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
    // A missing canvas counts as a missing row. The chest then stays closed and a later contact
    // tries again.
    const EnemyMaster* row = cc ? cc->enemyMasterTable.Find(field::kChestDropRow) : nullptr;
    if (!row) {
        Log::Warn("chest {}: no drop row {}", dropSoubiNumber, field::kChestDropRow);
        return;
    }
    SaveData& sd = battle::Record();
    const field::ChestOpening got =
        field::OpenChest(sd, dropSoubiNumber, *row, cc->soubiRareRankList, engine().random());
    if (!got.opened) return;
    isGotDropItem = true;
    // A negative number means there is no card to show; the chest is still marked, saved and drawn
    // open.
    if (got.soubi >= 0) {
        // The card marks an equipment new while its level is 0: it shows the
        // level from before the chest.
        if (SoubiGetPrefab* card = ShowSoubiGet(engine(), got.soubi))
            battle::Show(card->newImage, battle::Item(sd.soubiDataList, got.soubi).level == 1);
    }
    sd.Save();
    if (itemImage) battle::SetSprite(itemImage, image1);
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
    field::StopHero();
}

// ---- avatar pickups ----

bool AvatarDropItem::Awake() {
    const SaveData& sd = battle::Record();
    // The avatar is chosen while the map is built, not on contact, because a group with nothing
    // left (-1) must keep the pickup from appearing at all.
    getAvatarNum = rules::SelectNewAvatarNumber(sd, avatarGroup, engine().random());
    if (Flag(sd.dropAvatorItemList, dropItemNumber) != 0 || getAvatarNum == -1) {
        node().Destroy();
        return false;
    }
    return true;
}

void AvatarDropItem::OnHero() {
    // A second contact must not give the avatar again: getAvatarAmount is a counter and would be
    // raised twice.
    if (taken_) return;
    taken_ = true;
    SaveData& sd = battle::Record();
    const auto in = [](const std::vector<int>& v, int i) { return i >= 0 && i < static_cast<int>(v.size()); };
    if (getAvatarNum != -1 && in(sd.heroAvatarGetBoolIntList, getAvatarNum)) {
        ShowAvatarGet(engine(), getAvatarNum);
        // Two flags are set from here: the avatar's as owned, and the pickup's own, which Awake
        // checks when the map is built again.
        sd.heroAvatarGetBoolIntList[static_cast<size_t>(getAvatarNum)] = 1;
        if (in(sd.dropAvatorItemList, dropItemNumber)) sd.dropAvatorItemList[static_cast<size_t>(dropItemNumber)] = 1;
        sd.getAvatarAmount += 1;
        field::StopHero();
        sd.Save();
    }
    node().Destroy();
}

// ---- the PvP field's exit ----

void TaisenMoveFloor::OnHero() {
    // The hero can touch the exit again during the delay before the load. Without the flag, a
    // second routine would load the scene once more.
    if (leaving_) return;
    leaving_ = true;
    battle::PlayLongSE(kExitSound);
    // Must be set before the scene loads, since a field's start reads it to place the hero.
    GameMaster::s_StartPointNumber = nextFloorPointNum;
    std::string scene = "Map" + std::to_string(battle::Record().nowMapNumber);
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas; cc && cc->tranditionPanel) cc->tranditionPanel->ChangeScene(scene);
    // The visit's fight changed the record's counts: the server gets them now.
    if (BackendMaster* b = BackendMaster::Instance()) b->PostMyData();
    // The name is moved away here, so this has to stay after the cover's use of it.
    engine().routines().Start(this, Leave(std::move(scene)));
}

// Takes the name by value because the routine outlives the OnHero call that starts it; a reference
// would dangle after the wait.
Routine TaisenMoveFloor::Leave(std::string scene) {
    co_await WaitSeconds{kExitDelay};
    engine().scenes().LoadScene(scene);
    if (Header* h = Header::s_header) h->SetNormalScene();
}

// ---- builders ----

namespace field {

Node& Picture(Node& parent, const char* name, Vec2 size) {
    Node& p = parent.AddChild(name);
    p.size = size;
    // A picture wider than its parent gets a negative x and overhangs both sides equally: 0.48 on
    // a parent 0.4 wide starts at -0.04.
    p.pos = {(parent.size.x - size.x) * 0.5f, 0};
    p.image = ImageWidget{};
    return p;
}

PhysicsBody& AddStaticBody(Node& owner, const std::string& tag, Vec2 centre, Vec2 halfSize, bool sensor,
                           std::function<void()> onHero) {
    BodyDef def;
    def.type = BodyDef::Type::Static;
    def.sensor = sensor;
    def.tag = tag;
    def.position = centre;
    def.halfSize = halfSize;
    auto& body = owner.AddComponent<PhysicsBody>(def);
    // Contacts with other tags are ignored, and an empty function is allowed: the body then exists
    // without any reaction.
    body.SetOnContact([fn = std::move(onHero)](BodyId, const std::string& other, bool) {
        if (other == kHeroTag && fn) fn();
    });
    return body;
}

PhysicsBody& AddActorBody(const ActorSite& s, bool sensor, std::function<void()> onHero) {
    Vec2 half = s.node.size * 0.5f;
    // A point object has no size, so half a tile in world units stands in for it. Tiles of 64
    // pixels at 100 pixels per unit would give 0.32.
    if (half.x <= 0 || half.y <= 0)
        half = Vec2{static_cast<float>(s.map.tileWidth), static_cast<float>(s.map.tileHeight)} *
               (0.5f / kMapPixelsPerUnit);
    return AddStaticBody(s.node, s.object.type, s.map.ObjectCentre(s.object), half, sensor, std::move(onHero));
}

namespace {

void BuildNpc(const ActorSite& s) {
    const Properties& p = s.object.properties;
    auto& npc = s.node.AddComponent<NPC>();
    npc.tojyoEventRank = p.Int("tojyoEventRank", 0);
    npc.npcImageName = p.String("npcImageName");
    npc.defaultStateNumber = p.Int("defaultStateNumber", 0);
    npc.normalTalkList = Lines(p.String("normalTalkList"));
    npc.engNormalList = Lines(p.String("engNormalList"));
    npc.chuNormalList = Lines(p.String("chuNormalList"));
    npc.kanNormalList = Lines(p.String("kanNormalList"));
    Picture(s.node, "NPCImage", kPersonPicture);
    // Awake looks the picture up by name and loads the sheet from npcImageName, so both must be in
    // place before this call.
    npc.Awake();
    // The lambda keeps a reference to the component. Body and component belong to the same node,
    // so they go together.
    AddActorBody(s, false, [&npc] { npc.FaceHero(HeroPosition()); });
}

void BuildShopNpc(const ActorSite& s) {
    auto& shop = s.node.AddComponent<ShopNPC>();
    shop.sp = &Picture(s.node, "NPCImage", kPersonPicture);
    shop.charaImageList = s.engine.resources().LoadFolder("NPC/shop");
    // ShopNPC has no creation step, so the first frame is drawn by hand; sp and the sheet must be
    // set before.
    shop.Changer();
    AddActorBody(s, false, [&shop] { shop.OnHero(); });
}

void BuildBossObject(const ActorSite& s) {
    auto& boss = s.node.AddComponent<BossObject>();
    boss.bossTableNumber = s.object.properties.Int("bossTableNumber", 0);
    // False means the node is already destroyed, so nothing more may be added to it.
    if (!boss.Awake()) return;
    Node& pic = Picture(s.node, "BossImage", kBossPicture);
    pic.image->preserveAspect = true;
    if (const BossMaster* row = ui::Tables().boss.Find(boss.bossTableNumber))
        pic.image->sprite = "AreaBoss/" + std::to_string(row->BossNumber);
    AddActorBody(s, false, [&boss] { boss.OnHero(); });
}

void BuildChest(const ActorSite& s) {
    auto& chest = s.node.AddComponent<SoubiDropItem>();
    chest.dropSoubiNumber = s.object.properties.Int("dropSoubiNumber", 0);
    s.node.image = ImageWidget{};
    // The chest's own node is its picture, and it must be set before Awake, which chooses the open
    // or closed sprite for it.
    chest.itemImage = &s.node;
    chest.Awake();
    AddActorBody(s, false, [&chest] { chest.OnHero(); });
}

void BuildAvatarPickup(const ActorSite& s) {
    auto& item = s.node.AddComponent<AvatarDropItem>();
    item.dropItemNumber = s.object.properties.Int("dropItemNumber", 0);
    item.avatarGroup = s.object.properties.Int("avatarGroup", 0);
    if (!item.Awake()) return;
    s.node.image = ImageWidget{};
    s.node.image->sprite = "Field/avatar_pickup";
    AddActorBody(s, true, [&item] { item.OnHero(); });
}

void BuildTaisenMoveFloor(const ActorSite& s) {
    auto& f = s.node.AddComponent<TaisenMoveFloor>();
    f.nextFloorPointNum = s.object.properties.Int("nextFloorPointNum", 0);
    AddActorBody(s, true, [&f] { f.OnHero(); });
}

}  // namespace

// The names are the object types written in the maps, and AddActorBody also uses them as body
// tags. A renamed type leaves its objects as bare nodes with a warning.
void RegisterActorBuilders(ActorRegistry& registry) {
    registry.Add("NPC", BuildNpc);
    registry.Add("ShopNPC", BuildShopNpc);
    registry.Add("BossObject", BuildBossObject);
    registry.Add("SoubiDropItem", BuildChest);
    registry.Add("AvatarDropItem", BuildAvatarPickup);
    registry.Add("TaisenMoveFloor", BuildTaisenMoveFloor);
    RegisterTaisenBuilders(registry);
}

}  // namespace field

}  // namespace qv
