/*
 * Checks the text table loader on small tables built in memory, then checks the shipped tables for
 * content and balance. The loader tests pass text through LoadText, which returns rows, fault and
 * log lines together, and compare the rows as one string made by Describe. A line with the wrong
 * number of cells is dropped and loading goes on, whereas a bad header or cell stops the load with
 * a position and no rows. The shipped tables are loaded anew for each test of their fixture, so a
 * test looks at the stored error before it relies on the rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "LogCapture.h"
#include "model/Masters.h"
#include "platform/Resources.h"

namespace qv {
namespace {

// A small row type exercising all three cell types.
struct TestRow : MasterBase {
    int Id = 0;
    float Power = 0;
    std::string Name;
    static std::span<const Column<TestRow>> Columns() {
        // The array is static because the returned span only points at it; a local array would be
        // gone once Columns returns.
        static const Column<TestRow> kColumns[] = {QV_COLUMN(TestRow, Id), QV_COLUMN(TestRow, Power),
                                                   QV_COLUMN(TestRow, Name)};
        return kColumns;
    }
};

// Holds copies of everything a load produced, since the table and the log capture both end with
// LoadText.
struct Loaded {
    std::vector<TestRow> rows;
    std::optional<TableError> error;
    std::vector<std::string> log;
};

// The capture is made before the table loads, so warnings written during the load are caught.
// "Table/test" is the name the fault tests expect back in TableError::file.
Loaded LoadText(std::string_view text) {
    test::LogCapture log;
    MasterTableBase<TestRow> table;
    Loaded out;
    out.error = table.LoadText(text, "Table/test");
    out.rows = table.All();
    out.log = log.lines;
    return out;
}

// std::to_string prints a float with six decimals, so 0.5 reads "0.500000". Names are added
// untouched, which keeps stray blanks visible in a comparison.
std::string Describe(const std::vector<TestRow>& rows) {
    std::string s;
    for (const auto& r : rows) s += std::to_string(r.Id) + ":" + std::to_string(r.Power) + ":" + r.Name + ";";
    return s;
}

TEST(TableLoader, LineEndingsBlankLinesAndFinalBreakAllYieldTheSameRows) {
    const std::string expected = Describe(LoadText("Id,Power,Name\n1,0.5,a\n2,1.5,b").rows);
    // Pins the reference itself; otherwise a loader that returned no rows for every text would
    // still match in the loop below.
    ASSERT_EQ(expected, "1:0.500000:a;2:1.500000:b;");
    for (const char* text : {
             "Id,Power,Name\n1,0.5,a\n2,1.5,b\n",
             "Id,Power,Name\r\n1,0.5,a\r\n2,1.5,b\r\n",
             "\n\n  Id,Power,Name\n\n1,0.5,a\n\n\n2,1.5,b\n\n  \n",
             "Id,Power,Name\n1,0.5,a\r\n\r\n2,1.5,b",
             "\xEF\xBB\xBFId,Power,Name\n1,0.5,a\n2,1.5,b",  // byte-order mark of spreadsheet exports
         }) {
        const Loaded l = LoadText(text);
        EXPECT_FALSE(l.error) << text;
        EXPECT_EQ(Describe(l.rows), expected) << text;
        EXPECT_TRUE(l.log.empty()) << text;
    }
}

TEST(TableLoader, ColumnsMayStandInAnyOrder) {
    // Cells follow the header names, not the field order of TestRow: "first" goes to Name although
    // Name is the last column declared.
    const Loaded l = LoadText("Name,Id,Power\nfirst,7,2.25\n");
    ASSERT_FALSE(l.error);
    EXPECT_EQ(Describe(l.rows), "7:2.250000:first;");
}

TEST(TableLoader, WrongCellCountSkipsTheLineWithAWarningAndLaterRowsMoveUp) {
    const Loaded l = LoadText("Id,Power,Name\n1,0.5,a\n2,1.5\n3,2.5,c,extra\nlonely\n4,3.5,d\n");
    ASSERT_FALSE(l.error);
    EXPECT_EQ(Describe(l.rows), "1:0.500000:a;4:3.500000:d;");  // row number 1 is now Id 4
    // A single-cell line is skipped silently; each wrong count warns with its text.
    EXPECT_EQ(l.log, (std::vector<std::string>{"can't load: 2,1.5", "can't load: 3,2.5,c,extra"}));
}

TEST(TableLoader, CellsAreNotTrimmedButNumbersAcceptSurroundingBlanks) {
    const Loaded l = LoadText("Id,Power,Name\n 5 ,-0.25 , spaced name \n6,+1e2,x\n");
    ASSERT_FALSE(l.error);
    EXPECT_EQ(Describe(l.rows), "5:-0.250000: spaced name ;6:100.000000:x;");
}

// The expected position of a fault. Lines and columns count from 1, the header and blank lines
// count as lines, and a column is a cell, not a character. An empty text has no position, so it
// expects 0, 0 and an empty name.
struct FaultCase {
    const char* text;
    int line;
    int column;
    const char* columnName;
};

class TableFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TableFaultTest, StopsWithFileLineAndColumn) {
    const FaultCase& c = GetParam();
    const Loaded l = LoadText(c.text);
    ASSERT_TRUE(l.error) << c.text;
    EXPECT_EQ(l.error->file, "Table/test");
    EXPECT_EQ(l.error->line, c.line) << l.error->ToString();
    EXPECT_EQ(l.error->column, c.column) << l.error->ToString();
    EXPECT_EQ(l.error->columnName, c.columnName);
    EXPECT_TRUE(l.rows.empty()) << "a failed table must not be half used";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TableFaultTest,
    ::testing::Values(FaultCase{"Id,Power,Nmae\n1,2,a\n", 1, 3, "Nmae"},               // names no field
                      FaultCase{"Id,Power,Id\n1,2,3\n", 1, 3, "Id"},                   // a column twice
                      FaultCase{"Id,Power,Name\n1,2,a\n2.5,3,b\n", 3, 1, "Id"},        // not whole
                      FaultCase{"Id,Power,Name\n1,2,a\n2,x,b\n", 3, 2, "Power"},       // not a number
                      FaultCase{"Id,Power,Name\n1,inf,a\n", 2, 2, "Power"},            // not finite
                      FaultCase{"Id,Power,Name\n9999999999,1,a\n", 2, 1, "Id"},        // out of range
                      FaultCase{"Id,Power,Name\n1,1e39,a\n", 2, 2, "Power"},           // past float
                      FaultCase{"\n\n\nId,Power,Name\n1,2,a\n2,,b\n", 6, 2, "Power"},  // original line numbers
                      FaultCase{"", 0, 0, ""}));

// Resources served from a map, with empty results for everything but Text. The test below leaves
// the map empty, so the lookup of the table's text fails.
class MemoryResources final : public IResources {
public:
    std::map<std::string, std::string> texts;
    std::optional<std::string> Text(const std::string& path) override {
        auto it = texts.find(path);
        // The second arm is wrapped because std::nullopt and std::string have no common type for
        // the conditional.
        return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    Sprite LoadSprite(const std::string&) override { return {}; }
    std::vector<Sprite> LoadFolder(const std::string&) override { return {}; }
    const Json* Template(const std::string&) override { return nullptr; }
    std::filesystem::path SoundFile(const std::string&) override { return {}; }
    std::filesystem::path SpriteFile(const std::string&) override { return {}; }
};

TEST(TableLoader, AMissingResourceIsAFaultNamingThePath) {
    MemoryResources res;
    EnemyMasterTable table;
    auto error = table.Load(res);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->file, "Table/kelm - enemy_table");
    EXPECT_NE(error->ToString().find("missing"), std::string::npos);
}

// ---- the shipped tables ----

class ShippedTables : public ::testing::Test {
protected:
    // Only the load is captured: the capture ends with SetUp, so its lines are copied to warnings
    // for the tests to read.
    void SetUp() override {
        test::LogCapture log;
        FileResources res(DefaultResourceRoots());
        error = tables.LoadAll(res);
        warnings = log.lines;
    }
    MasterTables tables;
    std::optional<TableError> error;
    std::vector<std::string> warnings;
};

TEST_F(ShippedTables, LoadWithoutAnyWarning) {
    ASSERT_FALSE(error) << error->ToString();
    // The streamed part runs only when the check fails, so front() is never called on an empty
    // vector; *error above relies on the same.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_TRUE(tables.CheckRules().empty());
    EXPECT_GE(tables.enemy.Size(), 15u);
    EXPECT_LE(tables.enemy.Size(), 20u);
    EXPECT_GE(tables.boss.Size(), 18u);
    EXPECT_GE(tables.friends.Size(), 28u);
    EXPECT_GE(tables.soubi.Size(), 38u);
    EXPECT_GE(tables.hihou.Size(), 18u);
    EXPECT_GE(tables.ability.Size(), 26u);
}

TEST_F(ShippedTables, EveryNameExistsInFourLanguagesAndIsUnique) {
    ASSERT_FALSE(error);
    // One set serves all the tables, so an English name shared by, say, a friend and a treasure
    // fails too. The other languages are checked only for being non-empty.
    std::set<std::string> seen;
    auto check = [&](const LocalizedText& names, const std::string& where) {
        for (int lang = 0; lang < 4; ++lang) {
            const std::string& n = names[static_cast<std::size_t>(lang)];
            EXPECT_FALSE(n.empty()) << where << " language " << lang;
            if (lang == 1) {
                EXPECT_TRUE(seen.insert(n).second) << "English name used twice: " << n;
            }
        }
    };
    for (std::size_t i = 0; i < tables.enemy.Size(); ++i) {
        check(tables.enemy.All()[i].NameList_Map, "map " + std::to_string(i));
        check(tables.enemy.All()[i].NameList_Boss, "stage boss " + std::to_string(i));
    }
    for (std::size_t i = 0; i < tables.boss.Size(); ++i) check(tables.boss.All()[i].NameList, "area boss");
    for (std::size_t i = 0; i < tables.friends.Size(); ++i) check(tables.friends.All()[i].NameList, "friend");
    for (std::size_t i = 0; i < tables.soubi.Size(); ++i) check(tables.soubi.All()[i].NameList, "equipment");
    for (std::size_t i = 0; i < tables.hihou.Size(); ++i) check(tables.hihou.All()[i].NameList, "treasure");
    for (std::size_t i = 0; i < tables.ability.Size(); ++i) check(tables.ability.All()[i].NameList, "ability");
}

// What the balance promises: each map starts harder than the one before, the
// endless map never ends, each map ends on a stage boss, and a boss's row
// number is its BossNumber (its picture and its win flag).
TEST_F(ShippedTables, ProgressionShape) {
    ASSERT_FALSE(error);
    const auto& maps = tables.enemy.All();
    // Base-1000 logarithm of amount times 1000 to the power of rate, which lets maps with
    // different rates be compared without building huge numbers. Rate 2 with amount 100 gives
    // about 2.67, below rate 3 with amount 1, which gives 3.
    auto log1000 = [](float rate, float amount) { return rate + std::log10(amount) / 3.0f; };
    EXPECT_GE(maps[MasterTables::kEndlessMap].MaxStage, 90000 + 10);
    // Starts below the 0 that rate 0 and amount 1 would give, so such a first map passes the
    // strict comparison.
    float previous = -1;
    for (std::size_t m = 0; m < maps.size(); ++m) {
        EXPECT_EQ(maps[m].MaxStage % 10, 0) << "map " << m;
        const float hp = log1000(maps[m].HpRate, maps[m].HpAmount);
        EXPECT_GT(hp, previous) << "map " << m << " is not harder than the one before";
        previous = hp;
        EXPECT_GT(maps[m].SoubiDrop0, maps[m].SoubiDrop1);
        EXPECT_GT(maps[m].SoubiDrop1, maps[m].SoubiDrop2);
    }
    // A boss line dropped for its cell count would also show here: without row 3, BossNumber 4
    // would stand at index 3.
    for (std::size_t b = 0; b < tables.boss.Size(); ++b)
        EXPECT_EQ(tables.boss.All()[b].BossNumber, static_cast<int>(b));
}

}  // namespace
}  // namespace qv
