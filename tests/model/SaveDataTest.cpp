#include "model/SaveData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "LogCapture.h"
#include "model/ModelStatics.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
std::string Fixture(const char* name) { return ReadFile(fs::path(QV_MODEL_FIXTURES) / name); }

// The record that fixtures/filled_record.json spells out.
SaveData FilledRecord() {
    SaveData s;
    s.firstGameSceneBoolInt = 1;
    s.bgmVolume = 3;
    s.seVolume = 0;
    s.friendImageBoolInt = 0;
    s.levelUpTani = 101;
    s.tutorialBoolIntList = {1, 1, 1, 0, 1, 0, 0, 1, 0, 1};
    s.reviewBoolInt = 1;
    s.koukokuAmount = 12;
    s.crystal = 1234;
    s.stone = 56;
    s.whiteBall = 7;
    s.preStageStone = 8;
    s.userId = "aB3dE6gH9jK2";
    s.oldPlayTime = 1700000000;
    s.taisenPlayTime = 1700003600;
    s.setBossNumber = 103;
    s.isTaisenEndBoolInt = 1;
    s.firstLoginTime = {2024, 3, 9, 14, 5, 0};
    s.isAreaBossKakeraEnabled = 1;
    s.isTaisenEnableBoolInt = 1;
    s.totalPlayTime = 98765;
    s.zakoGekihaCount = 4321;
    s.rareGekihaCount = 40;
    s.superRareGekihaCount = 4;
    s.ultraRareGekihaCount = 1;
    s.bossGekihaCount = 321;
    s.areaBossGekihaCount = 9;
    s.pvpResultList = {10, 6, 2};
    s.totalDragonStone = 77;
    s.preStageCount = 3;
    s.heroName = "R\u00e9 \"Q\" \\ \u52c7\u8005\U0001F600\n\t\r\b\f\x01\x7f";
    s.heroAvatarNumber = 4;
    s.getAvatarAmount = 2;
    s.heroAvatarGetBoolIntList[0] = s.heroAvatarGetBoolIntList[4] = 1;
    s.dropAvatorItemList[2] = 1;
    for (int i = 0; i < 100; ++i) {
        const auto u = static_cast<std::size_t>(i);
        s.dropSoubiList[u] = i % 2;
        s.soubiDataList[u] = SoubiData{i % 3, i};
        s.hihouDataList[u] = HihouData{2, i / 10};
        s.bossKakeraList[u] = KakeraData{1, i % 3};
        if (i != 99) s.areaBossKakeraList[u] = KakeraData{0, i};
        s.friendDataList[u] = FriendData{100 - i, i % 2, i / 4};
        s.stageNumberList[u] = i;
        s.bossWinList[u] = i < 4 ? 1 : 0;
    }
    s.soubiSlotList = {3, -1, 12, -10, -10};
    s.tapCount = 77;
    s.totalTapCount = 123456;
    s.crystalGetCount = 2345;
    s.mugenStageMax = 250;
    s.goldSet = {12, 345.5f};
    s.heroLevel = 345;
    for (int i = 0; i < 10; ++i) s.skillDataList[static_cast<std::size_t>(i)] = SkillData{i, 1700000000 + i};
    s.nowMapNumber = 14;
    s.soubiStokList = {5, 17, 5};
    return s;
}

// ---- the stored text ----

TEST(StoredText, NewRecordMatchesTheHandWrittenFixture) {
    EXPECT_EQ(SaveData{}.ToStoredText(), Fixture("new_record.json"));
}

TEST(StoredText, FilledRecordMatchesTheHandWrittenFixtureAndReadsBack) {
    const std::string text = FilledRecord().ToStoredText();
    EXPECT_EQ(text, Fixture("filled_record.json"));
    std::string why;
    auto back = SaveData::FromStoredText(text, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->ToStoredText(), text);
    EXPECT_EQ(back->heroName, FilledRecord().heroName);
    EXPECT_FALSE(back->areaBossKakeraList[99].has_value());
}

TEST(StoredText, FloatsAreWidenedToDouble) {
    SaveData s;
    s.goldSet = {3, 1.1f};
    EXPECT_NE(s.ToStoredText().find("\"goldSet\":{\"rate\":3.0,\"damage\":1.100000023841858}"), std::string::npos);
}

