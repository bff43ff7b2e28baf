#pragma once
// The six master tables of the game's balance data and their row types.
// A row's number is its position among the loaded rows. Column members are
// named exactly as the columns and are set only by the loader; the derived
// fields below them are completed once after loading (SetNames, SetBoss,
// DamageSetInit), and a friend's damageSet, goldSet and skillPower then change
// with its level (hero and friend growth).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/DamageSet.h"
#include "model/Localize.h"
#include "model/MasterTable.h"

namespace qv {

// A map, its ordinary enemies and its stage boss (one row per map number).
struct EnemyMaster : MasterBase {
    int AreaNumber = 0;      // stage-boss picture shown when this map's fragment drops
    int MapImageNumber = 0;  // battle background "Map/" + number
    std::string MapName_ja, MapName_en, MapName_zh, MapName_ko;
    int MaxStage = 0;
    float HpUpRate = 0;  // hit points x (1 + HpUpRate) per stage
    float HpRate = 0, HpAmount = 0;
    float GoldUpRate = 0;
    float GoldRate = 0, GoldAmount = 0;
    float BossRate = 0;          // stage boss: x (1 + BossRate) hit points and gold
    float TaisenBossHpRate = 0;  // the stage boss's strength as a PvP defender
    std::string BossName_ja, BossName_en, BossName_zh, BossName_ko;
    int AbilityNumber = 0;  // raised by this map's stage-boss fragments
    float AbilityAmount = 0;
    float SoubiDrop0 = 0, SoubiDrop1 = 0, SoubiDrop2 = 0;  // equipment rank thresholds, percent
    float SoubiDrop3 = 0;                                  // read by no rule

    LocalizedText NameList_Map;
    LocalizedText NameList_Boss;

    void SetNames();
    static std::span<const Column<EnemyMaster>> Columns();
};

// An area boss met on the field map.
struct BossMaster : MasterBase {
    int BossNumber = 0;  // picture "AreaBoss/" + number; index into the saved bossWinList
    float LimitTime = 0;
    float HpRate = 0, HpAmount = 0;
    float GoldRate = 0, GoldAmount = 0;
    int Zokusei0 = 0, Zokusei1 = 0, Zokusei2 = 0, Zokusei3 = 0, Zokusei4 = 0, Zokusei5 = 0;  // 1: heals
    int Drop0 = -1, Drop1 = -1, Drop2 = -1, Drop3 = -1, Drop4 = -1;  // equipment numbers, -1 none
    int StoneAmount = 0;
    std::string Name_ja, Name_en, Name_zh, Name_ko;
    int AbilityNumber = 0;
    float AbilityAmount = 0;

    LocalizedText NameList;
    std::array<int, 6> ZokuseiList{};
    std::array<int, 5> DropList{};
    DamageSet damageSet;  // hit points
    DamageSet goldSet;    // gold for the win

    void SetNames();
    void SetBoss();
    static std::span<const Column<BossMaster>> Columns();
};

// An ally.
struct FriendMaster : MasterBase {
    int FriendNumber = 0;   // read by no rule
    int ZokuseiNumber = 0;  // attribute 0..4
    float DamageRate = 0, DamageAmount = 0;
    float DamageUpRate = 0;
    float Speed = 0;  // seconds between two attacks
    float GoldRate = 0, GoldAmount = 0;
    float GoldUpRate = 0;
    int SkillNumber = 0;  // ability raised by the passive once hired
    float SkillUpRate = 0;
    int SkillUpCount = 0;  // levels per step of the passive
    std::string Name_ja, Name_en, Name_zh, Name_ko;

    LocalizedText NameList;
    DamageSet damageSet;     // damage at the current level, before bonuses
    DamageSet goldSet;       // gold paid for the latest level
    float skillPower = 0.0f;  // the passive's current amount

