#include "model/SaveData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "LogCapture.h"
#include "model/ModelState.h"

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

// The stored text with the array under `key` cut to its first `keep` entries.
std::string CutArray(const std::string& text, const std::string& key, std::size_t keep) {
    const std::string open = "\"" + key + "\":[";
    const std::size_t from = text.find(open) + open.size();
    std::vector<std::size_t> commas;
    std::size_t end = from;
    for (int depth = 0; text[end] != ']' || depth > 0; ++end) {
        if (text[end] == '{' || text[end] == '[') ++depth;
        if (text[end] == '}' || text[end] == ']') --depth;
        if (text[end] == ',' && depth == 0) commas.push_back(end);
    }
    if (keep > commas.size()) return text;
    return text.substr(0, keep == 0 ? from : commas[keep - 1]) + text.substr(end);
}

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
                      R"({"goldSet":[0,100]})", R"({"stageNumberList":[1,"2",3]})", R"({"soubiSlotList":-1})",
                      R"({"friendDataList":[{"friendLevel":"x"}]})", R"({"friendDataList":null})",
                      R"({"skillDataList":[1,2,3,4,5,6,7,8,9,10]})", R"({"pvpResultList":[0,0,"0"]})", "[1,2]",
                      "12", R"({"crystal":1)", "\x01garbage{", "",
                      // not JSON at all
                      R"({"crystal":01})", R"({"crystal":1,})", R"({"crystal":-})", R"({"crystal":1e})",
                      R"({"heroName":"\ud800"})", R"({"heroName":"\udc00x"})", R"({"heroName":"\x"})",
                      "{\"heroName\":\"a\tb\"}", "{\"heroName\":\"\xff\"}", "{\"heroName\":\"\xc3\"}",
                      R"({"crystal":1} x)", R"({"crystal" 1})", R"({crystal:1})", R"({"heroName":"open)",
                      "{\"later\":" + std::string(300, '[') + std::string(300, ']') + "}"));

// ---- short arrays and bounds ----

// Every array field of the record with a default length above one.
std::vector<std::string> ArrayFields() {
    std::vector<std::string> out;
    const SaveData defaults;
    SaveData::VisitFields(defaults, [&](const char* name, const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (!std::is_same_v<F, std::string> && requires { f.size(); })
            if (f.size() > 1) out.emplace_back(name);
    });
    return out;
}

std::size_t SizeOf(const SaveData& s, const std::string& field) {
    std::size_t n = 0;
    SaveData::VisitFields(s, [&](const char* name, const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (!std::is_same_v<F, std::string> && requires { f.size(); })
            if (field == name) n = f.size();
    });
    return n;
}

TEST(LoadRecord, EveryArrayCutShortLoadsAndIsPaddedToItsDefaultLength) {
    // The rules load an array with the length found; the game indexes these
    // by table row, so loading pads them back to the default length. Nothing
    // else of the record is lost.
    const std::string filled = FilledRecord().ToStoredText();
    const auto fields = ArrayFields();
    ASSERT_EQ(fields.size(), 14u);
    for (const std::string& field : fields) {
        SCOPED_TRACE(field);
        const std::string cut = CutArray(filled, field, 1);
        ASSERT_NE(cut, filled);
        std::string why;
        auto s = SaveData::FromStoredText(cut, &why);
        ASSERT_TRUE(s) << why;
        test::LogCapture log;
        EXPECT_EQ(s->BoundLoaded(), 1u);
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(SizeOf(*s, field), SizeOf(SaveData(), field));
        EXPECT_EQ(CutArray(s->ToStoredText(), field, 1), cut);  // the entry found and every other field kept
        EXPECT_EQ(s->crystal, 1234);
    }
    // Padding takes the default entries: the locked slots, empty records in
    // a record before its first-run set-up.
    auto s = SaveData::FromStoredText(R"({"soubiSlotList":[4],"friendDataList":[null,{"friendLevel":2}]})", nullptr);
    ASSERT_TRUE(s);
    s->BoundLoaded();
    EXPECT_EQ(s->soubiSlotList, (std::vector<int>{4, -10, -10, -10, -10}));
    ASSERT_EQ(s->friendDataList.size(), 100u);
    EXPECT_FALSE(s->friendDataList[1 + 1].has_value());
    EXPECT_EQ(s->friendDataList[1], (FriendData{2, 0, 0}));
}

