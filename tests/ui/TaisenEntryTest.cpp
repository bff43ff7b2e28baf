// The PvP entry dialog (free entry and its hour, the paid entry, a failed or
// late opponent list) and the ranking dialog (places, rows, the player's row,
// fetched once until the app comes back from the background), in the whole
// headless game with a fake server.
#include <algorithm>
#include <cmath>
#include <string>

#include "../model/LogCapture.h"
#include "MenuFixture.h"
#include "ui/RankingPanel.h"
#include "ui/TaisenKakuninPanel.h"
#include "ui/UiKit.h"

namespace qv::test {
namespace {

const std::string kEntry = kDialogs + "/TaisenKakuninPanel";
const std::string kCover = kEntry + "/CoolDownBG";
const std::string kRanking = kDialogs + "/RankingPanel";
const std::string kRows = kRanking + "/ContentParent";
const std::string kMine = kRanking + "/MyRow/MyRankingContent";

std::string Row(int i) { return kRows + "/Row" + std::to_string(i); }

// A server that knows nobody's own record, answers the opponent list while
// `listOk`, and serves the player's rank and a ranking of `rankingSize`
// records whose reincarnation counts fall by one every two records.
struct FakeServer {
    bool listOk = true;
    // Counts from zero: 4 is shown as "5." and 0 as "1.".
    int rank = 4;
    int rankingSize = 30;

    void Serve(FakeHttpClient& http) {
        // The handler keeps a pointer to this server and reads its fields at each request, so a
        // test can change the answers in mid-game. The server must outlive the game that asks,
        // which is why the tests declare it first.
        http.SetHandler([this](const FakeHttpClient::Request& r) {
            HttpResponse res;
            res.status = 200;
            res.body = "null";
            if (r.url.find("taisendata_get.php") != std::string::npos) {
                if (listOk)
                    res.body = R"([{"uid":"rival","name":"Rival","boss":"0","kakera":"0","tenseicount":"3"}])";
                else
                    res.transportError = true;
            } else if (r.url.find("myRanking_get.php") != std::string::npos) {
                res.body = std::to_string(rank);
            } else if (r.url.find("rankingdata_get.php") != std::string::npos) {
                res.body = Ranking();
            }
            return res;
        });
    }
    // Numbers are sent as texts. The integer division gives records 0 and 1 the count 100 and
    // records 2 and 3 the count 99, so each pair shares a place, while tap and mugenstage differ
    // for every record.
    std::string Ranking() const {
        std::string s = "[";
        for (int i = 0; i < rankingSize; ++i) {
            if (i) s += ",";
            s += R"({"uid":"p)" + std::to_string(i) + R"(","name":"P)" + std::to_string(i) + R"(","heroimage":")" +
                 std::to_string(i % 3) + R"(","tenseicount":")" + std::to_string(100 - i / 2) + R"(","tap":")" +
                 std::to_string(1000 + i) + R"(","mugenstage":")" + std::to_string(50 + i) + R"("})";
        }
        return s + "]";
    }
};

struct EntryGame : MenuGame {
    explicit EntryGame(const std::string& name, FakeServer* server = nullptr) : MenuGame(name) {
        // Installed before Enter, so that requests made while the game starts are answered too.
        if (server) server->Serve(http);
        Enter();
    }
    TaisenKakuninPanel& entry() { return *dialogs().taisenKakuninPanel; }
    RankingPanel& ranking() { return *dialogs().rankingPanel; }
    double Realtime() { return engine().time().realtimeSinceStartup; }
    // Steps until the real-time counter's fraction of a second lies in [from, from + 0.1).
    void ToFraction(double from) {
        // Tests cut the counter to whole seconds to predict a saved time. Starting at a known
        // fraction keeps the second from turning between that prediction and the moment the game
        // reads its clock.
        ASSERT_TRUE(StepUntil([&] {
            const double f = Realtime() - std::floor(Realtime());
            return f >= from && f < from + 0.1;
        }, 2));
    }
    void OpenEntry() {
        dialogs().OpenTaisenKakuninPanel();
        Seconds(0.45);  // the pop-open: presses reach the dialog at full size
    }
    void OpenRanking() {
        dialogs().OpenRankingPanel();
        Frames(3);  // the rank, then the ranking, a poll each
    }
    // Matches a part of the address and counts repeats, so it tells a second request from an
    // answer that was reused.
    int Asked(const std::string& what) const {
        return static_cast<int>(std::count_if(http.Requests().begin(), http.Requests().end(),
                                              [&](const auto& r) { return r.url.find(what) != std::string::npos; }));
    }
    bool InField() { return engine().scenes().ActiveScene() == "Taisen"; }
};

