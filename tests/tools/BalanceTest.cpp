// The balance projection against the running battle: a headless run meets
// and is paid its rows stage by stage, its hero level is the first that fells
// them in ten taps; and the tool's files and failures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Report.h"
#include "battle/BattleFixture.h"
#include "model/Ability.h"

namespace fs = std::filesystem;
using namespace qv;
using namespace qv::balance;
using DC = DamageCalcMaster;

namespace {

std::string Unique(const std::string& name) { return "balance-" + name + "-" + std::to_string(::getpid()); }

fs::path FreshDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("qv-" + Unique(name));
    fs::remove_all(d);
    return d;
}

const StageRow& RowOf(const Projection& p, int map, int stage) {
    for (const StageRow& r : p.rows)
        if (r.map == map && r.stage == stage) return r;
    ADD_FAILURE() << "no row for map " << map << " stage " << stage;
    static const StageRow none;
    return none;
}

std::vector<std::vector<std::string>> DataLines(const std::string& tsv) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(tsv);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream l(line);
        while (std::getline(l, cell, '\t')) cells.push_back(cell);
        if (!line.empty() && line.back() == '\t') cells.emplace_back();
        lines.push_back(cells);
    }
    return lines;
}

// Runs the built tool with `args` through the shell; its status, and what it
// printed on both streams in `said`.
int RunTool(const std::string& args, std::string& said) {
    FILE* pipe = ::popen((std::string(QV_TEST_BALANCE_TOOL) + " " + args + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) said += buf;
    return WEXITSTATUS(::pclose(pipe));
}

}  // namespace

TEST(BalanceRows, AHeadlessRunMeetsAndIsPaidTheRowsStageByStage) {
    // The projection's road against the game played headless: tapping
    // through map 0 meets, at every shown stage, the row's opponent (the
    // stage boss on every tenth), and each defeat pays the row's gold (the
    // rare grades their multiple) with no gold bonus yet; resuming saved
    // stages on later maps rebuilds the rows' opponents. A projection that
    // walked the stages differently from the battle (growth into a boss
    // stage, the boss on the wrong stage, the resume fold-back) fails here.
    qv::test::BattleGame g(Unique("rows"));
    g.EnterBattle();
    const Projection p = Project(g.cc().tables.enemy);
    MainPanel& panel = g.panel();
    g.StrongHero();
    const float gradeBairitu[] = {0, 10, 100, 1000};
    for (int s = 0; s < 22; ++s) {
        const StageRow& r = RowOf(p, 0, s + 1);
        ASSERT_EQ(g.Stage(), s);
        EXPECT_EQ(MainPanel::isBossBattle, r.boss) << "stage " << r.stage;
        EXPECT_EQ(panel.maxD, r.boss ? r.bossHp : r.enemyHp) << "stage " << r.stage;
        ASSERT_EQ(Ability::totalAbilityList[kAbilityGoldAll], 0.0f);
        const int grade = r.boss ? 0 : MainPanel::isRareEnemyBoolInt;
        const DamageSet pays = DC::CalcBairitu(r.boss ? r.bossGold : r.enemyGold, gradeBairitu[grade]);
        const DamageSet before = g.save().goldSet;
        g.Tap();
        EXPECT_EQ(g.save().goldSet, DC::CalcPlus(before, pays)) << "stage " << r.stage;
        ASSERT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));
    }

    struct Case {
        int map, savedIndex;
    };
    for (const Case c : {Case{3, 37}, Case{9, 64}, Case{13, 98}, Case{14, 150}, Case{15, 3}, Case{17, 95}}) {
        g.save().nowMapNumber = c.map;
        g.save().stageNumberList[static_cast<size_t>(c.map)] = c.savedIndex;
        panel.Init();
        const StageRow& r = RowOf(p, c.map, c.savedIndex + 1);
        EXPECT_EQ(panel.maxD, r.enemyHp) << "map " << c.map;
        EXPECT_EQ(panel.addGold, r.enemyGold) << "map " << c.map;
    }
}