TEST(StoredText, InvalidUtf8IsWrittenAsReplacementCharacters) {
    SaveData s;
    s.heroName = "a\xff\xc3";  // a stray byte and a cut-off sequence
    EXPECT_NE(s.ToStoredText().find("\"heroName\":\"a\\ufffd\\ufffd\""), std::string::npos);
    EXPECT_TRUE(SaveData::FromStoredText(s.ToStoredText(), nullptr));
}

// ---- loading ----

TEST(LoadRecord, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    auto s = SaveData::FromStoredText(R"({"crystal":42,"heroName":"Ann","someLaterField":[1,{"x":2}]})", nullptr);
    ASSERT_TRUE(s);
    SaveData expected;
    expected.crystal = 42;
    expected.heroName = "Ann";
    EXPECT_EQ(s->ToStoredText(), expected.ToStoredText());
}

TEST(LoadRecord, ArraysTakeTheLengthFoundAndNullEntriesStayEmpty) {
    std::string friends = "[";
    for (int i = 0; i < 120; ++i) friends += i ? (i % 2 ? ",null" : ",{\"friendLevel\":3}") : "{\"kyokaLevel\":9}";
    friends += "]";
    std::string stages = "[";
    for (int i = 0; i < 150; ++i) stages += (i ? "," : "") + std::to_string(i);
    stages += "]";
    auto s = SaveData::FromStoredText(
        R"({"friendDataList":)" + friends + R"(,"stageNumberList":)" + stages + R"(,"soubiStokList":[4,4,4,4]})",
        nullptr);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->friendDataList.size(), 120u);
    EXPECT_EQ(s->friendDataList[0], (FriendData{0, 0, 9}));  // missing keys of an entry are 0
    EXPECT_FALSE(s->friendDataList[1].has_value());
    EXPECT_EQ(s->friendDataList[2], (FriendData{3, 0, 0}));
    EXPECT_EQ(s->stageNumberList.size(), 150u);
    EXPECT_EQ(s->stageNumberList[149], 149);
    EXPECT_EQ(s->soubiStokList, (std::vector<int>{4, 4, 4, 4}));
}

TEST(LoadRecord, WholeNumbersReadIntoFloatsAndAPartialGoldKeepsTheRest) {
    auto s = SaveData::FromStoredText(R"({"goldSet":{"rate":3,"damage":7},"heroLevel":5.0})", nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->goldSet, (DamageSet{3, 7}));
    EXPECT_EQ(s->heroLevel, 5);
    s = SaveData::FromStoredText(R"({"goldSet":{"rate":2}})", nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->goldSet, (DamageSet{2, 100}));
}

TEST(LoadRecord, AcceptsAnyValidJsonAroundTheFields) {
    const std::string text = " \n{ \"heroName\" : \"a\\/b\\ud83d\\ude00\xef\xbf\xbd\\u00e9\" ,\r\n"
                             "\"later\":{\"x\":[1,2.5e-3,true,false,null,{\"y\":\"z\"}]},\"crystal\":1,"
                             "\"crystal\":-7, \"stone\" : 1e2 } \t";
    std::string why;
    auto s = SaveData::FromStoredText(text, &why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->heroName, "a/b\U0001F600\uFFFD\u00e9");
    EXPECT_EQ(s->crystal, -7);  // a repeated key: the later value wins
    EXPECT_EQ(s->stone, 100);
}

class InvalidRecordTest : public ::testing::TestWithParam<std::string> {};

TEST_P(InvalidRecordTest, IsRejectedWithAReason) {
    std::string why;
    EXPECT_FALSE(SaveData::FromStoredText(GetParam(), &why)) << GetParam();
    EXPECT_FALSE(why.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Mangled, InvalidRecordTest,
    ::testing::Values(R"({"crystal":"12"})", R"({"crystal":1.5})", R"({"crystal":2147483648})", R"({"crystal":null})",
                      R"({"crystal":true})", R"({"heroName":5})", R"({"firstLoginTime":"2024-03-09 14:05:00"})",
                      R"({"firstLoginTime":"02/30/2024 10:00:00"})", R"({"goldSet":{"rate":0,"damage":1e39}})",
                      R"({"goldSet":[0,100]})", R"({"stageNumberList":[1,2,3]})", R"({"soubiSlotList":[-1]})",
                      R"({"friendDataList":[{"friendLevel":"x"}]})", R"({"friendDataList":null})",
                      R"({"skillDataList":[1,2,3,4,5,6,7,8,9,10]})", R"({"pvpResultList":[0,0,"0"]})", "[1,2]",
                      "12", R"({"crystal":1)", "\x01garbage{", "",
                      // not JSON at all
                      R"({"crystal":01})", R"({"crystal":1,})", R"({"crystal":-})", R"({"crystal":1e})",
                      R"({"heroName":"\ud800"})", R"({"heroName":"\udc00x"})", R"({"heroName":"\x"})",
                      "{\"heroName\":\"a\tb\"}", "{\"heroName\":\"\xff\"}", "{\"heroName\":\"\xc3\"}",
                      R"({"crystal":1} x)", R"({"crystal" 1})", R"({crystal:1})", R"({"heroName":"open)",
                      "{\"later\":" + std::string(300, '[') + std::string(300, ']') + "}"));