TEST(TaisenEntry, FreeEntryStartsAnHourThatOutlastsARestart) {
    FakeServer server;
    EntryGame g("taisen-free", &server);
    g.save().isTaisenEndBoolInt = 1;
    const int crystals = g.save().crystal;
    g.OpenEntry();
    EXPECT_FALSE(g.Active(kCover));
    EXPECT_FALSE(g.Active(kEntry + "/LoadingPanel"));
    // Starts at 0.2 to 0.3 of a second. The entry may take up to 0.5 s more, which ends near 0.8,
    // still inside the second that t is computed from.
    g.ToFraction(0.2);
    const std::int64_t t = kServerTime + static_cast<std::int64_t>(g.Realtime());
    ASSERT_TRUE(g.Press(kEntry + "/FreeButton"));
    ASSERT_TRUE(g.StepUntil([&] { return g.save().isTaisenEndBoolInt == 0; }, 0.5));
    // The hour runs from the whole second of the entry, and a free entry costs no crystals.
    EXPECT_EQ(g.save().taisenPlayTime, t + 3600);
    EXPECT_EQ(g.save().crystal, crystals);
    EXPECT_TRUE(g.Active("BattleCanvas/TranditionPanel"));
    EXPECT_TRUE(g.Active(kEntry)) << "the dialog stays for the cover's first half second";
    g.Seconds(0.55);
    EXPECT_FALSE(g.Active(kDialogs));
    ASSERT_TRUE(g.StepUntil([&] { return g.InField(); }, 2));

    // Saved: ten minutes later the countdown starts at about 3000 s.
    g.Restart(600);
    g.Enter();
    g.OpenEntry();
    EXPECT_TRUE(g.Active(kCover));
    EXPECT_FALSE(g.engine().Press(kEntry + "/FreeButton")) << "the cover takes the press meant for the free entry";
    // The hour counted from the whole second of the entry, the clocks now at
    // 600 s and the new game's own seconds.
    const double expected = 3000.0 + static_cast<double>(t - kServerTime) - g.Realtime();
    // An entry at second 12 of the first run, looked at 3 s into the second, would leave 3600 + 12
    // - 600 - 3 = 3009 s.
    EXPECT_NEAR(g.entry().sa, expected, 0.01);
    EXPECT_EQ(g.Text(kCover + "/CoolTimeText"), ui::MinSec(g.entry().sa));
}