TEST(BalanceRows, HeroLevelIsTheFirstThatFellsTheOpponentInTenTaps) {
    // Proves hero_level, hero_damage and hero_cost against the hero's own
    // rules: the start-up rebuild at that level gives the row's damage and
    // ten taps of it reach the opponent, one level less does not; buying
    // from a new record's level 1 up to it costs the row's gold.
    qv::test::BattleGame g(Unique("hero"));
    g.EnterBattle();
    const Projection p = Project(g.cc().tables.enemy);
    Characters& ch = g.characters();
    int checked = 0;
    for (size_t i = 0; i < p.rows.size(); i += 41) {
        const StageRow& r = p.rows[i];
        ASSERT_GT(r.heroLevel, 0) << "road " << r.road;
        g.save().heroLevel = r.heroLevel;
        ch.HeroInit();
        EXPECT_EQ(ch.CalcHeroDamage(), r.heroDamage) << "road " << r.road;
        EXPECT_FALSE(DC::CalcBool(r.enemyHp, DC::CalcBairitu(ch.CalcHeroDamage(), 9.0f))) << "road " << r.road;
        if (r.heroLevel > 1) {
            g.save().heroLevel = r.heroLevel - 1;
            ch.HeroInit();
            EXPECT_TRUE(DC::CalcBool(r.enemyHp, DC::CalcBairitu(ch.CalcHeroDamage(), 9.0f))) << "road " << r.road;

            g.save().heroLevel = 1;
            ch.HeroInit();
            g.save().goldSet = DamageSet(1000, 1);
            g.save().levelUpTani = r.heroLevel;  // a step of n + 1 buys n levels
            ch.CheckHeroLevelUp();
            EXPECT_EQ(ch.heroLevelUpContent.levelCount, r.heroLevel - 1);
            // The purchase subtracts its last price back out, so it agrees to float precision only.
            EXPECT_NEAR(Log10(ch.heroLevelUpContent.totalNeedGold), Log10(r.heroCost), 1e-5) << "road " << r.road;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}

TEST(BalanceRows, EndlessMapIsCutAndTheMapsAfterItContinueFromTheOneBefore) {
    // A small table: 16 maps of 10 stages, the endless map far harder than
    // the rest. Its stages stop at the cap, its hero levels do not carry into
    // map 15, and defeats count only the levels bought since the last stage.
    EnemyMasterTable t;
    for (int m = 0; m < 16; ++m) {
        EnemyMaster row;
        row.MaxStage = m == MasterTables::kEndlessMap ? 999990 : 10;
        row.HpUpRate = 0.2f, row.GoldUpRate = 0.182f, row.BossRate = 3.0f;
        row.HpRate = m == MasterTables::kEndlessMap ? 10.0f : 1.0f;
        row.HpAmount = 5, row.GoldRate = 1, row.GoldAmount = 1;
        t.All().push_back(row);
    }
    const Projection p = Project(t, 25);
    EXPECT_EQ(p.rows.size(), size_t(15 * 10 + 25));
    for (size_t i = 0; i < p.rows.size(); ++i) EXPECT_EQ(p.rows[i].road, int(i));
    const StageRow& lastOf13 = RowOf(p, 13, 10);
    const StageRow& firstOf15 = RowOf(p, 15, 1);
    EXPECT_GT(RowOf(p, 14, 25).heroLevel, lastOf13.heroLevel + 100);
    // Map 15 starts where map 13 started, far below where 13 ended: no level to buy.
    EXPECT_LE(firstOf15.heroLevel, lastOf13.heroLevel);
    EXPECT_EQ(firstOf15.defeatsToAfford, 0);
    // Map 14's first stage pays for the whole climb from map 13's last level.
    HeroLadder hero;
    const StageRow& firstOf14 = RowOf(p, 14, 1);
    const double climb = std::pow(10.0, Log10(hero.PurchaseCost(lastOf13.heroLevel, firstOf14.heroLevel)) -
                                            Log10(firstOf14.enemyGold));
    EXPECT_EQ(firstOf14.defeatsToAfford, std::ceil(climb));
    EXPECT_GT(firstOf14.defeatsToAfford, 1000);
}

TEST(BalanceTsv, BossColumnsOnlyOnStageBossStagesAndNumbersPastDoubleRange) {
    fs::path tables = fs::path(qv::DefaultResourceRoots().at(0)) / "Table";
    const fs::path out = FreshDir("tsv");
    ASSERT_TRUE(balance::Run(out, tables).ok);
    std::ifstream f(out / "balance.tsv");
    std::stringstream s;
    s << f.rdbuf();
    const auto lines = DataLines(s.str());
    ASSERT_GT(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 12u);
    EXPECT_EQ(lines[0][3], "enemy_hp");
    EXPECT_EQ(lines[0][5], "boss_hp");
    int bosses = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 12u) << "line " << i;
        const bool boss = std::stoi(lines[i][2]) % 10 == 0;
        EXPECT_EQ(!lines[i][5].empty(), boss) << "line " << i;
        EXPECT_EQ(!lines[i][6].empty(), boss) << "line " << i;
        EXPECT_EQ(!lines[i][11].empty(), boss) << "line " << i;
        bosses += boss;
    }
    EXPECT_GT(bosses, 100);
    fs::remove_all(out);

    struct Case {
        DamageSet d;
        const char* text;
    } cases[] = {
        {{0, 0}, "0"},
        {{0, 25}, "2.5000e+01"},
        {{0, 0.5f}, "5.0000e-01"},
        {{1, 999.99999f}, "1.0000e+06"},  // rounds up into the next power of ten
        {{200, 1.5f}, "1.5000e+600"},     // far past double range
        {{31, 123.4f}, "1.2340e+95"},
    };
    for (const Case& c : cases) EXPECT_EQ(Scientific(c.d), c.text);
}

