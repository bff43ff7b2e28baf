#pragma once
// The PvP field ("Taisen") and the PvP unlock. On the field the hero meets
// opponents from the list the PvP entry dialog fetched
// (BackendClient::taisenDataList): each opponent slot shows the opponent's
// character and, one tile to its right, its defending boss. Touching the
// character opens the opponent's profile card, touching the boss the boss
// card from which the PvP fight starts. The player's own defender stands on
// the field too. The exit (TaisenMoveFloor, field/MapActors.h) leads back.
// TaisenOpen, placed on a map, unlocks PvP the first time that map starts.
//
// For a scripted player: TaisenMaster::s_taisenMaster (null unless the field
// is loaded) holds playerList, whose filled slots (Filled()) give the
// opponent boss's and character's world centres (BossCentre, PlayerCentre),
// and myBoss with its centre (Centre). Walking the hero into a centre
// touches that object.
#include <array>
#include <string>
#include <vector>

#include "field/FieldState.h"
#include "model/Localize.h"
#include "online/SeverUserData.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Signal.h"

namespace qv::field {
class ActorRegistry;
struct TiledMap;

inline constexpr const char* kTaisenScene = "Taisen";

// The picture of boss bossNum on the field, the same the boss card shows:
// below 100 "Boss/<n>", from 100 the area boss of boss-table row n - 100 by
// that row's BossNumber. "" (logged) for a negative number or an unknown row.
std::string TaisenBossSprite(int bossNum);
// The builders of PlayerSet, MyBossObject and TaisenOpen.
void RegisterTaisenBuilders(ActorRegistry& registry);
// The PvP field's scene set-up (in place of a GameMaster): its TaisenMaster
// with the entry points, the defender and the opponent slots of the field.
void SetUpTaisenScene(Engine& engine, Node& fieldNode, const TiledMap& map);
}  // namespace field

namespace qv {

class StartPoint;
class PlayerSet;
class MyBossObject;

// The PvP field's start, once when the scene starts: the shop's refresh
// (shopRefresh), the own defender, the header's map name s1, music
// bgmNumber, the hero onto entry s_StartPointNumber with the camera, the
// battle panel's PvP state, then the opponents (FillSlots with a draw of
// 1..5). While it lives, choosing another defender on a boss card refreshes
// myBoss.
class TaisenMaster : public Component {
public:
    static constexpr StateRef<&FieldState::taisenMaster> s_taisenMaster{};
    // The same entry number the map scenes use (GameMaster::s_StartPointNumber).
    static constexpr StateRef<&FieldState::startPointNumber> s_StartPointNumber{};
    // The shop connects its refresh here; emitted at every field start.
    static constexpr StateRef<&FieldState::pvpShopRefresh> shopRefresh{};

    int mapNumber = -1;  // not used by the field
    int bgmNumber = 0;
    std::vector<StartPoint*> startPointList;  // by entry index; null where the map has none
    Vec2 mapSize{};                           // world units
    MyBossObject* myBoss = nullptr;
    std::vector<PlayerSet*> playerList;  // the opponent slots in slot order
    LocalizedText s1{"対戦の拠点", "Battle field", "战场", "대전 장"};

    void Start() override;
    void OnDestroy() override;

    // The first record of a field: a whole number 1..5, each equally likely.
    static int DrawFirstRecord(Random& random);
    // Slot i takes record first + i of the opponent list (PlayerSet::Init);
    // slots before refilled are emptied first.
    void FillSlots(int first);

private:
    Connection ownBossChosen_;
};

class TaisenBossImage;
class TaisenPlayerImage;

// One opponent slot: empty until Init, then the opponent's character at
// the slot's point and its boss one tile to the right, each a solid body.
class PlayerSet : public Component {
public:
    // The opponent whose boss card was opened last; the PvP fight reads it.
    static constexpr StateRef<&FieldState::taisenData> s_TaisenData{};

    int slot = 0;
    Vec2 point{};  // world: the character's centre
    Node* bossImage = nullptr;                // null while empty
    std::vector<Sprite> charaImageList;       // the opponent's walk sheet
    SeverUserData d;
    TaisenBossImage* boss = nullptr;          // null while empty
    TaisenPlayerImage* player = nullptr;      // null while empty

    // Takes record num of the opponent list into the slot and shows it.
    // The slot stays (or becomes) empty when there is no server client, num
    // is outside the list, or the record is the player's own (its uid is
    // the player's known alias). Returns whether the slot shows an opponent.
    // Changes only this slot.
    bool Init(int num);
    bool Filled() const { return boss != nullptr; }
    Vec2 PlayerCentre() const { return point; }
    Vec2 BossCentre() const;

    // Sound 0, s_TaisenData = d, the boss card in PvP mode.
    void HitBoss();
    // Sound 0, the opponent's profile card.
    void HitPlayer();

private:
    void Clear();
};

// The boss of a slot: its touch opens the boss card, then the hero stops.
class TaisenBossImage : public Component {
public:
    PlayerSet* p = nullptr;
    void OnHero();
};

// The opponent's character of a slot, walking on the spot facing down.
class TaisenPlayerImage : public Component {
public:
    PlayerSet* p = nullptr;
    Node* sp = nullptr;  // its picture
    int spriteNum = 0;   // walk step 0..3
    std::array<int, 4> intList{1, 0, 1, 2};
    float changerSeconds = 0.3f;

    // The next frame of the walk cycle (the facing-down row of the sheet).
    void Changer();
    // The profile card, then the hero stops.
    void OnHero();
    void Update(float dt) override;

private:
    float changerTime_ = 0;
};

// The player's own defender on the field.
class MyBossObject : public Component {
public:
    Node* bossImage = nullptr;
    int num = 0;              // SaveData::setBossNumber
    bool isAreaBoss = false;  // not used
    int kakera = 0;           // fragments held of it
    Vec2 centre{};            // world

    // Reads the current defender and its fragments from the record and
    // shows it. Changes only this object.
    void Init();
    // The boss card in its normal mode, then the hero stops.
    void OnHero();
    Vec2 Centre() const { return centre; }
};

// The opponent's profile card: name, reincarnations, best endless stage,
// the PvP record line and the hero picture.
class TaisenPlayerPrefab : public Component {
public:
    Node* tenseiText = nullptr;
    Node* mugenText = nullptr;
    Node* nameText = nullptr;
    Node* seisekiText = nullptr;
    Node* heroImage = nullptr;
    // The record line reads battle + s1 + win + s2 + lose + s3.
    LocalizedText s1{"戦 ", "BATTLE ", "BATTLE ", "BATTLE "};
    LocalizedText s2{"勝", "-", "-", "-"};
    LocalizedText s3{"負", "", "", ""};

    // Fills the card from d, places it over the interface and shows it.
    void Init(const SeverUserData& d);
    // Sound 1; the card goes.
    void SelfDestroy();
};

// Creates the card from "Effect/TaisenPlayerPrefab" under the interface
// (an open one is replaced); nullptr (logged) without template or interface.
TaisenPlayerPrefab* CreateTaisenPlayerPrefab(Engine& engine);

// Unlocks PvP once, when its scene starts, while the record has it locked:
// the flag set and saved, the header's PvP and ranking buttons, tutorial 7
// unless seen. Later starts change nothing.
class TaisenOpen : public Component {
public:
    void Start() override;
};

}  // namespace qv