TEST(TaisenEntry, PaidEntryNeedsTenCrystalsAndLeavesTheHour) {
    FakeServer server;
    EntryGame g("taisen-paid", &server);
    g.ToFraction(0.5);
    // The cast drops a fraction of 0.5 to 0.6, so an end 3726 s after the whole second is a little
    // under 3725.5 s away.
    const int saved = static_cast<int>(kServerTime + static_cast<std::int64_t>(g.Realtime()) + 3726);
    g.save().taisenPlayTime = saved;  // 3725.4 .. 3725.5 s left
    // One crystal short of the price of ten.
    g.save().crystal = 9;
    g.OpenEntry();
    // 62 * 60 + 5 = 3725 s, what is left once the opening has taken its 0.45 s.
    EXPECT_EQ(g.Text(kCover + "/CoolTimeText"), "62:05") << "minutes do not wrap at the hour";
    EXPECT_FALSE(g.Pressable(kCover + "/CoolButton"));
    // Pressed in spite of being disabled, to show that no request goes out.
    g.Press(kCover + "/CoolButton");
    g.Frames(2);
    EXPECT_EQ(g.Asked("taisendata_get"), 0);

    // The price is looked at when the dialog opens.
    g.save().crystal = 10;
    // Ten crystals are enough, but the open dialog keeps the state it took at nine; closing and
    // opening it brings the button to life.
    EXPECT_FALSE(g.Pressable(kCover + "/CoolButton"));
    g.dialogs().CloseDialogPanel();
    g.OpenEntry();
    ASSERT_TRUE(g.Pressable(kCover + "/CoolButton"));
    ASSERT_TRUE(g.Press(kCover + "/CoolButton"));
    ASSERT_TRUE(g.StepUntil([&] { return g.save().crystal == 0; }, 0.5));
    // A paid entry takes its ten crystals and leaves the running hour as it was, instead of
    // starting a new one.
    EXPECT_EQ(g.save().taisenPlayTime, saved);
    EXPECT_EQ(g.Text(kFooter + "/Bar/CrystalText"), "0");
    ASSERT_TRUE(g.StepUntil([&] { return g.InField(); }, 2));
}

TEST(TaisenEntry, CountdownEndsAndShowsTheFreeEntry) {
    EntryGame g("taisen-countdown");
    // The end is more than 1 s away whatever the current fraction. Opening takes 0.45 s, so the
    // cover is still up when it is first checked.
    g.save().taisenPlayTime = static_cast<int>(kServerTime + static_cast<std::int64_t>(g.Realtime()) + 2);
    g.OpenEntry();
    ASSERT_TRUE(g.Active(kCover));
    ASSERT_TRUE(g.StepUntil([&] { return !g.Active(kCover); }, 3));
    EXPECT_FALSE(g.entry().isCooling);
    // Exactly zero: the remaining time stops there and does not run on below it.
    EXPECT_EQ(g.entry().sa, 0);
    EXPECT_EQ(g.Text(kCover + "/CoolTimeText"), "");
    EXPECT_TRUE(g.Pressable(kEntry + "/FreeButton"));
}

TEST(TaisenEntry, NoListSpendsNothingAndMayBeAskedAgain) {
    FakeServer server;
    server.listOk = false;
    EntryGame g("taisen-fail", &server);
    // An hour still running keeps the cover up, and with it the paid button this test presses.
    g.save().taisenPlayTime = static_cast<int>(kServerTime + 1000);
    g.save().crystal = 25;
    g.save().isTaisenEndBoolInt = 1;
    g.OpenEntry();
    ASSERT_TRUE(g.Press(kCover + "/CoolButton"));
    ASSERT_TRUE(g.StepUntil([&] { return g.Active(kEntry + "/ErrorPanel"); }, 0.5));
    EXPECT_EQ(g.Text(kEntry + "/ErrorPanel/Text"), "Could not reach the server.");
    // Crystals, hour and flag are changed only by an entry that goes through, so a failed request
    // leaves all three alone.
    EXPECT_EQ(g.save().crystal, 25);
    EXPECT_EQ(g.save().taisenPlayTime, kServerTime + 1000);
    EXPECT_EQ(g.save().isTaisenEndBoolInt, 1);
    EXPECT_FALSE(g.Active("BattleCanvas/TranditionPanel"));
    ASSERT_TRUE(g.Press(kCover + "/CoolButton"));
    g.Frames(2);
    // The second press sent a second request, so a failure does not leave the dialog waiting for
    // the first.
    EXPECT_EQ(g.Asked("taisendata_get"), 2);

    // Reopening clears the error; crystals spent elsewhere while the list was
    // on its way refuse the paid entry instead of going negative.
    server.listOk = true;
    g.dialogs().CloseDialogPanel();
    g.OpenEntry();
    EXPECT_FALSE(g.Active(kEntry + "/ErrorPanel"));
    ASSERT_TRUE(g.Press(kCover + "/CoolButton"));
    // Changed after the press and before the answer. The button was enabled for 25 crystals, so
    // only a second look at the balance when the list arrives can refuse the entry.
    g.save().crystal = 4;
    LogCapture log;
    g.Frames(3);
    EXPECT_TRUE(g.Active(kEntry + "/ErrorPanel"));
    EXPECT_EQ(g.save().crystal, 4);
    EXPECT_EQ(g.save().isTaisenEndBoolInt, 1);
    EXPECT_FALSE(g.Active("BattleCanvas/TranditionPanel"));
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("paid PvP entry refused") != std::string::npos; }));
}