TEST(BalanceTool, WritesBothFilesAndSaysWhere) {
    // The tool as run from the shell: one line naming both files, a PNG of
    // the chart's size, and the default tables being the game's own.
    const fs::path out = FreshDir("run") / "made" / "here";
    std::string said;
    EXPECT_EQ(RunTool("--out '" + out.string() + "'", said), 0) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find((out / "balance.tsv").string()), std::string::npos) << said;
    EXPECT_NE(said.find((out / "balance.png").string()), std::string::npos) << said;

    std::ifstream png(out / "balance.png", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(png), {}};
    assetgen::Image img;
    ASSERT_TRUE(assetgen::DecodePng(bytes, img));
    EXPECT_EQ(img.W(), kChartWidth);
    EXPECT_EQ(img.H(), kChartHeight);

    // The projection kept in docs/ is the one of the shipped tables: after a
    // change to the tables, rerun the tool into docs/.
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(slurp(out / "balance.tsv") == slurp(fs::path(QV_TEST_DOCS) / "balance.tsv"))
        << "docs/balance.tsv is stale: run build/quorvane-balance --out docs";
    fs::remove_all(out.parent_path().parent_path());
}

TEST(BalanceTool, BadTablesOrOutputAreOneLineErrors) {
    const fs::path dir = FreshDir("errors");
    const fs::path source = fs::path(qv::DefaultResourceRoots().at(0)) / "Table";
    fs::create_directories(dir / "empty");
    fs::copy(source, dir / "broken");
    {
        // Map 0's stage count becomes a word: a row the loader must refuse.
        const fs::path enemy = dir / "broken" / "kelm - enemy_table.csv";
        std::ifstream in(enemy);
        std::string header, first, rest;
        std::getline(in, header);
        std::getline(in, first);
        rest.assign(std::istreambuf_iterator<char>(in), {});
        in.close();
        size_t at = 0;
        for (int comma = 0; comma < 6; ++comma) at = first.find(',', at) + 1;
        first.replace(at, first.find(',', at) - at, "thirty");
        std::ofstream(enemy, std::ios::trunc) << header << '\n' << first << '\n' << rest;
    }
    std::ofstream(dir / "a-file") << "x";

    struct Case {
        const char* name;
        fs::path out, tables;
        const char* says;
    } cases[] = {
        {"missing tables", dir / "o1", dir / "nowhere", "no tables folder"},
        {"empty tables", dir / "o2", dir / "empty", "cannot read the tables"},
        {"broken table", dir / "o3", dir / "broken", "enemy_table"},
        {"out is a file", dir / "a-file", source, "cannot make the output folder"},
    };
    for (const Case& c : cases) {
        const RunResult r = balance::Run(c.out, c.tables);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.name << ": " << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << c.name;
    }
    // And from the shell: status 1 and nothing but the one line.
    std::string said;
    EXPECT_EQ(RunTool("--out '" + (dir / "o5").string() + "' --tables '" + (dir / "nowhere").string() + "'", said), 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    fs::remove_all(dir);
}