    void SetNames();
    // damageSet and goldSet back to the values of the columns (level 0).
    void DamageSetInit();
    static std::span<const Column<FriendMaster>> Columns();
};

// A piece of equipment.
struct SoubiMaster : MasterBase {
    int SoubiNumber = 0;  // read by no rule
    int AbilityNumber = 0;
    int RareRate = 0;  // rank 0..3
    float Amount = 0;  // bonus at level n: Amount + AmountRate x n
    float AmountRate = 0;
    std::string Name_ja, Name_en, Name_zh, Name_ko;

    LocalizedText NameList;

    void SetNames();
    static std::span<const Column<SoubiMaster>> Columns();
};

// A treasure.
struct HihouMaster : MasterBase {
    int HihouNumber = 0;  // read by no rule
    int AbilityNumber = 0;
    float HihouBonus = 0;  // added to the common treasure multiplier while owned
    float Amount = 0;
    float AmountRate = 0;
    std::string Name_ja, Name_en, Name_zh, Name_ko;

    LocalizedText NameList;

    void SetNames();
    static std::span<const Column<HihouMaster>> Columns();
};

// The name and display form of one ability number.
struct AbilityMaster : MasterBase {
    int AbilityNumber = 0;  // read by no rule
    std::string Name_ja, Name_en, Name_zh, Name_ko;
    std::string Tani;    // unit written after a shown value
    int TextAmount = 0;  // added to a value when it is shown

    LocalizedText NameList;

    void SetNames();
    static std::span<const Column<AbilityMaster>> Columns();
};

#define QV_MASTER_TABLE(Table, Row, ResourcePath)                                                   \
    class Table : public MasterTableBase<Row> {                                                     \
    public:                                                                                         \
        static constexpr const char* kPath = ResourcePath;                                          \
        using MasterTableBase<Row>::Load;                                                           \
        std::optional<TableError> Load(IResources& resources) { return Load(resources, kPath); } \
    }

QV_MASTER_TABLE(EnemyMasterTable, EnemyMaster, "Table/kelm - enemy_table");
QV_MASTER_TABLE(BossMasterTable, BossMaster, "Table/kelm - boss_table");
QV_MASTER_TABLE(FriendMasterTable, FriendMaster, "Table/kelm - friend_table");
QV_MASTER_TABLE(SoubiMasterTable, SoubiMaster, "Table/kelm - soubi_table");
QV_MASTER_TABLE(HihouMasterTable, HihouMaster, "Table/kelm - hihou_table");
QV_MASTER_TABLE(AbilityMasterTable, AbilityMaster, "Table/kelm - ability_table");
#undef QV_MASTER_TABLE

// The six tables together, as the battle root holds them.
struct MasterTables {
    static constexpr int kAbilityCount = 50;  // ability numbers are below this
    static constexpr int kEndlessMap = 14;    // map 14 is the endless map
    static constexpr int kMaxRows = 100;      // the saved per-item arrays have 100 entries

    EnemyMasterTable enemy;
    FriendMasterTable friends;
    SoubiMasterTable soubi;
    BossMasterTable boss;
    HihouMasterTable hihou;
    AbilityMasterTable ability;

    // Loads all six in the start-up order and completes their rows: enemy
    // (SetNames), friend (SetNames), equipment (SetNames), boss (SetBoss,
    // SetNames), treasure (SetNames), ability (SetNames). Then checks what the
    // game's rules expect of the data (CheckRules). The first fault found comes
    // back; the tables are then not usable and start-up must stop.
    std::optional<TableError> LoadAll(IResources& resources);

    // What the rules index without checking: at least 15 map rows and at most
    // 100 rows per table, boss numbers below 100 with one of them 3, friend
    // attributes 0..4, equipment ranks 0..3 each present, every ability number
    // used below 50 with its ability row, boss drops naming equipment rows.
    // One line per problem found; empty when the data is sound.
    std::vector<std::string> CheckRules() const;
};

}  // namespace qv