struct BoundCase {
    const char* text;
    int (*get)(const SaveData&);
    int want;
};

class OutOfRange : public ::testing::TestWithParam<BoundCase> {};

TEST_P(OutOfRange, IsClampedWithOneLogLineEach) {
    std::string why;
    auto s = SaveData::FromStoredText(GetParam().text, &why);
    ASSERT_TRUE(s) << why;
    test::LogCapture log;
    const std::size_t changes = s->BoundLoaded();
    EXPECT_GE(changes, 1u);
    EXPECT_EQ(log.lines.size(), changes);
    EXPECT_EQ(GetParam().get(*s), GetParam().want);
    EXPECT_EQ(s->BoundLoaded(), 0u) << "bounded once is bounded";
}

constexpr int kMax = INT_MAX;
INSTANTIATE_TEST_SUITE_P(
    Fields, OutOfRange,
    ::testing::Values(
        // the growth loops run once per level
        BoundCase{R"({"friendDataList":[{"friendLevel":2147483647}]})",
                  [](const SaveData& s) { return s.friendDataList[0]->friendLevel; }, SaveBounds::kLevelMax},
        BoundCase{R"({"heroLevel":2147483647})", [](const SaveData& s) { return s.heroLevel; }, SaveBounds::kLevelMax},
        BoundCase{R"({"heroLevel":-3})", [](const SaveData& s) { return s.heroLevel; }, 1},
        BoundCase{R"({"skillDataList":[{"skillLevel":99999}]})",
                  [](const SaveData& s) { return s.skillDataList[0]->skillLevel; }, SaveBounds::kSkillLevelMax},
        BoundCase{R"({"friendDataList":[{"kyokaLevel":101}]})",
                  [](const SaveData& s) { return s.friendDataList[0]->kyokaLevel; }, 100},
        BoundCase{R"({"hihouDataList":[{"level":2147483647}]})",
                  [](const SaveData& s) { return s.hihouDataList[0]->level; }, SaveBounds::kHihouLevelMax},
        // negative counts, which the server refuses
        BoundCase{R"({"crystal":-5})", [](const SaveData& s) { return s.crystal; }, 0},
        BoundCase{R"({"totalTapCount":-2147483648})", [](const SaveData& s) { return s.totalTapCount; }, 0},
        BoundCase{R"({"pvpResultList":[0,-1,0]})", [](const SaveData& s) { return s.pvpResultList[1]; }, 0},
        BoundCase{R"({"bossKakeraList":[{"kakera":-7}]})",
                  [](const SaveData& s) { return s.bossKakeraList[0]->kakera; }, 0},
        BoundCase{R"({"preStageCount":-1})", [](const SaveData& s) { return s.preStageCount; }, 0},
        // table indices and steps
        BoundCase{R"({"heroAvatarNumber":50})", [](const SaveData& s) { return s.heroAvatarNumber; }, 49},
        BoundCase{R"({"getAvatarAmount":0})", [](const SaveData& s) { return s.getAvatarAmount; }, 1},
        BoundCase{R"({"setBossNumber":250})", [](const SaveData& s) { return s.setBossNumber; }, 199},
        BoundCase{R"({"nowMapNumber":-1})", [](const SaveData& s) { return s.nowMapNumber; }, 0},
        BoundCase{R"({"levelUpTani":2147483647})", [](const SaveData& s) { return s.levelUpTani; }, 201},
        BoundCase{R"({"bgmVolume":11})", [](const SaveData& s) { return s.bgmVolume; }, 10},
        BoundCase{R"({"crystalGetCount":-3})", [](const SaveData& s) { return s.crystalGetCount; }, 500},
        BoundCase{R"({"stageNumberList":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,2147483647]})",
                  [](const SaveData& s) { return s.stageNumberList[14]; }, SaveBounds::kStageMax},
        BoundCase{R"({"bossWinList":[0,0,0,-1]})", [](const SaveData& s) { return s.bossWinList[3]; }, 0},
        // the slots' legitimate negatives stay; others are locked or open
        BoundCase{R"({"soubiSlotList":[-1,-10,-5,7,-11]})",
                  [](const SaveData& s) {
                      return s.soubiSlotList == std::vector<int>{-1, -10, -1, 7, -10} ? 1 : 0;
                  },
                  1},
        BoundCase{R"({"soubiStokList":[3,-1,100,3]})",
                  [](const SaveData& s) { return s.soubiStokList == std::vector<int>{3, 3} ? 1 : 0; }, 1},
        BoundCase{R"({"goldSet":{"rate":-2,"damage":-1}})",
                  [](const SaveData& s) { return s.goldSet == DamageSet{} ? 1 : 0; }, 1}));

