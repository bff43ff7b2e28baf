// The hero profile (name, level, avatar cells, the avatar bonus), wearing an
// avatar, renaming through the text input with an input method's composition,
// and the achievements card, in the whole headless game.
#include <string>

#include "MenuFixture.h"
#include "model/GameClock.h"
#include "model/Localize.h"
#include "ui/HeroStatusPanel.h"
#include "ui/JissekiPrefab.h"
#include "ui/Menu0.h"
#include "ui/UiKit.h"

namespace qv::test {
namespace {

// Opens the profile dialog the way a player does and checks what it shows against the save record,
// from the avatar cells to the rename field and the achievements card. ProfileGame carries the
// shared steps: it enters the game on construction, opens the dialogs and feeds text events to the
// engine. Typing goes through the engine's event queue and takes effect when a frame runs, so the
// checks follow a frame. The achievement texts are also tested through their plain functions,
// without a game.
const std::string kProfile = kDialogs + "/HeroStatusPanel";
const std::string kRename = kProfile + "/ChangeNamePanel";
const std::string kInput = kRename + "/InputField";
const std::string kCard = "BattleCanvas/JissekiPrefab/Card";

std::string Cell(int n) { return kProfile + "/AvatarParent/Avatar" + std::to_string(n); }

using K = TextInputEvent::Kind;

// An ASSERT that fails inside a helper leaves only that helper, not the test that called it, and
// it needs a void return type. That is why the opening steps return nothing.
struct ProfileGame : MenuGame {
    explicit ProfileGame(const std::string& name) : MenuGame(name) { Enter(); }
    // Through the hero row's profile button, as the player opens it.
    void OpenProfile() {
        OpenMenu(0);
        ASSERT_TRUE(PressInList(0, "HeroContent", "HeroImage"));
        Seconds(0.5);
        ASSERT_TRUE(Active(kProfile));
    }
    Color ColorOf(const std::string& path) { return engine().Find(path)->image->color; }
    TextInputWidget& input() { return *engine().Find(kInput)->input; }
    // Each event gets a frame of its own, so its effect can be checked before the next one. The
    // cursor counts characters of the composition, not bytes.
    void Type(K kind, const std::string& text = {}, int cursor = 0) {
        engine().PushTextInput({kind, text, cursor});
        Frames(1);
    }
    void OpenRename() {
        ASSERT_TRUE(Press(kProfile + "/ChangeNameButton"));
        ASSERT_TRUE(Active(kRename));
    }
    // Forty is well above the twelve characters the field keeps, and Backspace on an empty field
    // changes nothing. All of them are handled in one frame.
    void ClearInput() {
        for (int i = 0; i < 40; ++i) engine().PushTextInput({K::Backspace, {}});
        Frames(1);
    }
};

// Exact comparison, alpha included. It suits colours assigned whole from the AvatarImage
// constants; a blended colour would need a tolerance.
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(HeroProfile, ANewRecordShowsTheHeroWithOneAvatarWorn) {
    ProfileGame g("hero-new");
    g.OpenProfile();
    EXPECT_EQ(g.Text(kProfile + "/HeroNameText"), "HERO");
    EXPECT_EQ(g.Text(kProfile + "/HeroRateText"), "0 %");
    EXPECT_EQ(g.Text(kProfile + "/GetAvatarAmountText"), "1/30");
    EXPECT_EQ(g.Text(kProfile + "/StatusText").substr(0, 2), "1\n");
    EXPECT_EQ(g.Sprite(kProfile + "/HeroImageFrame/HeroImage"), AvatarSprite(0));
    // Avatar 0: owned, worn, pressable; avatar 1: a silhouette that cannot be pressed.
    EXPECT_TRUE(Same(g.ColorOf(Cell(0)), AvatarImage::selectColor));
    // The cell's own colour tells whether the avatar is worn, the Image child's colour whether it
    // is owned. The two are independent, hence avatar 1's white cell around a dark image.
    EXPECT_TRUE(Same(g.ColorOf(Cell(0) + "/Image"), AvatarImage::whiteColor));
    EXPECT_TRUE(g.Pressable(Cell(0)));
    EXPECT_TRUE(Same(g.ColorOf(Cell(1)), AvatarImage::whiteColor));
    EXPECT_TRUE(Same(g.ColorOf(Cell(1) + "/Image"), AvatarImage::darkColor));
    EXPECT_FALSE(g.Pressable(Cell(1)));
}

TEST(HeroProfile, WearingAnOwnedAvatarRecoloursTheCellsAndTheFieldHeroFollows) {
    ProfileGame g("hero-wear");
    // The flag makes the cell pressable, while the separate amount below drives the count and the
    // bonus. A test that needs both has to set both.
    g.save().heroAvatarGetBoolIntList[3] = 1;
    g.save().getAvatarAmount = 3;
    g.OpenProfile();
    // Each avatar beyond the first adds 100 %: one gives 0 %, three give (3 - 1) * 100 = 200 %.
    EXPECT_EQ(g.Text(kProfile + "/HeroRateText"), "200 %");
    EXPECT_EQ(g.Text(kProfile + "/GetAvatarAmountText"), "3/30");
    int fieldUpdates = 0;
    // The connection lasts as long as link does. The counter is declared first, so it outlives the
    // handler that refers to it.
    auto link = g.dialogs().events.avatarChanged.ConnectScoped([&] { ++fieldUpdates; });

    ASSERT_TRUE(g.Press(Cell(3)));
    EXPECT_EQ(g.save().heroAvatarNumber, 3);
    EXPECT_EQ(fieldUpdates, 1);
    EXPECT_TRUE(Same(g.ColorOf(Cell(3)), AvatarImage::selectColor));
    EXPECT_TRUE(Same(g.ColorOf(Cell(0)), AvatarImage::whiteColor));
    EXPECT_EQ(g.Sprite(kProfile + "/HeroImageFrame/HeroImage"), AvatarSprite(3));

    // An avatar not owned: its press is refused, also when made by a script.
    g.dialogs().heroStatusPanel->avatarImageList[5]->PressChangeButton();
    EXPECT_EQ(g.save().heroAvatarNumber, 3);
    // A refused press must not raise the event either, so the count stays at one.
    EXPECT_EQ(fieldUpdates, 1);

    // Reopened, the cells are the same ones, coloured for the avatar worn.
    g.dialogs().CloseDialogPanel();
    g.OpenProfile();
    // Reopening must reuse the cells; building them again would leave 60 in the list.
    EXPECT_EQ(g.dialogs().heroStatusPanel->avatarImageList.size(), 30u);
    EXPECT_TRUE(Same(g.ColorOf(Cell(3)), AvatarImage::selectColor));
}

TEST(HeroProfile, RenameTakesTheInputMethodsCommittedTextNotItsComposition) {
    ProfileGame g("hero-rename-ime");
    g.OpenProfile();
    g.OpenRename();
    EXPECT_EQ(g.engine().FocusedInput(), g.engine().Find(kInput)) << "the input takes the keyboard at once";
    EXPECT_EQ(g.input().text, "HERO");
    g.ClearInput();

    // Composing: shown after the text with its caret, not part of it yet;
    // Backspace and Enter belong to the input method meanwhile.
    g.Type(K::Commit, "A");
    g.Type(K::Editing, "ゆうしゃ", 2);
    EXPECT_EQ(g.input().text, "A");
    EXPECT_EQ(g.input().composition, "ゆうしゃ");
    // The caret stands after two of the four characters. Each takes three bytes in UTF-8, so the
    // byte position is 6, not 2.
    EXPECT_EQ(CompositionCaretBytes(g.input()), std::string("ゆう").size());
    g.Type(K::Backspace);
    g.Type(K::Enter);
    EXPECT_EQ(g.input().text, "A");
    EXPECT_TRUE(g.input().focused);
    g.Type(K::Commit, "勇者");
    EXPECT_EQ(g.input().text, "A勇者");
    EXPECT_EQ(g.input().composition, "");

    // Pressing OK mid-composition keeps only what was committed.
    g.Type(K::Editing, "さま", 2);
    ASSERT_TRUE(g.Press(kRename + "/OkButton"));
    EXPECT_EQ(g.save().heroName, "A勇者");
    EXPECT_EQ(g.Text(kProfile + "/HeroNameText"), "A勇者");
    EXPECT_FALSE(g.Active(kRename));
    EXPECT_EQ(g.engine().FocusedInput(), nullptr);
    EXPECT_EQ(g.input().composition, "");

    // Closed under it, the hidden field takes no more typing.
    g.OpenRename();
    g.Type(K::Editing, "な", 1);
    g.dialogs().CloseDialogPanel();
    // Closing the whole dialog drops both the focus and the unfinished composition, so this commit
    // has no field to go to. The text stays the saved name the field was opened with.
    g.Type(K::Commit, "な");
    EXPECT_EQ(g.engine().FocusedInput(), nullptr);
    EXPECT_EQ(g.input().text, "A勇者");
    EXPECT_EQ(g.input().composition, "");
}

TEST(HeroProfile, TheNameFieldKeepsTwelveAcceptedCharacters) {
    ProfileGame g("hero-rename-limits");
    g.OpenProfile();
    struct Case {
        const char* what;
        std::vector<TextInputEvent> events;
        std::string clipboard;
        std::string name;
    };
    // The first case is 10 + 3 = 13 characters, so the last one is cut; counting bytes would cut
    // earlier. Some literals are split because a hex escape takes in every hex digit after it, and
    // the c of "cd" would become part of the escape.
    const Case cases[] = {
        {"cut at 12 code points", {{K::Commit, "ABCDEFGHIJ"}, {K::Commit, "한국어"}}, "", "ABCDEFGHIJ한국"},
        {"a refused character is dropped",
         {{K::Commit, "ab\xE2\x80\xAE" "cd"}, {K::Commit, "\t\xEF\xBB\xBF" "e"}},
         "",
         "abcde"},
        {"paste keeps the accepted text", {{K::Commit, "x"}, {K::Paste, {}}}, "名前\nname\xE2\x80\xA8!", "x名前name!"},
        {"the empty name", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The Paste event carries no text of its own; the field reads it from the device's
        // clipboard, which has to be set first.
        g.backend->deviceImpl.clipboard = c.clipboard;
        g.OpenRename();
        // The cases share one game, so the field opens with the name the previous case saved and
        // has to be emptied.
        g.ClearInput();
        for (const auto& e : c.events) g.engine().PushTextInput(e);
        g.Frames(1);
        g.Type(K::Enter);
        EXPECT_FALSE(g.input().focused) << "Enter ends editing";
        EXPECT_EQ(g.input().text, c.name) << "the field itself keeps no more";
        // Enter ends editing but leaves the panel open, so OK still has to be pressed to store the
        // name.
        ASSERT_TRUE(g.Press(kRename + "/OkButton"));
        EXPECT_EQ(g.save().heroName, c.name);
        EXPECT_EQ(g.Text(kProfile + "/HeroNameText"), c.name);
    }
}

TEST(HeroProfile, ThePlayTimeLineCountsThisRunOnTopOfTheSavedTotal) {
    ProfileGame g("hero-playtime");
    // Exactly one hour, so the saved total fills the hours and this run alone shows in the
    // seconds.
    g.save().totalPlayTime = 3600;
    g.Seconds(4);
    g.OpenProfile();
    ASSERT_TRUE(g.Press(kProfile + "/JissekiButton"));
    const int run = GameClock::SecondsSinceStart(g.engine());
    ASSERT_GE(run, 4);
    // Under a minute the run cannot carry into the minutes, which keeps the expected "1:0:" prefix
    // right.
    ASSERT_LT(run, 60);
    EXPECT_EQ(g.Text(kCard + "/Lines/PlayTime"), "1:0:" + std::to_string(run));
    ASSERT_TRUE(g.Press(kCard + "/CloseButton"));
    EXPECT_FALSE(g.Active(kCard));
}

TEST(HeroProfile, AchievementLinesCarryTheirSuffixesInEachLanguage) {
    JissekiPrefab texts;
    // 3903 = 1 * 3600 + 5 * 60 + 3. The parts are written without leading zeros.
    EXPECT_EQ(JissekiPlayTime(3903, texts, kEnglish), "1:5:3");
    EXPECT_EQ(JissekiPlayTime(3903, texts, kJapanese), "1時間5分3秒");
    EXPECT_EQ(JissekiPlayTime(59, texts, kKorean), "0:0:59");
    SaveData sd;
    sd.totalPlayTime = 2147483600;
    // Only 47 seconds are left below the largest int, so adding 100 has to stop at that limit.
    EXPECT_EQ(JissekiTotalSeconds(sd, 100), 2147483647) << "a long-kept record does not wrap";

    ProfileGame g("hero-jisseki");
    SaveData& s = g.save();
    s.zakoGekihaCount = 7;
    s.bossGekihaCount = 2;
    s.stageNumberList[14] = 40;
    // Differs from the 40 above so that the Mugen line shows which of the two it uses; 40 is
    // expected.
    s.mugenStageMax = 35;
    s.pvpResultList = {10, 6, 4};
    s.preStageCount = 3;
    ui::Item(s.friendDataList, 0).kyokaLevel = 100;
    // One level short of the top, so only friend 0 counts and the MaxFriend line reads 1.
    ui::Item(s.friendDataList, 1).kyokaLevel = 99;
    g.OpenProfile();
    ASSERT_TRUE(g.Press(kProfile + "/JissekiButton"));
    struct Line {
        const char* node;
        std::string en, ja;
    };
    const Line lines[] = {
        {"Zako", "7", "7匹"},         {"Boss", "2", "2体"},
        {"Mugen", "40", "40ステージ"}, {"Pvp", "10 BATTLE6-4", "10戦 6勝4負"},
        {"MaxFriend", "1", "1人"},     {"Tensei", "3", "3回"},
    };
    for (const Line& l : lines) EXPECT_EQ(g.Text(kCard + "/Lines/" + l.node), l.en) << l.node;
    Localize::LOCALIZE_NUMBER = kJapanese;
    // The open card does not follow the language by itself here; SetContent writes its lines
    // again.
    g.engine().Find("BattleCanvas/JissekiPrefab")->GetComponent<JissekiPrefab>()->SetContent();
    for (const Line& l : lines) EXPECT_EQ(g.Text(kCard + "/Lines/" + l.node), l.ja) << l.node;
    // The language is static and would carry over into later tests. The loop above uses EXPECT, so
    // a mismatch still reaches this line.
    Localize::LOCALIZE_NUMBER = kEnglish;
}

}  // namespace
}  // namespace qv::test