TEST(TaisenEntry, AnAnswerForAClosedOrReopenedDialogStartsNothing) {
    FakeServer server;
    EntryGame g("taisen-late", &server);
    g.save().isTaisenEndBoolInt = 1;
    g.OpenEntry();
    g.entry().GetTaisenData(0);  // asked; answered on the next poll
    // First case: the dialog is closed while its request is under way, and the frames that follow
    // let the answer come in.
    g.dialogs().CloseDialogPanel();
    g.Frames(3);
    g.OpenEntry();
    g.entry().GetTaisenData(0);
    // Second case: opened again without being closed. The dialog is visible when the answer comes,
    // so visibility alone cannot decide; the answer belongs to the earlier opening and must be
    // dropped.
    g.dialogs().OpenTaisenKakuninPanel();
    g.Frames(5);
    // Both requests did go out, so the unchanged record below comes from ignored answers and not
    // from questions never asked.
    EXPECT_EQ(g.Asked("taisendata_get"), 2);
    EXPECT_EQ(g.save().isTaisenEndBoolInt, 1);
    EXPECT_EQ(g.save().taisenPlayTime, 0);
    EXPECT_FALSE(g.Active("BattleCanvas/TranditionPanel"));
    EXPECT_TRUE(g.Active(kEntry));
}