// ---- the shared instance ----

class MemoryStore final : public IPreferenceStore {
public:
    std::map<std::string, std::string> values;
    int flushes = 0;
    std::optional<std::string> GetString(const std::string& key) override {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void SetString(const std::string& key, std::string value) override { values[key] = std::move(value); }
    void DeleteKey(const std::string& key) override { values.erase(key); }
    bool Flush() override {
        ++flushes;
        return true;
    }
};

class SharedRecord : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelStatics();
        SaveData::Bind(&store);
    }
    void TearDown() override { ResetModelStatics(); }
    MemoryStore store;
};

TEST_F(SharedRecord, FirstAccessWithAnEmptyStoreGivesDefaultsAndStoresNothing) {
    SaveData& s = SaveData::Instance();
    EXPECT_EQ(s.goldSet, (DamageSet{0, 100}));
    EXPECT_EQ(s.heroLevel, 1);
    EXPECT_EQ(s.bgmVolume, 5);
    EXPECT_EQ(s.seVolume, 5);
    EXPECT_EQ(s.heroName, "HERO");
    EXPECT_EQ(s.soubiSlotList, (std::vector<int>{-1, -10, -10, -10, -10}));
    EXPECT_EQ(s.crystalGetCount, 500);
    EXPECT_TRUE(store.values.empty());
    EXPECT_EQ(store.flushes, 0);

    EXPECT_TRUE(s.Save());
    EXPECT_EQ(store.values.at("SaveData"), Fixture("new_record.json"));
    EXPECT_EQ(store.flushes, 1);
}

TEST_F(SharedRecord, LoadsTheStoredTextOnFirstAccess) {
    store.values["SaveData"] = Fixture("filled_record.json");
    EXPECT_EQ(SaveData::Instance().crystal, 1234);
    EXPECT_EQ(&SaveData::Instance(), &SaveData::Instance());
}

TEST_F(SharedRecord, ResetGivesDefaultsWhileAnOldHolderStaysValidButCannotSave) {
    SaveData& old = SaveData::Instance();
    old.crystal = 99;
    ASSERT_TRUE(old.Save());
    SaveData::Reset();
    EXPECT_TRUE(store.values.empty());
    SaveData& fresh = SaveData::Instance();
    EXPECT_NE(&fresh, &old);
    EXPECT_EQ(fresh.crystal, 0);
    EXPECT_EQ(old.crystal, 99);  // still readable, not dangling
    {
        test::LogCapture log;
        EXPECT_FALSE(old.Save());  // a stale record never overwrites the new one
        EXPECT_EQ(log.lines.size(), 1u);
    }
    EXPECT_TRUE(store.values.empty());
}

TEST_F(SharedRecord, AddDataSeedsMapsAndBossWins) {
    SaveData& s = SaveData::Instance();
    s.AddData();
    EXPECT_EQ(s.nowMapNumber, 15);
    EXPECT_EQ(std::set<int>(s.stageNumberList.begin(), s.stageNumberList.end()), std::set<int>{1});
    EXPECT_EQ(std::set<int>(s.bossWinList.begin(), s.bossWinList.end()), std::set<int>{2});
}

TEST_F(SharedRecord, AnUnreadableTextInAnotherStoreIsKeptAside) {
    store.values["SaveData"] = "{\"crystal\":";
    test::LogCapture log;
    EXPECT_EQ(SaveData::Instance().crystal, 0);
    EXPECT_EQ(store.values.at("SaveData.corrupt"), "{\"crystal\":");
    EXPECT_EQ(log.lines.size(), 1u);
}

// ---- recovery of a damaged file ----