TEST(LoadRecord, RecordsWithinReachAreNotChanged) {
    // Defaults, a played record and one at every upper end load unchanged,
    // the legitimate negatives (-1 and -10 slots, the -4 count) included.
    SaveData edge = FilledRecord();
    edge.heroLevel = SaveBounds::kLevelMax;
    edge.friendDataList[0] = FriendData{SaveBounds::kLevelMax, 1, 100};
    edge.crystal = edge.stone = edge.whiteBall = edge.totalTapCount = kMax;
    edge.stageNumberList[14] = edge.mugenStageMax = SaveBounds::kStageMax;
    edge.levelUpTani = 201;
    edge.crystalGetCount = 3999;
    edge.tapCount = 3999;
    edge.setBossNumber = 199;
    edge.heroAvatarNumber = 49;
    edge.getAvatarAmount = 50;
    for (SaveData s : {SaveData{}, FilledRecord(), edge}) {
        const std::string before = s.ToStoredText();
        test::LogCapture log;
        EXPECT_EQ(s.BoundLoaded(), 0u);
        EXPECT_TRUE(log.lines.empty());
        EXPECT_EQ(s.ToStoredText(), before);
    }
}

TEST(LoadRecord, AHostileRecordLogsABoundedNumberOfLines) {
    std::string list = "[";
    for (int i = 0; i < 100; ++i) list += (i ? ",-1" : "-1");
    list += "]";
    auto s = SaveData::FromStoredText(R"({"stageNumberList":)" + list + R"(,"dropSoubiList":)" + list + "}", nullptr);
    ASSERT_TRUE(s);
    test::LogCapture log;
    EXPECT_EQ(s->BoundLoaded(), 200u);
    EXPECT_EQ(log.lines.size(), 33u);  // 32 values, then one line counting the rest
    EXPECT_NE(log.lines.back().find("168 more"), std::string::npos);
}