TEST(Ranking, EqualCountsShareAPlace) {
    using T = SeverUserData::Text;
    // A place is one more than the number of records ahead of the first equal one: the 9s start
    // behind two records and are all third, and the 3 has five ahead of it and is sixth.
    const struct {
        std::vector<T> counts;
        std::vector<int> places;
    } cases[] = {
        {{"12", "12", "9", "9", "9", "3"}, {1, 1, 3, 3, 3, 6}},
        {{"5", "4", "3"}, {1, 2, 3}},
        {{"", "", "7"}, {1, 1, 3}},                  // the first record has a place of its own
        {{std::nullopt, "", "1"}, {1, 1, 3}},        // absent reads as empty
        {{"7", "07"}, {1, 2}},                       // texts, not numbers
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(RankingPlaces(c.counts), c.places) << c.counts.size();

    EXPECT_EQ(RankingHeroSprite(T{"3"}), "Hero/3#1");
    // Absent, negative, too large, a path, or digits followed by a letter: each falls back to hero
    // 0, so text from the server never becomes part of a sprite name unchecked.
    for (const T& bad : {T{}, T{"-1"}, T{"50"}, T{"../UI/panel"}, T{"2x"}})
        EXPECT_EQ(RankingHeroSprite(bad), "Hero/0#1") << bad.value_or("<absent>");
}

TEST(Ranking, FillsTheRowsOnceUntilTheAppReturns) {
    FakeServer server;
    EntryGame g("ranking-rows", &server);
    SaveData& sd = g.save();
    // Each value differs from the others, so a column filled from the wrong field shows. The 40 is
    // there to differ from the 65 that the row must display.
    sd.totalTapCount = 777;
    sd.heroName = "Me";
    sd.stageNumberList[14] = 40;
    sd.mugenStageMax = 65;
    sd.preStageCount = 9;
    sd.heroAvatarNumber = 7;
    g.dialogs().OpenRankingPanel();
    EXPECT_FALSE(g.Active(Row(0))) << "rows wait for the answer";
    g.Frames(3);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(g.Active(Row(i))) << i;
    // The server sends 30 records but only 20 rows are made; the next one does not exist at all,
    // rather than being hidden.
    EXPECT_EQ(g.engine().Find(Row(20)), nullptr);
    // 20 rows * 43 + 6 = 866, the same sum as for five rows further down.
    EXPECT_EQ(g.engine().Find(kRows)->size.y, 866);
    EXPECT_EQ(g.Text(Row(0) + "/RankText"), "1.");
    EXPECT_EQ(g.Text(Row(1) + "/RankText"), "1.");
    EXPECT_EQ(g.Text(Row(2) + "/RankText"), "3.");
    // Records 18 and 19 share the count 91, so the last row shows 19 and not 20.
    EXPECT_EQ(g.Text(Row(19) + "/RankText"), "19.");
    EXPECT_EQ(g.Text(Row(5) + "/NameText"), "P5");
    // For record 5: 100 - 5 / 2 = 98, then 1000 + 5 taps, 50 + 5 for mugenstage, and hero 5 % 3 =
    // 2.
    EXPECT_EQ(g.Text(Row(5) + "/TenseiText"), "98");
    EXPECT_EQ(g.Text(Row(5) + "/TapText"), "1005");
    EXPECT_EQ(g.Text(Row(5) + "/MugenText"), "55");
    EXPECT_EQ(g.Sprite(Row(5) + "/HeroImage"), "Hero/2#1");
    EXPECT_EQ(g.engine().Find(Row(1))->pos.y - g.engine().Find(Row(0))->pos.y, RankingPanel::kRowHeight);

    EXPECT_EQ(g.Text(kMine + "/RankText"), "5.");
    EXPECT_EQ(g.Text(kMine + "/NameText"), "Me");
    EXPECT_EQ(g.Text(kMine + "/TenseiText"), "9");
    EXPECT_EQ(g.Text(kMine + "/TapText"), "777");
    EXPECT_EQ(g.Text(kMine + "/MugenText"), "65");
    EXPECT_EQ(g.Sprite(kMine + "/HeroImage"), "Hero/7#1");

    // Shown again without asking.
    g.Seconds(0.45);
    ASSERT_TRUE(g.Press(kRanking + "/CloseButton"));
    EXPECT_FALSE(g.Active(kDialogs));
    g.OpenRanking();
    EXPECT_EQ(g.Asked("rankingdata_get"), 1);
    EXPECT_TRUE(g.Active(Row(19)));

    // Back from the background: asked again, and a shorter ranking hides the rest.
    server.rankingSize = 5;
    server.rank = 0;
    g.dialogs().CloseDialogPanel();
    // Sent while the dialog is closed: it only makes the fetched ranking stale, and the next
    // opening asks again.
    g.cc().events.resumed.Emit();
    g.OpenRanking();
    EXPECT_EQ(g.Asked("rankingdata_get"), 2);
    EXPECT_TRUE(g.Active(Row(4)));
    // Rows 5 to 19 were filled by the first answer and must not stay visible with their old
    // records.
    EXPECT_FALSE(g.Active(Row(5)));
    EXPECT_EQ(g.engine().Find(kRows)->size.y, 5 * 43 + 6);
    EXPECT_EQ(g.Text(kMine + "/RankText"), "1.");
}

TEST(Ranking, NoAnswerLeavesTheRowsHiddenAndAsksAgain) {
    // No fake server is passed, so the dialog gets no ranking to show.
    EntryGame g("ranking-offline");
    g.OpenRanking();
    EXPECT_FALSE(g.Active(Row(0)));
    EXPECT_FALSE(g.Active(kMine));
    // Static, so it outlasts a closed dialog; it stays false without an answer, which lets the
    // next opening ask again.
    EXPECT_FALSE(RankingPanel::isGotContent);
    g.dialogs().CloseDialogPanel();
    g.OpenRanking();
    // Counts the rank request because it is the first of the two that an opening sends.
    EXPECT_EQ(g.Asked("myRanking_get"), 2);
}

}  // namespace
}  // namespace qv::test
