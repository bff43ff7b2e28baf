#pragma once
// What stands on a map and reacts to the hero walking into it (only to bodies
// tagged "Hero"): people who turn to face the hero, the shopkeeper, area
// bosses that open the boss dialog, equipment chests and avatar pickups, and
// the PvP field's exit. What a pickup gave is kept in the saved record, so a
// reloaded map shows it taken. People, the shopkeeper, bosses and chests are
// solid one-tile boxes; pickups and exits are sensors.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "field/FieldState.h"
#include "platform/Node.h"
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "platform/Routine.h"

namespace qv::field {
class ActorRegistry;
class PhysicsBody;
struct ActorSite;

// A static body on the site's rectangle (one tile when it has none) tagged
// with the object's type; `onHero` runs when the hero touches it.
PhysicsBody& AddActorBody(const ActorSite& site, bool sensor, std::function<void()> onHero);
// The same for any node: a static box centred at `centre` (world) with
// half size `halfSize`, tagged `tag`, owned by `owner` (it goes with it).
PhysicsBody& AddStaticBody(Node& owner, const std::string& tag, Vec2 centre, Vec2 halfSize, bool sensor,
                           std::function<void()> onHero);
// A picture child of `size` (world units), centred across the parent and
// standing on its bottom edge.
Node& Picture(Node& parent, const char* name, Vec2 size);
// The builders of the actor types (RegisterMapActors adds them).
void RegisterActorBuilders(ActorRegistry& registry);
}  // namespace qv::field

namespace qv {

// A person: turns to face the hero on contact (the hero walks on).
class NPC : public Component {
public:
    int tojyoEventRank = 0;
    std::string npcImageName;        // "" reads as "0"
    int defaultStateNumber = 0;
    std::vector<std::string> normalTalkList, engNormalList, chuNormalList, kanNormalList;
    std::vector<Sprite> charaImageList;
    bool isHitedHero = false;
    int boolInt = 0;
    Node* sp = nullptr;              // "NPCImage"
    int spriteNum = 0;
    int stateNumber = 0;
    std::array<int, 4> intList{1, 0, 1, 2};
    std::string imagePassName = "NPC/";
    float changerSeconds = 0.3f;

    // Creation: sp, the sheet imagePassName + npcImageName, the start facing.
    void Awake();
    void HitedHero() {}
    static float GetAim(Vec2 p1, Vec2 p2);
    void Changer();
    // Faces the hero standing at `hero` (world), then HitedHero.
    void FaceHero(Vec2 hero);
    void Update(float dt) override;

private:
    float changerTime_ = 0;
};

// The shopkeeper: opens the shop dialog (a short notice while the shop is
// not in this build), then stops the hero.
class ShopNPC : public Component {
public:
    Node* sp = nullptr;
    int spriteNum = 0;
    std::array<int, 4> intList{1, 0, 1, 2};
    std::vector<Sprite> charaImageList;
    float changerSeconds = 0.3f;

    void Changer();
    void OnHero();
    void Update(float dt) override;

private:
    float changerTime_ = 0;
};

// An area boss in the way: gone while its boss is recorded as beaten; on
// contact it becomes nowBattleBossObject, opens the boss dialog and stops
// the hero.
class BossObject : public Component {
public:
    static constexpr StateRef<&FieldState::nowBattleBossObject> nowBattleBossObject{};
    int bossTableNumber = 0;

    // Creation: false (and the node destroyed) when the boss is beaten.
    bool Awake();
    void OnHero();
    void OnDestroy() override;
};

// An equipment chest: one equipment (drawn with drop row 5) the first time
// the hero touches it, remembered in SaveData::dropSoubiList.
class SoubiDropItem : public Component {
public:
    int dropSoubiNumber = 0;
    Node* itemImage = nullptr;
    std::string image0 = "Field/chest_closed", image1 = "Field/chest_open";
    bool isGotDropItem = false;

    // Creation: opened or closed from the record.
    void Awake();
    void OnHero();
};

// An avatar pickup of a group: gone when its flag is set or the group has no
// avatar left to give.
class AvatarDropItem : public Component {
public:
    int dropItemNumber = 0;
    int avatarGroup = 0;
    int getAvatarNum = -1;

    // Creation: false (and the node destroyed) when there is nothing to pick up.
    bool Awake();
    void OnHero();

private:
    bool taken_ = false;
};

// The PvP field's exit: back to the current map (SaveData::nowMapNumber) at
// entry nextFloorPointNum behind the transition cover, the player's record
// posted to the server (when there is a server client); the header's PvP
// button works again once the map is loading. Fires once.
class TaisenMoveFloor : public Component {
public:
    int nextFloorPointNum = 0;
    void OnHero();

private:
    Routine Leave(std::string scene);
    bool leaving_ = false;
};

}  // namespace qv
