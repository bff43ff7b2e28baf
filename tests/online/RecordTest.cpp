// The client's records and rules that need no server.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/ModelState.h"
#include "model/SaveData.h"
#include "online/BackendClient.h"
#include "online/PasswordGenerator.h"
#include "online/Protocol.h"
#include "online/ServerApi.h"
#include "online/SeverUserData.h"
#include "Wire.h"
#include "platform/headless/Headless.h"

namespace qv {
namespace {

// Conversion walks the text fields in a fixed order and leaves the loop of work at the first one
// that is present but not an integer, without reporting it. An absent field does not stop it: d
// has no mugenstage, which e shows to be read before boss, and int_boss still becomes 12.
TEST(SeverUserData, SetIntegerDataStopsQuietlyAtTheFirstNonInteger) {
    SeverUserData d;
    d.boss = "12";  // kakera absent
    d.SetIntegerData();
    EXPECT_EQ(d.int_boss, 12);
    EXPECT_EQ(d.int_kakera, 0);

    SeverUserData e;
    e.heroimage = "3";
    e.tenseicount = "-7";
    e.mugenstage = "ten";
    e.tap = "99";
    e.boss = "104";
    e.SetIntegerData();
    EXPECT_EQ(e.int_heroimage, 3);
    EXPECT_EQ(e.int_tenseicount, -7);
    EXPECT_EQ(e.int_mugenstage, 0);
    EXPECT_EQ(e.int_tap, 0) << "everything after the bad text keeps its old value";
    EXPECT_EQ(e.int_boss, 0);

    // Starting from 42 rather than 0 tells "left untouched" apart from "reset to zero". The texts
    // cover a value one above the 32-bit maximum, blanks on either side, hex, a fraction and a
    // doubled sign; none may be read in part, so "5 " does not yield 5.
    for (const char* bad : {"", "2147483648", " 5", "5 ", "0x10", "1.5", "++1"}) {
        SeverUserData f;
        f.int_heroimage = 42;
        f.heroimage = bad;
        f.SetIntegerData();
        EXPECT_EQ(f.int_heroimage, 42) << '"' << bad << '"';
    }
    // One leading plus is accepted although "++1" above is not, and the lowest 32-bit value still
    // fits.
    EXPECT_EQ(ParseInt32("+8"), 8);
    EXPECT_EQ(ParseInt32("-2147483648"), INT32_MIN);
}

TEST(SeverUserData, RecordArraysAreReadByMemberName) {
    // Counts travel as JSON strings while nowtime is a JSON number. The unknown member "extra" is
    // skipped, and the empty object still makes a record, with its fields absent.
    auto list = ParseRecordArray(
        R"([{"uid":"abc","name":"A","boss":"104","kakera":null,"nowtime":1700000000,"extra":[1]},{}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].uid, "abc");
    EXPECT_EQ((*list)[0].boss, "104");
    EXPECT_FALSE((*list)[0].kakera) << "null reads as absent";
    EXPECT_EQ((*list)[0].nowtime, 1700000000);
    EXPECT_FALSE((*list)[1].name);
    // An empty array is a successful parse with no records, so the result holds a value and can be
    // dereferenced.
    EXPECT_TRUE(ParseRecordArray("[]")->empty());
    // One wrong element refuses the whole text, not just that record: a non-object entry, a count
    // sent as a number, nowtime sent as a string or as 2^32, or an array that is never closed.
    for (const char* bad : {"null", "", "<html>", "{}", "[1]", R"([{"tap":5}])", R"([{"nowtime":"5"}])",
                            R"([{"nowtime":4294967296}])", "[{\"uid\":\"a\"}"})
        EXPECT_FALSE(ParseRecordArray(bad)) << bad;
}

TEST(ServerApi, FaultsAreTransportFailures) {
    // The status is fixed at 200, so only the body text decides the results below.
    auto body = [](std::string b) {
        HttpResponse r;
        r.status = 200;
        r.body = std::move(b);
        return r;
    };
    // A body of exactly null has a status of its own, apart from an empty list, which is Ok. The
    // match is case-sensitive: "NULL" is a failure like any other unreadable text.
    EXPECT_EQ(ServerApi::ReadRecords(body("null")).status, FetchStatus::Null);
    EXPECT_EQ(ServerApi::ReadRecords(body("[]")).status, FetchStatus::Ok);
    EXPECT_EQ(ServerApi::ReadRecords(body("Internal error")).status, FetchStatus::Failed);
    EXPECT_EQ(ServerApi::ReadRecords(body("NULL")).status, FetchStatus::Failed);
    // The transport flag outranks the body. With the body "null" alone the result would be Null,
    // so a lost connection would pass for the server's null answer if the body were looked at
    // first.
    HttpResponse down;
    down.transportError = true;
    down.body = "null";
    EXPECT_EQ(ServerApi::ReadRecords(down).status, FetchStatus::Failed);
    EXPECT_TRUE(ServerApi::ReadRank(body("17")).ok);
    EXPECT_EQ(ServerApi::ReadRank(body("17")).rank, 17);
    // A rank must be one whole integer in range; "1.0" and "[3]" are not cut down to the number
    // inside them.
    for (const char* bad : {"", "abc", "1.0", "[3]", "null", "99999999999"}) EXPECT_FALSE(ServerApi::ReadRank(body(bad)).ok) << bad;
}

TEST(PasswordGenerator, TwelveCharactersFromTheAlphabet) {
    std::set<std::string> ids;
    std::set<char> seen;
    // With even draws, 2000 ids of 12 characters make 24000 draws over 36 characters, so leaving
    // one out is practically impossible. Two equal ids among 36^12 possibilities are just as
    // unlikely, which lets both be checked without a fixed seed.
    for (int i = 0; i < 2000; ++i) {
        const std::string id = PasswordGenerator::GeneratePassword(12);
        ASSERT_EQ(id.size(), 12u);
        for (char c : id) {
            ASSERT_NE(PasswordGenerator::passwordChars.find(c), std::string_view::npos) << c;
            seen.insert(c);
        }
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 2000u);
    EXPECT_EQ(seen.size(), 36u) << "every character can be drawn";
    EXPECT_EQ(PasswordGenerator::GeneratePassword(0), "");
}

TEST(Upload, FieldsComeFromTheSavedRecord) {
    SaveData s;
    s.userId = "abcdefghijkl";
    s.heroName = "Mira";
    s.heroAvatarNumber = 4;
    s.preStageCount = 6;
    // Entry 14 competes with mugenStageMax and the larger is sent: 37 against 30 here, then 40
    // against 37 further down.
    s.stageNumberList[14] = 37;
    s.mugenStageMax = 30;
    s.totalTapCount = 1234;
    s.setBossNumber = 103;
    // Both lists hold a different amount at index 3 to show which one is read. Boss 103 takes the
    // area list at 103 - 100 = 3 and sends 9; boss 3 takes the plain list and sends 2.
    s.areaBossKakeraList[3] = KakeraData{0, 9};
    s.bossKakeraList[3] = KakeraData{0, 2};
    s.crystal = 55;
    // The order is battles, wins, losses.
    s.pvpResultList = {5, 3, 2};
    const auto fields = ServerApi::UploadFields(BackendClient::MakeUpload(s, 2));
    const FormFields expected = {{"uid", "abcdefghijkl"}, {"name", "Mira"}, {"heroimage", "4"}, {"tenseicount", "6"},
                                 {"mugenstage", "37"},    {"kakin", "0"},   {"tap", "1234"},    {"boss", "103"},
                                 {"kakera", "9"},         {"crystal", "55"}, {"battle", "5"},    {"win", "3"},
                                 {"lose", "2"},           {"localnum", "2"}};
    EXPECT_EQ(fields, expected);

    s.setBossNumber = 3;
    s.mugenStageMax = 40;
    const auto stage = BackendClient::MakeUpload(s, 0);
    EXPECT_EQ(stage.kakera, "2");
    EXPECT_EQ(stage.mugenstage, "40");
    s.setBossNumber = 7;  // no fragment record yet
    EXPECT_EQ(BackendClient::MakeUpload(s, 0).kakera, "0");
}

TEST(Upload, ABoundedRecordIsOneTheServerAccepts) {
    // Every count at either end of the int range, every index out of its
    // table: once loaded (bounded), the record's upload passes the server's
    // own checks instead of being refused with no word to the player.
    for (const char* boss : {"-9", "150", "2147483647"}) {
        // The id and name are valid, so a refusal could only come from the numbers. The -8 sits at
        // index 14 of stageNumberList, the entry the upload compares with mugenStageMax, so both
        // sources of mugenstage are negative. The boss value is appended as a bare JSON number.
        const std::string text =
            std::string(R"({"userId":"abcdefghijkl","heroName":"Ann","heroAvatarNumber":2147483647,)"
                        R"("preStageCount":-2147483648,"mugenStageMax":-1,"totalTapCount":-5,)"
                        R"("crystal":-2147483648,"pvpResultList":[-1,-2,-3],"bossKakeraList":[{"kakera":-4}],)"
                        R"("areaBossKakeraList":[{"kakera":-4}],"stageNumberList":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,-8],)"
                        R"("setBossNumber":)") +
            boss + "}";
        auto s = SaveData::FromStoredText(text, nullptr);
        ASSERT_TRUE(s);
        // Bounding is a separate step after parsing and has to come before MakeUpload, which
        // builds the form from the record as it then stands.
        s->BoundLoaded();
        std::map<std::string, std::string> form;
        for (const auto& [k, v] : ServerApi::UploadFields(BackendClient::MakeUpload(*s, 1))) form[k] = v;
        const auto parsed = server::ParseUpload(form);
        EXPECT_TRUE(parsed.upload) << boss << ": " << parsed.error;
    }
}

TEST(Upload, NamesAreCutToWhatTheServerTakes) {
    EXPECT_EQ(ClampName("HERO"), "HERO");
    EXPECT_EQ(ClampName(std::string(40, 'x')), std::string(32, 'x'));
    std::string wide;
    // The limit counts characters, not bytes. This character takes three bytes in UTF-8, so 32 of
    // them are 96 bytes; a cut at 32 bytes would split one in the middle.
    for (int i = 0; i < 40; ++i) wide += "\xE5\x8B\x87";
    EXPECT_EQ(ClampName(wide), wide.substr(0, 96));
    // Tab and newline are dropped. 0xC3 opens a two-byte sequence, but "(" cannot continue it, so
    // only the stray byte goes and the bracket stays.
    EXPECT_EQ(ClampName("a\tb\n\xC3(c"), "ab(c");
    // A practice opponent's name is no player's: a saved one uploads changed.
    EXPECT_EQ(ClampName("Practice 12"), "Practice_12");
    EXPECT_TRUE(protocol::IsValidName(ClampName("Practice 12")));
}

TEST(Upload, OneCharacterRuleForTheNameFieldAndTheServer) {
    // The accepted samples include an emoji above 16 bits and the plain space. The refused ones
    // are control characters, the line separator, text-direction controls, zero-width characters
    // and code points that Unicode reserves as noncharacters.
    const struct {
        char32_t cp;
        bool accepted;
    } cases[] = {{U'A', true},     {U'\u3042', true}, {U'\uD55C', true},  {0x1F600, true}, {U' ', true},
                 {0x09, false},    {0x85, false},     {0x2028, false},    {0x202E, false}, {0x2067, false},
                 {0xFEFF, false},  {0xFFFE, false},   {0x10FFFF, false},  {0xFDD0, false},
                 {0x200B, false},  {0x200D, false},   {0x2060, false}};
    for (const auto& c : cases) EXPECT_EQ(protocol::IsAcceptedNameChar(c.cp), c.accepted) << std::hex << static_cast<unsigned>(c.cp);

    // A name saved with refused characters is cleaned on the way, never refused.
    SaveData s;
    s.userId = "abcdefghijkl";
    s.heroName = "A\u202Eb\u3042\u2066";
    std::map<std::string, std::string> form;
    for (const auto& [k, v] : ServerApi::UploadFields(BackendClient::MakeUpload(s, 1))) form[k] = v;
    const auto parsed = server::ParseUpload(form);
    ASSERT_TRUE(parsed.upload) << parsed.error;
    EXPECT_EQ(parsed.upload->name, "Ab\u3042");
    // Putting the raw name back into the otherwise accepted form shows that the cleaning in
    // MakeUpload is what gets it through; the server refuses such a name rather than repairing it.
    form["name"] = s.heroName;
    EXPECT_EQ(server::ParseUpload(form).error, "bad name");
}

TEST(FightPost, AddsThisFightToTheCountsRead) {
    SeverUserData d;
    d.battle = "4";
    d.win = "1";
    d.lose = "3";
    // The counts belong to the opponent, and the second argument picks which one grows: 0 adds a
    // win, 1 adds a loss. From 4/1/3, a 0 gives 5/2/3.
    auto opponentWon = BackendClient::MakeFightPost(d, 0);
    ASSERT_TRUE(opponentWon);
    EXPECT_EQ(opponentWon->battle, 5);
    EXPECT_EQ(opponentWon->win, 2);
    EXPECT_EQ(opponentWon->lose, 3);
    auto opponentLost = BackendClient::MakeFightPost(d, 1);
    EXPECT_EQ(opponentLost->win, 1);
    EXPECT_EQ(opponentLost->lose, 4);
    SeverUserData blank;
    EXPECT_EQ(BackendClient::MakeFightPost(blank, 1)->battle, 1) << "absent counts are 0";
    // An unreadable count yields no post at all, even when the result would only have raised the
    // losses.
    blank.win = "x";
    EXPECT_FALSE(BackendClient::MakeFightPost(blank, 1));
}

TEST(NoServer, AnEmptyAddressSendsNothingAndEveryCallFailsAtOnce) {
    // A run that names no server (the headless default): nothing goes out,
    // and each routine takes its transport-failure path inside the call, so
    // the start fetch opens the battle at once with local values.
    ModelState game;
    class Store final : public IPreferenceStore {
    public:
        std::optional<std::string> GetString(const std::string& k) override {
            auto it = v.find(k);
            return it == v.end() ? std::nullopt : std::optional(it->second);
        }
        void SetString(const std::string& k, std::string value) override { v[k] = std::move(value); }
        void DeleteKey(const std::string& k) override { v.erase(k); }
        bool Flush() override { return true; }
        std::map<std::string, std::string> v;
    } store;
    SaveData::Bind(&store);
    BackendClient::EnsureUserId();

    // This handler would answer with a valid record and a different nowtime, so a request that did
    // go out would show up in the time checks below.
    FakeHttpClient http([](const FakeHttpClient::Request&) {
        HttpResponse r;
        r.status = 200;
        r.body = R"([{"uid":"abcdefghijkl","nowtime":1766000000}])";
        return r;
    });
    ServerApi api(http, "");
    EXPECT_FALSE(api.HasServer());
    BackendClient client(api);
    int opened = 0, status = -1, ranked = 0;
    client.StartFetch(1234567, [&] { ++opened; });
    EXPECT_EQ(opened, 1) << "answered inside the call";
    EXPECT_FALSE(client.isServerDataGot);
    // The time passed to StartFetch stands in for the server's and also reaches the save record.
    EXPECT_EQ(client.userData.nowtime, 1234567);
    EXPECT_EQ(SaveData::Instance().oldPlayTime, 1234567);
    client.PostMyData(1);
    client.GetTaisenData([&](int s) { status = s; });
    EXPECT_EQ(status, kTaisenFailed);
    client.GetMyJyuni([&] { ++ranked; });
    client.PostTaisenAiteResult("abcdefghijkl", 0);
    // Polling gives anything queued a chance to be answered before the checks. GetMyJyuni then
    // still has not run its callback, unlike GetTaisenData, which reports its failure through it.
    http.Poll();
    EXPECT_EQ(ranked, 0);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(http.Requests().empty()) << http.Requests().front().url;
}

}  // namespace
}  // namespace qv
