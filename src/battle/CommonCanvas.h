#pragma once
// The root of the battle interface and the owner of the game's running state
// from the first battle screen until the app ends. Created once in the scene
// "Load", it survives every later scene change and is reached through
// s_CommonCanvas. Its creation set-up loads the master tables, fills a new
// record and initialises growth and skills; its scene start opens the saved
// map behind the transition cover; it saves on pause and quit.
#include <array>
#include <string>
#include <vector>

#include "battle/BattleEvents.h"
#include "battle/BattleState.h"
#include "model/Localize.h"
#include "model/Masters.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Routine.h"

namespace qv {

class MainPanel;
class Characters;
class SkillMaster;
class Header;
class TranditionPanel;
class TaisenPanel;

class CommonCanvas : public Component {
public:
    static constexpr StateRef<&BattleState::commonCanvas> s_CommonCanvas{};
    // The display language (0 ja, 1 en, 2 zh, 3 ko): the model's value.
    static constexpr StateRef<&ModelState::language> LOCALIZE_NUMBER{};

    // What happened in the battle, for the layers around it (BattleEvents.h);
    // who listens is decided by the app's composition root.
    BattleEvents events;
    // Set by the composition root; while unset every answer is false.
    const BattleQueries* queries = nullptr;
    bool ServerDataGot() const { return queries && queries->ServerDataGot(); }
    // The battle's own PvP panel answers first; the wiring may know of others.
    bool PvpFightRunning() const {
        return BattleState::Current().isTaisenNow || (queries && queries->PvpFightRunning());
    }

    // Components of the interface, bound by the scene builder.
    MainPanel* mainPanel = nullptr;
    Characters* characters = nullptr;
    SkillMaster* skillMaster = nullptr;
    Header* header = nullptr;
    TranditionPanel* tranditionPanel = nullptr;
    TaisenPanel* taisenPanel = nullptr;  // the PvP fight, hidden outside one
    Node* commonLoadCanvas = nullptr;  // loading cover, destroyed once the first map is loaded
    Node* eventObject = nullptr;       // the input-event object, kept alive with the root
    Node* footerRoot = nullptr;        // where the footer bar goes
    Node* dialogRoot = nullptr;        // where dialogs and popups of the interface go

    // The master tables, loaded at creation.
    MasterTables tables;
    EnemyMasterTable& enemyMasterTable = tables.enemy;
    FriendMasterTable& friendMasterTable = tables.friends;
    BossMasterTable& bossMasterTable = tables.boss;
    AbilityMasterTable& abilityMasterTable = tables.ability;
    SoubiMasterTable& soubiMasterTable = tables.soubi;
    HihouMasterTable& hihouMasterTable = tables.hihou;
    bool tablesLoaded = false;  // false after a fault in the shipped tables (logged)

    std::vector<Sprite> friendImageList, soubiImageList, hihouImageList;
    std::vector<Sprite> zokuseiImageList;    // attribute icons by attribute number
    std::vector<Sprite> rareFrameImageList;  // rarity frames by rank 0..3
    // Equipment numbers by rarity rank, in table order (the drop pools).
    std::array<std::vector<int>, 4> soubiRareRankList;

    // Creation set-up, run by the scene builder once the components are bound.
    // Returns false when an earlier root exists: this root has destroyed itself.
    bool Awake();
    // First-run set-up of the record; does nothing once it has run.
    void Init();
    // Scene start: opens "Map" + nowMapNumber behind the transition cover.
    void Start() override;
    // Pause stores the pause time and saves; the return is handled at the next
    // update (idle gold, skill waits, the server post), see Resume.
    void OnApplicationPause(bool paused) override;
    void Update(float dt) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // A copy of the template under the root, keeping its own layout.
    Node* AddEffect(const std::string& templatePath);
    void PressTweet();
    // Wipes the saved record (a control of the scene).
    void SaveReset();
    // Test controls: equipment n into the stock; treasure n one level up; one
    // fragment of map n's stage boss.
    void TestAddSoubiButton(int n);
    void TestAddHihouButton(int n);
    void TestAddBossKakeraButton(int n);

private:
    void LoadTables();
    Routine RemoveLoadCover(std::string mapScene);
    void Resume();
    bool resumePending_ = false;
};

}  // namespace qv