TEST(Counters, SaturateInsteadOfOverflowing) {
    EXPECT_EQ(SaturatingAdd(kMax, 5), kMax);
    EXPECT_EQ(SaturatingAdd(kMax - 2, 5), kMax);
    EXPECT_EQ(SaturatingAdd(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(SaturatingAdd(40, 2), 42);
}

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

// ---- saves served at the end of the frame ----

class FrameSaves : public ::testing::Test {
protected:
    void SetUp() override { SaveData::Bind(&store, SaveTiming::EndOfFrame); }
    int Crystal(MemoryStore& s) { return SaveData::FromStoredText(s.values.at("SaveData"), nullptr)->crystal; }
    ModelState game;  // each case is a game of its own
    MemoryStore store;
};

TEST_F(FrameSaves, AFramesSavesAreWrittenOnceAsTheRecordStandsAtItsEnd) {
    SaveData& s = SaveData::Instance();
    s.crystal = 1;
    EXPECT_TRUE(s.Save());
    s.crystal = 2;
    EXPECT_TRUE(s.Save());
    s.crystal = 3;  // changed after the last save of the frame: still in it
    EXPECT_TRUE(store.values.empty()) << "a save only asks";
    EXPECT_TRUE(SaveData::SaveRequested());
    EXPECT_TRUE(SaveData::FlushRequested());
    EXPECT_EQ(Crystal(store), 3);
    EXPECT_EQ(store.flushes, 1);
    // A frame that asked for nothing writes nothing.
    s.crystal = 4;
    EXPECT_FALSE(SaveData::FlushRequested());
    EXPECT_EQ(store.flushes, 1);
    EXPECT_EQ(Crystal(store), 3);
}

TEST_F(FrameSaves, AWipeDropsTheSaveBeforeItAndABindServesItFirst) {
    SaveData& old = SaveData::Instance();
    old.crystal = 5;
    ASSERT_TRUE(old.Save());
    SaveData::Reset();
    EXPECT_FALSE(SaveData::FlushRequested()) << "the wiped record must not come back";
    EXPECT_TRUE(store.values.empty());
    {
        test::LogCapture log;
        EXPECT_FALSE(old.Save()) << "a stale record is refused when it asks, too";
    }

    SaveData::Instance().crystal = 6;
    ASSERT_TRUE(SaveData::Instance().Save());
    MemoryStore other;
    SaveData::Bind(&other, SaveTiming::EndOfFrame);
    EXPECT_EQ(Crystal(store), 6) << "the save asked for went to the store it was asked of";
    EXPECT_TRUE(other.values.empty());
    EXPECT_FALSE(SaveData::FlushRequested());
}

class SharedRecord : public ::testing::Test {
protected:
    void SetUp() override { SaveData::Bind(&store); }
    ModelState game;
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

TEST_F(SharedRecord, AFriendListCutToThirtyEntriesKeepsTheWholeRecord) {
    SaveData filled = FilledRecord();
    filled.crystal = 777;
    store.values["SaveData"] = CutArray(filled.ToStoredText(), "friendDataList", 30);
    test::LogCapture log;
    SaveData& s = SaveData::Instance();
    EXPECT_EQ(s.crystal, 777);
    EXPECT_EQ(s.heroLevel, 345);
    ASSERT_EQ(s.friendDataList.size(), 100u);
    EXPECT_EQ(s.friendDataList[29], filled.friendDataList[29]);
    // The first-run set-up filled every entry once: the padding keeps that true.
    EXPECT_EQ(s.friendDataList[30], FriendData{});
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SharedRecord, ABoundedRecordStillHoldsItsUserIdAndIsWrittenBounded) {
    store.values["SaveData"] = R"({"userId":"abcdefghijkl","crystal":-1,"friendDataList":[{"friendLevel":2147483647}]})";
    test::LogCapture log;
    SaveData& s = SaveData::Instance();
    EXPECT_EQ(s.userId, "abcdefghijkl");
    for (const auto& line : log.lines) EXPECT_EQ(line.find("abcdefghijkl"), std::string::npos) << "the id is a secret";
    ASSERT_TRUE(s.Save());
    auto back = SaveData::FromStoredText(store.values.at("SaveData"), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->crystal, 0);
    EXPECT_EQ(back->friendDataList[0]->friendLevel, SaveBounds::kLevelMax);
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
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');  // a parameterised case: one folder, not two
        dir = fs::temp_directory_path() / ("qv-save-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A later start of the game: no record loaded, no store bound.
    void NewGame() {
        game.reset();
        game.emplace();
    }
    std::optional<ModelState> game{std::in_place};
    // Two saves: the backup holds crystal 1, the main file crystal 2.
    void SaveTwoGenerations() {
        FilePreferenceStore store(dir);
        SaveData::Bind(&store);
        SaveData::Instance().crystal = 1;
        ASSERT_TRUE(SaveData::Instance().Save());
        SaveData::Instance().crystal = 2;
        ASSERT_TRUE(SaveData::Instance().Save());
        NewGame();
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
    NewGame();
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
        Damage{"wrongTypeInArray",
               [](const std::string& g) {
                   std::string s = g;
                   const auto at = s.find("\"stageNumberList\":[");
                   s.replace(at, s.find(']', at) - at + 1, "\"stageNumberList\":[0,\"0\"]");
                   return s;
               }},
        // A disk that filled up or a sync tool that truncated the file.
        Damage{"empty", [](const std::string&) { return std::string(); }},
        Damage{"blank", [](const std::string&) { return std::string(" \n\t\r\n"); }}),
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

// ---- start-up history and clean-loading bad records ----

// One start of the game on a data folder, as the game does it: the store, the
// history rotation, then the record. With the writer thread each Play is a
// frame, as in the game: its save is served at the frame's end and written
// by the store's thread.
class Start {
public:
    explicit Start(const fs::path& dir, StoreWrites writes = StoreWrites::OnCaller) : store_(dir, writes) {
        SaveData::Bind(&store_, writes == StoreWrites::OnWriterThread ? SaveTiming::EndOfFrame : SaveTiming::AtOnce);
        rotated = SaveData::RotateStartHistory(dir);
    }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    SaveData& record() { return SaveData::Instance(); }
    // Some play, then a save.
    bool Play(int crystal) {
        record().crystal = crystal;
        record().totalTapCount = SaturatingAdd(record().totalTapCount, 10);
        const bool ok = record().Save();
        SaveData::FlushRequested();
        return ok;
    }
    // Waits for the writer, as a pause does.
    bool Settle() { return store_.Flush(); }
    bool rotated = false;

private:
    ModelState game_;  // made first, so the store goes before it
    FilePreferenceStore store_;
};

// The crystals of every file in the folder that loads as a record, by name.
std::map<std::string, int> LoadableCrystals(const fs::path& dir) {
    std::map<std::string, int> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (auto r = SaveData::FromStoredText(ReadFile(e.path()), nullptr))
            out[e.path().filename().string()] = r->crystal;
    return out;
}

int CrystalIn(const fs::path& file) {
    auto r = SaveData::FromStoredText(ReadFile(file), nullptr);
    return r ? r->crystal : -1;
}

TEST_F(Recovery, HistoryHoldsTheLastThreeStartsAndAnUnchangedRecordMovesNothing) {
    test::LogCapture log;
    for (int crystal : {10, 20, 30, 40}) {
        Start s(dir);
        ASSERT_TRUE(s.Play(crystal));
    }
    // The record at the 2nd, 3rd and 4th starts: 10, 20, 30.
    EXPECT_EQ(CrystalIn(dir / "SaveData.json.1"), 30);
    EXPECT_EQ(CrystalIn(dir / "SaveData.json.2"), 20);
    EXPECT_EQ(CrystalIn(dir / "SaveData.json.3"), 10);
    {
        Start s(dir);  // the record at this start is 40
        EXPECT_TRUE(s.rotated);
    }
    for (int i = 0; i < 3; ++i) {
        Start s(dir);  // still 40: nothing moves
        EXPECT_FALSE(s.rotated);
        EXPECT_EQ(s.record().crystal, 40);
    }
    EXPECT_EQ(CrystalIn(dir / "SaveData.json.1"), 40);
    EXPECT_EQ(CrystalIn(dir / "SaveData.json.3"), 20);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "SaveData.json.1").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777u, 0600u);
    EXPECT_FALSE(fs::exists(dir / "SaveData.json.1.new"));
}

struct BadRecord {
    const char* name;
    std::string text;
    int loadsAs;  // the crystals the rules give it
};

class CleanLoadingBadRecord : public Recovery, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(CleanLoadingBadRecord, NeverCostsTheLastGoodRecord) {
    // Two sessions of play (the backup ends at 5), then the main file is
    // replaced by a record that loads cleanly by the rules. The game plays on
    // it for four sessions; the good record stays on disk to be restored by
    // hand, and the history offered it at once.
    test::LogCapture log;
    {
        Start s(dir);
        s.record().userId = "aaaaaaaaaaaa";
        for (int c : {1, 2, 3}) ASSERT_TRUE(s.Play(c));
    }
    {
        Start s(dir);
        for (int c : {4, 5, 6}) ASSERT_TRUE(s.Play(c));
    }
    ASSERT_EQ(CrystalIn(bak()), 5);
    WriteFile(main(), GetParam().text);
    for (int session = 0; session < 4; ++session) {
        Start s(dir);
        if (session == 0) {
            EXPECT_EQ(s.record().crystal, GetParam().loadsAs);
            EXPECT_EQ(CrystalIn(dir / "SaveData.json.2"), 5) << "the last good record is one step back";
        }
        ASSERT_TRUE(s.Play(100 + session));
        ASSERT_TRUE(s.Play(200 + session));
    }
    std::vector<std::string> replaced;
    for (const auto& [name, crystal] : LoadableCrystals(dir))
        if (name.rfind("SaveData.json.replaced-", 0) == 0) replaced.push_back(name);
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(CrystalIn(dir / replaced[0]), 5);
    EXPECT_EQ(SaveData::FromStoredText(ReadFile(dir / replaced[0]), nullptr)->userId, "aaaaaaaaaaaa");
}

INSTANTIATE_TEST_SUITE_P(Kinds, CleanLoadingBadRecord,
                         ::testing::Values(BadRecord{"emptyObject", "{}", 0},
                                           BadRecord{"foreign", FilledRecord().ToStoredText(), 1234}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recovery, AnEmptyMainFileNeverReachesTheBackup) {
    // The old way: the empty file loaded as a new game and the next save
    // copied it over the backup.
    test::LogCapture log;
    SaveTwoGenerations();
    WriteFile(main(), "");
    {
        Start s(dir);
        EXPECT_EQ(s.record().crystal, 1);
        ASSERT_TRUE(s.Play(7));
        ASSERT_TRUE(s.Play(8));
    }
    EXPECT_EQ(CrystalIn(main()), 8);
    EXPECT_EQ(CrystalIn(bak()), 7);
    ASSERT_FALSE(CorruptFile().empty());
    EXPECT_EQ(ReadFile(dir / CorruptFile()), "");
}

// ---- saves made into text on the store's writer thread ----

// The folder of Recovery and a record bound as the game binds it: saves
// served at the frame's end, by a store with its writer thread.
class WriterThreadSaves : public Recovery {
protected:
    void SetUp() override {
        Recovery::SetUp();
        store.emplace(dir, StoreWrites::OnWriterThread);
        SaveData::Bind(&*store, SaveTiming::EndOfFrame);
    }
    void TearDown() override {
        SaveData::Bind(nullptr);
        store.reset();
        Recovery::TearDown();
    }
    std::optional<FilePreferenceStore> store;
};

TEST_F(WriterThreadSaves, ATextMadeAfterTheRecordMovedOnHoldsTheRecordAsItWasSaved) {
    // The writer is held inside its first write, before it made the text, so
    // every text is made after the next frame changed the record: the first
    // by a reader on this thread, the second by whichever thread writes it.
    std::mutex mu;
    std::condition_variable cv;
    bool entered = false, held = true;
    store->beforeWrite = [&](const std::string&) {
        std::unique_lock lock(mu);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return !held; });
    };
    SaveData& record = SaveData::Instance();
    record.crystal = 1;
    EXPECT_TRUE(record.Save());  // no ASSERT while the writer is held: the store's end would wait for it
    EXPECT_TRUE(SaveData::FlushRequested());
    {
        std::unique_lock lock(mu);
        cv.wait(lock, [&] { return entered; });
    }
    record.crystal = 2;
    EXPECT_EQ(SaveData::FromStoredText(*store->GetString("SaveData"), nullptr)->crystal, 1);
    record.crystal = 3;
    EXPECT_TRUE(record.Save());
    EXPECT_TRUE(SaveData::FlushRequested());
    record.crystal = 4;
    {
        std::lock_guard lock(mu);
        held = false;
    }
    cv.notify_all();
    ASSERT_TRUE(store->Flush());
    store->beforeWrite = nullptr;
    EXPECT_EQ(CrystalIn(main()), 3);
    EXPECT_EQ(CrystalIn(bak()), 1);
}

TEST_F(WriterThreadSaves, FramesGoOnChangingTheRecordWhileTheWriterMakesTheirTexts) {
    // The game's loop: a save at every frame's end, then more play at once,
    // with arrays and texts changing length, while the writer makes texts.
    SaveData& record = SaveData::Instance();
    constexpr int kFrames = 300;
    for (int frame = 1; frame <= kFrames; ++frame) {
        record.crystal = frame;
        record.heroName = std::string(static_cast<std::size_t>(frame % 13), 'h');
        record.soubiStokList.assign(static_cast<std::size_t>(frame % 7), frame);
        ASSERT_TRUE(record.Save());
        SaveData::FlushRequested();
        record.crystal = -frame;
        record.heroName += "-played-on";
        record.soubiStokList.clear();
    }
    ASSERT_TRUE(store->Flush());
    const auto saved = SaveData::FromStoredText(ReadFile(main()), nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->crystal, kFrames);
    EXPECT_EQ(saved->heroName, std::string(kFrames % 13, 'h'));
    EXPECT_EQ(saved->soubiStokList, std::vector<int>(kFrames % 7, kFrames));
}

// The writer is killed at random moments while it plays and saves, on the
// caller's thread or as the game does (once a frame, written by the store's
// thread); between rounds the main file is damaged in place in one of the
// ways a disk, a sync tool or a player does it. Nothing the game could still reach is ever lost: the best
// record on disk never gets worse, what the game recovers by itself it loads,
// and every damaged text stays on disk.
class KilledGame : public Recovery, public ::testing::WithParamInterface<StoreWrites> {};

TEST_P(KilledGame, KilledWriterAndDamagedFilesNeverCostProgress) {
    const StoreWrites writes = GetParam();
    struct Damage {
        const char* name;
        std::function<std::string(const std::string&)> mangle;
        bool recovered;  // the game itself loads at least the best record left
    };
    SaveData foreign = FilledRecord();
    foreign.userId = "zzzzzzzzzzzz";
    foreign.crystal = 3;
    const std::vector<Damage> damages = {
        {"none", [](const std::string& t) { return t; }, true},
        {"empty", [](const std::string&) { return std::string(); }, true},
        {"truncated", [](const std::string& t) { return t.substr(0, t.size() / 3); }, true},
        {"shortArray", [](const std::string& t) { return CutArray(t, "friendDataList", 30); }, true},
        {"emptyObject", [](const std::string&) { return std::string("{}"); }, false},
        {"foreign", [&](const std::string&) { return foreign.ToStoredText(); }, false},
    };
    // A temp file of a write that was killed never held a save. The start-up
    // history is a rolling window (its oldest entry drops out at every start):
    // a record only it still holds, because the main file was overwritten
    // from outside, is not one the game promises to keep. Every other file
    // counts.
    auto temporary = [](const std::string& name) { return name.ends_with(".tmp") || name.ends_with(".new"); };
    auto history = [](const std::string& name) {
        return name == "SaveData.json.1" || name == "SaveData.json.2" || name == "SaveData.json.3";
    };
    auto best = [&] {
        int b = -1;
        for (const auto& [name, crystal] : LoadableCrystals(dir))
            if (!temporary(name) && !history(name)) b = std::max(b, crystal);
        return b;
    };
    // On the writer thread the backup is one write behind the main file, not
    // one save, and in this loop one write spans hundreds of saves: what the
    // backup, and with it a recovery or a replaced record's kept copy, holds
    // is up to one write older. The game accepts losing the saves since the
    // last one it waited for; here those are counted in hundreds of crystals,
    // so "never worse" is a promise of the caller's thread only.
    const bool bestNeverWorse = writes == StoreWrites::OnCaller;
    test::LogCapture log;
    {
        Start s(dir);
        s.record().userId = "aaaaaaaaaaaa";
        s.record().firstGameSceneBoolInt = 1;
        ASSERT_TRUE(s.Play(1));
    }
    std::mt19937 rng(7);
    std::set<std::string> damagedTexts;
    for (int round = 0; round < 36; ++round) {
        const Damage& d = damages[static_cast<std::size_t>(round) % damages.size()];
        SCOPED_TRACE(std::string("round ") + std::to_string(round) + " " + d.name);
        const std::string before = ReadFile(main());
        const std::string bad = d.mangle(before);
        WriteFile(main(), bad);
        const bool loads = SaveData::FromStoredText(bad, nullptr).has_value();
        if (!loads) damagedTexts.insert(bad);
        const int bestBefore = best();
        // What the game must load by itself: the damaged text when it loads, else the backup.
        const int base = loads ? CrystalIn(main()) : CrystalIn(bak());

        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::SetSink([](LogLevel, std::string_view) {});
            Start s(dir, writes);
            int c = s.record().crystal;
            if (!s.Play(c = SaturatingAdd(c, 1)) || !s.Settle()) ::_exit(3);
            if (::write(ready[1], "x", 1) != 1) ::_exit(4);
            for (;;)
                if (!s.Play(c = SaturatingAdd(c, 1))) ::_exit(3);
        }
        ::close(ready[1]);
        char x;
        ASSERT_EQ(::read(ready[0], &x, 1), 1) << "the writer failed before its first save";
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 4000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";

        if (bestNeverWorse) {
            EXPECT_GE(best(), bestBefore) << "a record the game could reach was lost";
        }
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            const std::string text = ReadFile(e.path());
            if (!temporary(name)) {
                EXPECT_TRUE(SaveData::FromStoredText(text, nullptr) || damagedTexts.count(text)) << name << " is torn";
            }
        }
        Start s(dir);
        if (d.recovered) {
            ASSERT_GE(base, 1);
            EXPECT_GT(s.record().crystal, base) << "the writer's first save and all before it are there";
        }
        std::set<std::string> onDisk;
        for (const auto& e : fs::directory_iterator(dir)) onDisk.insert(ReadFile(e.path()));
        for (const std::string& t : damagedTexts) EXPECT_TRUE(onDisk.count(t)) << "a damaged file was deleted";
    }
}

INSTANTIATE_TEST_SUITE_P(Store, KilledGame, ::testing::Values(StoreWrites::OnCaller, StoreWrites::OnWriterThread),
                         [](const auto& info) {
                             return std::string(info.param == StoreWrites::OnCaller ? "OnCaller" : "OnWriterThread");
                         });

}  // namespace
}  // namespace qv
