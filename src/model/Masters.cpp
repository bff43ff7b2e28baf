/*
 * Lists the columns of the six row types, fills their derived fields and checks the loaded tables
 * against one another. LoadAll drives this: each table is loaded by matching cells to Columns, its
 * rows are completed, and CheckRules runs last because it compares tables and reads fields that
 * SetBoss fills. A load error ends the sequence at once, whereas rule problems are all logged and
 * the first is returned.
 */
#include "model/Masters.h"

#include <set>

#include "platform/Log.h"

namespace qv {

// ---- columns, in their order of declaration ----

std::span<const Column<EnemyMaster>> EnemyMaster::Columns() {
    using T = EnemyMaster;
    // Static because the returned span only points at the array. QV_COLUMN uses the member's name
    // as the header name, so renaming a member also means renaming the column in the data.
    static const Column<T> kColumns[] = {
        QV_COLUMN(T, AreaNumber),   QV_COLUMN(T, MapImageNumber), QV_COLUMN(T, MapName_ja),
        QV_COLUMN(T, MapName_en),   QV_COLUMN(T, MapName_zh),     QV_COLUMN(T, MapName_ko),
        QV_COLUMN(T, MaxStage),     QV_COLUMN(T, HpUpRate),       QV_COLUMN(T, HpRate),
        QV_COLUMN(T, HpAmount),     QV_COLUMN(T, GoldUpRate),     QV_COLUMN(T, GoldRate),
        QV_COLUMN(T, GoldAmount),   QV_COLUMN(T, BossRate),       QV_COLUMN(T, TaisenBossHpRate),
        QV_COLUMN(T, BossName_ja),  QV_COLUMN(T, BossName_en),    QV_COLUMN(T, BossName_zh),
        QV_COLUMN(T, BossName_ko),  QV_COLUMN(T, AbilityNumber),  QV_COLUMN(T, AbilityAmount),
        QV_COLUMN(T, SoubiDrop0),   QV_COLUMN(T, SoubiDrop1),     QV_COLUMN(T, SoubiDrop2),
        QV_COLUMN(T, SoubiDrop3),
    };
    return kColumns;
}

std::span<const Column<BossMaster>> BossMaster::Columns() {
    using T = BossMaster;
    // The drop members default to -1, so a table lacking a drop column loads with a warning and
    // that drop counts as none.
    static const Column<T> kColumns[] = {
        QV_COLUMN(T, BossNumber), QV_COLUMN(T, LimitTime),   QV_COLUMN(T, HpRate),        QV_COLUMN(T, HpAmount),
        QV_COLUMN(T, GoldRate),   QV_COLUMN(T, GoldAmount),  QV_COLUMN(T, Zokusei0),      QV_COLUMN(T, Zokusei1),
        QV_COLUMN(T, Zokusei2),   QV_COLUMN(T, Zokusei3),    QV_COLUMN(T, Zokusei4),      QV_COLUMN(T, Zokusei5),
        QV_COLUMN(T, Drop0),      QV_COLUMN(T, Drop1),       QV_COLUMN(T, Drop2),         QV_COLUMN(T, Drop3),
        QV_COLUMN(T, Drop4),      QV_COLUMN(T, StoneAmount), QV_COLUMN(T, Name_ja),       QV_COLUMN(T, Name_en),
        QV_COLUMN(T, Name_zh),    QV_COLUMN(T, Name_ko),     QV_COLUMN(T, AbilityNumber), QV_COLUMN(T, AbilityAmount),
    };
    return kColumns;
}

std::span<const Column<FriendMaster>> FriendMaster::Columns() {
    using T = FriendMaster;
    // Speed defaults to 0, so a table without that column loads with a warning but then fails
    // CheckRules on each row.
    static const Column<T> kColumns[] = {
        QV_COLUMN(T, FriendNumber), QV_COLUMN(T, ZokuseiNumber), QV_COLUMN(T, DamageRate),
        QV_COLUMN(T, DamageAmount), QV_COLUMN(T, DamageUpRate),  QV_COLUMN(T, Speed),
        QV_COLUMN(T, GoldRate),     QV_COLUMN(T, GoldAmount),    QV_COLUMN(T, GoldUpRate),
        QV_COLUMN(T, SkillNumber),  QV_COLUMN(T, SkillUpRate),   QV_COLUMN(T, SkillUpCount),
        QV_COLUMN(T, Name_ja),      QV_COLUMN(T, Name_en),       QV_COLUMN(T, Name_zh),
        QV_COLUMN(T, Name_ko),
    };
    return kColumns;
}

std::span<const Column<SoubiMaster>> SoubiMaster::Columns() {
    using T = SoubiMaster;
    // Without a RareRate column every item stays at rank 0, which CheckRules reports as ranks 1 to
    // 3 having no item.
    static const Column<T> kColumns[] = {
        QV_COLUMN(T, SoubiNumber), QV_COLUMN(T, AbilityNumber), QV_COLUMN(T, RareRate),
        QV_COLUMN(T, Amount),      QV_COLUMN(T, AmountRate),    QV_COLUMN(T, Name_ja),
        QV_COLUMN(T, Name_en),     QV_COLUMN(T, Name_zh),       QV_COLUMN(T, Name_ko),
    };
    return kColumns;
}

std::span<const Column<HihouMaster>> HihouMaster::Columns() {
    using T = HihouMaster;
    // A missing AbilityNumber column leaves 0, which CheckRules accepts when the ability table has
    // a row 0; the loader's warning is then the only sign.
    static const Column<T> kColumns[] = {
        QV_COLUMN(T, HihouNumber), QV_COLUMN(T, AbilityNumber), QV_COLUMN(T, HihouBonus),
        QV_COLUMN(T, Amount),      QV_COLUMN(T, AmountRate),    QV_COLUMN(T, Name_ja),
        QV_COLUMN(T, Name_en),     QV_COLUMN(T, Name_zh),       QV_COLUMN(T, Name_ko),
    };
    return kColumns;
}

std::span<const Column<AbilityMaster>> AbilityMaster::Columns() {
    using T = AbilityMaster;
    // Ability numbers in the other tables are checked against row positions in this table, not
    // against its AbilityNumber column.
    static const Column<T> kColumns[] = {
        QV_COLUMN(T, AbilityNumber), QV_COLUMN(T, Name_ja), QV_COLUMN(T, Name_en), QV_COLUMN(T, Name_zh),
        QV_COLUMN(T, Name_ko),       QV_COLUMN(T, Tani),    QV_COLUMN(T, TextAmount),
    };
    return kColumns;
}

// ---- derived fields ----

void EnemyMaster::SetNames() {
    // The order must follow LanguageNumber (ja, en, zh, ko), because Localize::Pick uses that
    // number as the index. The lists are copies, so a later change to a name column shows only
    // after another call.
    NameList_Map = {MapName_ja, MapName_en, MapName_zh, MapName_ko};
    NameList_Boss = {BossName_ja, BossName_en, BossName_zh, BossName_ko};
}

void BossMaster::SetNames() { NameList = {Name_ja, Name_en, Name_zh, Name_ko}; }

void BossMaster::SetBoss() {
    // CheckRules reads DropList, so this must run first; until then the list holds zeros, which
    // would be checked as equipment row 0 instead of the real drops.
    ZokuseiList = {Zokusei0, Zokusei1, Zokusei2, Zokusei3, Zokusei4, Zokusei5};
    DropList = {Drop0, Drop1, Drop2, Drop3, Drop4};
    damageSet = DamageSet(HpRate, HpAmount);
    goldSet = DamageSet(GoldRate, GoldAmount);
}

void FriendMaster::SetNames() { NameList = {Name_ja, Name_en, Name_zh, Name_ko}; }

// LoadAll does not call this, so right after loading a friend's damageSet and goldSet are still
// default-constructed. skillPower is left as it is.
void FriendMaster::DamageSetInit() {
    damageSet = DamageSet(DamageRate, DamageAmount);
    goldSet = DamageSet(GoldRate, GoldAmount);
}

void SoubiMaster::SetNames() { NameList = {Name_ja, Name_en, Name_zh, Name_ko}; }
void HihouMaster::SetNames() { NameList = {Name_ja, Name_en, Name_zh, Name_ko}; }
void AbilityMaster::SetNames() { NameList = {Name_ja, Name_en, Name_zh, Name_ko}; }

// ---- the six together ----

namespace {
// A template because each table class has its own Load with its own kPath. A failed Load leaves
// the table empty, so there are no rows to name.
template <class Table>
std::optional<TableError> LoadAndName(Table& table, IResources& resources) {
    if (auto error = table.Load(resources)) return error;
    for (auto& row : table.All()) row.SetNames();
    return std::nullopt;
}
}  // namespace

// When one table fails, those before it stay loaded and those after it keep whatever they held
// before the call.
std::optional<TableError> MasterTables::LoadAll(IResources& resources) {
    if (auto e = LoadAndName(enemy, resources)) return e;
    if (auto e = LoadAndName(friends, resources)) return e;
    if (auto e = LoadAndName(soubi, resources)) return e;
    // Loaded outside LoadAndName because its rows need SetBoss as well. The two calls fill
    // different fields, so their order does not matter.
    if (auto e = boss.Load(resources)) return e;
    for (auto& row : boss.All()) {
        row.SetBoss();
        row.SetNames();
    }
    if (auto e = LoadAndName(hihou, resources)) return e;
    if (auto e = LoadAndName(ability, resources)) return e;

    // Must follow the last load, since ability numbers and boss drops are checked against the
    // sizes of other tables.
    const std::vector<std::string> problems = CheckRules();
    if (!problems.empty()) {
        for (const auto& p : problems) Log::Error("master tables: {}", p);
        // A problem may involve two tables, so no single file or line is named; ToString gives
        // "Table/: " and the message.
        return TableError{"Table/", 0, 0, {}, problems.front()};
    }
    return std::nullopt;
}

std::vector<std::string> MasterTables::CheckRules() const {
    std::vector<std::string> out;
    auto add = [&](std::string s) { out.push_back(std::move(s)); };
    // A set, so an ability used by many rows is reported at most once if its row is absent.
    std::set<int> abilitiesUsed;
    // A number out of range is reported here and kept out of the set, so 50 is not reported a
    // second time as an absent ability row.
    auto useAbility = [&](const char* table, std::size_t row, int n) {
        if (n < 0 || n >= kAbilityCount)
            add(std::string(table) + " row " + std::to_string(row) + ": ability number " + std::to_string(n) +
                " is not 0..49");
        else
            abilitiesUsed.insert(n);
    };
    // Exactly 100 rows pass; 101 are reported.
    auto limitRows = [&](const char* table, std::size_t rows) {
        if (rows > static_cast<std::size_t>(kMaxRows))
            add(std::string(table) + " has " + std::to_string(rows) + " rows; at most 100 fit the saved record");
    };

    // Map numbers are row positions counted from 0, so map 14 is the fifteenth row: 14 rows fail
    // and 15 pass.
    if (enemy.Size() <= static_cast<std::size_t>(kEndlessMap))
        add("enemy table has " + std::to_string(enemy.Size()) + " rows; the endless map 14 needs at least 15");
    limitRows("enemy table", enemy.Size());
    limitRows("boss table", boss.Size());
    limitRows("friend table", friends.Size());
    limitRows("equipment table", soubi.Size());
    limitRows("treasure table", hihou.Size());

    for (std::size_t i = 0; i < enemy.Size(); ++i) {
        const EnemyMaster& m = enemy.All()[i];
        useAbility("enemy table", i, m.AbilityNumber);
        if (m.MaxStage < 1) add("enemy table row " + std::to_string(i) + ": MaxStage below 1");
    }
    bool hasBoss3 = false;
    for (std::size_t i = 0; i < boss.Size(); ++i) {
        const BossMaster& b = boss.All()[i];
        useAbility("boss table", i, b.AbilityNumber);
        if (b.BossNumber < 0 || b.BossNumber >= kMaxRows)
            add("boss table row " + std::to_string(i) + ": BossNumber " + std::to_string(b.BossNumber) +
                " is not 0..99");
        // Remembers a match from any row. Several bosses may share a BossNumber, as duplicates are
        // not reported.
        hasBoss3 = hasBoss3 || b.BossNumber == 3;
        for (int d : b.DropList) {
            // Drops are row positions in the equipment table, with -1 for none: with 40 rows, -1
            // and 0 to 39 pass and 40 is reported.
            if (d != -1 && (d < 0 || static_cast<std::size_t>(d) >= soubi.Size()))
                add("boss table row " + std::to_string(i) + ": drop " + std::to_string(d) + " is no equipment row");
        }
    }
    if (!hasBoss3) add("boss table: no area boss has BossNumber 3 (it opens reincarnation)");
    for (std::size_t i = 0; i < friends.Size(); ++i) {
        const FriendMaster& f = friends.All()[i];
        useAbility("friend table", i, f.SkillNumber);
        if (f.ZokuseiNumber < 0 || f.ZokuseiNumber > 4)
            add("friend table row " + std::to_string(i) + ": attribute " + std::to_string(f.ZokuseiNumber) +
                " is not 0..4");
        // Written as a negated comparison so that NaN fails too; Speed <= 0 would let it through.
        if (!(f.Speed > 0.0f)) add("friend table row " + std::to_string(i) + ": Speed must be above 0");
    }
    std::array<int, 4> perRank{};
    for (std::size_t i = 0; i < soubi.Size(); ++i) {
        const SoubiMaster& s = soubi.All()[i];
        useAbility("equipment table", i, s.AbilityNumber);
        // A bad rank is reported and not counted, because it would index outside the four
        // counters.
        if (s.RareRate < 0 || s.RareRate > 3)
            add("equipment table row " + std::to_string(i) + ": rank " + std::to_string(s.RareRate) + " is not 0..3");
        else
            ++perRank[static_cast<std::size_t>(s.RareRate)];
    }
    for (int r = 0; r < 4; ++r) {
        if (perRank[static_cast<std::size_t>(r)] == 0)
            add("equipment table: no item of rank " + std::to_string(r) + " (drops draw from every rank)");
    }
    for (std::size_t i = 0; i < hihou.Size(); ++i) useAbility("treasure table", i, hihou.All()[i].AbilityNumber);
    // Runs after the loops above have gathered the numbers from all five other tables. With 30
    // ability rows, number 29 passes and 30 is reported.
    for (int n : abilitiesUsed) {
        if (static_cast<std::size_t>(n) >= ability.Size())
            add("ability table has no row " + std::to_string(n) + ", which another table uses");
    }
    return out;
}

}  // namespace qv