class Recovery : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelStatics();
        dir = fs::temp_directory_path() / ("qv-save-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        ResetModelStatics();
        fs::remove_all(dir);
    }
    // Two saves: the backup holds crystal 1, the main file crystal 2.
    void SaveTwoGenerations() {
        FilePreferenceStore store(dir);
        SaveData::Bind(&store);
        SaveData::Instance().crystal = 1;
        ASSERT_TRUE(SaveData::Instance().Save());
        SaveData::Instance().crystal = 2;
        ASSERT_TRUE(SaveData::Instance().Save());
        SaveData::ResetStatics();
    }
    std::set<std::string> Files() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
    std::string CorruptFile() const {
        for (const auto& f : Files())
            if (f.rfind("SaveData.json.corrupt-", 0) == 0) return f;
        return {};
    }
    fs::path dir;
    fs::path main() const { return dir / "SaveData.json"; }
    fs::path bak() const { return dir / "SaveData.json.bak"; }
};

struct Damage {
    const char* name;
    std::string (*mangle)(const std::string& good);
};

class DamagedMainFile : public Recovery, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedMainFile, LastGoodProgressComesBackAndNothingIsDeleted) {
    SaveTwoGenerations();
    const std::string bad = GetParam().mangle(ReadFile(main()));
    WriteFile(main(), bad);

    test::LogCapture log;
    FilePreferenceStore store(dir);
    SaveData::Bind(&store);
    EXPECT_EQ(SaveData::Instance().crystal, 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("unreadable"), std::string::npos);

    const std::string kept = CorruptFile();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(ReadFile(dir / kept), bad);
    EXPECT_TRUE(fs::exists(bak()));
    EXPECT_EQ(SaveData::FromStoredText(ReadFile(main()), nullptr)->crystal, 1);

    // Play goes on: the next save is good and the kept file stays.
    SaveData::Instance().crystal = 3;
    ASSERT_TRUE(SaveData::Instance().Save());
    SaveData::ResetStatics();
    FilePreferenceStore again(dir);
    SaveData::Bind(&again);
    EXPECT_EQ(SaveData::Instance().crystal, 3);
    EXPECT_EQ(ReadFile(dir / kept), bad);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedMainFile,
    ::testing::Values(
        Damage{"truncated", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        Damage{"garbled",
               [](const std::string& g) {
                   std::string s = g;
                   for (std::size_t i = 100; i < s.size(); i += 37) s[i] = static_cast<char>(0x80 + i % 64);
                   return s;
               }},
        Damage{"stringForInt",
               [](const std::string& g) {
                   std::string s = g;
                   s.replace(s.find("\"crystal\":2"), 11, "\"crystal\":\"2\"");
                   return s;
               }},
        Damage{"arrayTooShort",
               [](const std::string& g) {
                   std::string s = g;
                   const auto at = s.find("\"stageNumberList\":[");
                   s.replace(at, s.find(']', at) - at + 1, "\"stageNumberList\":[0,0]");
                   return s;
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recovery, WithNoGoodCopyBothFilesAreKeptAndDefaultsStart) {
    SaveTwoGenerations();
    WriteFile(main(), "{\"crystal\":");
    WriteFile(bak(), "not json");
    test::LogCapture log;
    FilePreferenceStore store(dir);
    SaveData::Bind(&store);
    EXPECT_EQ(SaveData::Instance().crystal, 0);
    EXPECT_EQ(log.lines.size(), 1u);
    std::set<std::string> contents;
    for (const auto& f : Files()) contents.insert(ReadFile(dir / f));
    EXPECT_EQ(contents, (std::set<std::string>{"{\"crystal\":", "not json"}));
    // Two saves later both damaged texts are still there.
    ASSERT_TRUE(SaveData::Instance().Save());
    ASSERT_TRUE(SaveData::Instance().Save());
    EXPECT_EQ(Files().size(), 4u);
}

TEST_F(Recovery, ADamagedBackupReadInPlaceOfAMissingMainFileIsKeptToo) {
    SaveTwoGenerations();
    fs::remove(main());
    WriteFile(bak(), "{]");
    test::LogCapture log;
    FilePreferenceStore store(dir);
    SaveData::Bind(&store);
    EXPECT_EQ(SaveData::Instance().crystal, 0);
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_EQ(ReadFile(dir / *Files().begin()), "{]");
}

}  // namespace
}  // namespace qv
