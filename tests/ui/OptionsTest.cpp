// The options dialog opened from the header's gear: volumes on the mixer,
// the friends' pictures, its sub-panels, and the record's export, import and
// return to an earlier start, none of which may lose a record.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "MenuFixture.h"
#include "online/BackendMaster.h"
#include "platform/Files.h"
#include "services/SoundManager.h"
#include "ui/OptionPanel.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const std::string kOptions = kDialogs + "/OptionPanel";
const std::string kConfirm = kOptions + "/ConfirmPanel";
const std::string kMessage = kOptions + "/Record/MessageText";
// Compared letter for letter with the message on screen, so it holds for the English texts the
// tests run in.
const std::string kRefusal = "This text is not a saved record. Nothing was changed.";

// Gives each test a battle with a record already on disk, plus short ways to the clipboard, the
// mixer channels and the history files. Tests change the record through save() and then go through
// the dialog's own buttons.
class OptionsGame : public MenuGame {
public:
    explicit OptionsGame(const std::string& name) : MenuGame(name) {
        Enter();
        save().Save();
        Frames(1);
    }
    // The assertions end only this function when they fail, not the test that called it. The
    // dialog must be closed beforehand, as the press is on the header's gear.
    void Open() {
        ASSERT_TRUE(Press("BattleCanvas/Header/OptionButton"));
        ASSERT_TRUE(Active(kOptions));
        Seconds(0.5);  // the pop-open
    }
    // Slot 1 is the most recent start and higher numbers are older; a slot without a record has no
    // file.
    fs::path History(int slot) { return config.dataDir / ("SaveData.json." + std::to_string(slot)); }
    std::string Clipboard() { return backend->deviceImpl.clipboard; }
    void SetClipboard(std::string t) { backend->deviceImpl.clipboard = std::move(t); }
    IAudioChannel& Music() { return *SoundManager::Instance()->BGMsource; }
    // The first effect channel stands for all of them; at() throws if there is none.
    IAudioChannel& Effects() { return *SoundManager::Instance()->SEsources.at(0); }
};

// Where two record texts part, with a little of each ("" when they are the
// same): a whole record is too long to read in a failure.
std::string Difference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // Shows up to 30 characters before the parting and 70 in all. Texts that part at 100 are shown
    // from 70 on. The start is never past the end of the shorter text, even when one is a prefix
    // of the other, so substr cannot throw.
    const std::size_t from = i < 30 ? 0 : i - 30;
    return "at " + std::to_string(i) + ": ..." + a.substr(from, 70) + " / ..." + b.substr(from, 70);
}

// How many copies kept aside for good in dir hold text.
int KeptCopies(const fs::path& dir, const std::string& text) {
    int kept = 0;
    // The name has to begin with the prefix, so numbered history files are not counted. A copy
    // counts as one only if its whole content equals text; a file that cannot be read compares
    // unequal.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("SaveData.json.replaced", 0) == 0) kept += ReadWholeFile(e.path()) == text;
    return kept;
}

// A stored record text with these values and every other one from a new record.
std::string RecordText(int heroLevel, int reincarnations, int playSeconds, const std::string& userId = "u-1") {
    SaveData sd;
    sd.heroLevel = heroLevel;
    sd.preStageCount = reincarnations;
    sd.totalPlayTime = playSeconds;
    sd.userId = userId;
    return sd.ToStoredText();
}

TEST(Options, VolumesStayWithinZeroToTenAndReachTheMixerAtOnce) {
    OptionsGame g("options-volume");
    g.Open();
    struct Case {
        std::string button;
        int presses;
        int bgm, se;
    };
    // The cases run on from each other. Music goes to 0, then 3, and at the end 3 plus 12 stops at
    // 10; effects go from 5 plus 9 to 10, then down to 0. Changing one case shifts what the later
    // ones expect.
    const Case cases[] = {
        {"BgmRow/MinusButton", 7, 0, 5},   // past 0 stays 0; 0 mutes the music
        {"BgmRow/PlusButton", 3, 3, 5},
        {"SeRow/PlusButton", 9, 3, 10},    // past 10 stays 10
        {"SeRow/MinusButton", 10, 3, 0},
        {"BgmRow/PlusButton", 12, 10, 0},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.presses; ++i) ASSERT_TRUE(g.Press(kOptions + "/" + c.button)) << c.button;
        SCOPED_TRACE(c.button);
        EXPECT_EQ(g.save().bgmVolume, c.bgm);
        EXPECT_EQ(g.save().seVolume, c.se);
        EXPECT_EQ(g.Text(kOptions + "/BgmRow/ValueText"), std::to_string(c.bgm));
        EXPECT_EQ(g.Text(kOptions + "/SeRow/ValueText"), std::to_string(c.se));
        EXPECT_EQ(g.Music().Mute(), c.bgm == 0);
        EXPECT_EQ(g.Effects().Mute(), c.se == 0);
        // A volume of 3 must reach the channel as 0.3 and 10 as 1.0. At 0 the mute checked above
        // is what counts, so the channel's volume is left open.
        if (c.bgm) {
            EXPECT_FLOAT_EQ(g.Music().Volume(), c.bgm / 10.0f);
        }
    }
    g.Restart();
    EXPECT_EQ(g.save().bgmVolume, 10) << "the volumes are saved";
    EXPECT_EQ(g.save().seVolume, 0);
}

TEST(Options, FriendsPicturesSwitchAndSubPanels) {
    OptionsGame g("options-friends");
    g.Open();
    const std::string button = kOptions + "/FriendImageButton";
    EXPECT_EQ(g.Text(button + "/Text"), "OFF") << "the button names the state it switches to";
    ASSERT_TRUE(g.Press(button));
    EXPECT_EQ(g.save().friendImageBoolInt, 0);
    EXPECT_EQ(g.Text(button + "/Text"), "ON");
    EXPECT_FALSE(g.cc().mainPanel->friendBG->ActiveInHierarchy());
    ASSERT_TRUE(g.Press(button));
    EXPECT_EQ(g.save().friendImageBoolInt, 1);
    EXPECT_EQ(g.Text(button + "/Text"), "OFF");
    EXPECT_TRUE(g.cc().mainPanel->friendBG->ActiveInHierarchy());

    // Credits from the built dependency list; both panels toggle and start hidden.
    ASSERT_TRUE(g.Press(kOptions + "/CreditButton"));
    EXPECT_TRUE(g.Active(kOptions + "/CreditPanel"));
    EXPECT_NE(g.Text(kOptions + "/CreditPanel/Body").find("Box2D"), std::string::npos);
    ASSERT_TRUE(g.Press(kOptions + "/CreditPanel/BackButton"));
    EXPECT_FALSE(g.Active(kOptions + "/CreditPanel"));
    ASSERT_TRUE(g.Press(kOptions + "/PrivacyButton"));
    ASSERT_TRUE(g.Press(kOptions + "/PraporiPanel/OpenButton"));
    ASSERT_EQ(g.backend->deviceImpl.openedUrls.size(), 1u);
    EXPECT_EQ(g.backend->deviceImpl.openedUrls[0], BackendMaster::settings->privacyPolicyUrl);
    EXPECT_FALSE(g.Active(kOptions + "/HowToButton")) << "the how-to is Japanese only";

    // Closed and opened again because the new language has to show in a freshly opened dialog. The
    // same reopening proves that the privacy panel left open above starts hidden.
    g.dialogs().CloseDialogPanel();
    Localize::LOCALIZE_NUMBER = kJapanese;
    g.Open();
    EXPECT_FALSE(g.Active(kOptions + "/PraporiPanel")) << "hidden again on every opening";
    ASSERT_TRUE(g.Press(kOptions + "/HowToButton"));
    EXPECT_TRUE(g.Active(kOptions + "/HowToPanel"));
    ASSERT_TRUE(g.Press(kOptions + "/HowToPanel/BackButton"));
    EXPECT_FALSE(g.Active(kOptions + "/HowToPanel"));
    // The language is a static shared by the whole process, so it is put back for the tests that
    // follow.
    Localize::LOCALIZE_NUMBER = kEnglish;
}

TEST(Options, ExportThenImportGivesTheSameRecord) {
    OptionsGame g("options-export");
    SaveData& sd = g.save();
    sd.userId = "player-7";
    sd.heroLevel = 123;
    sd.preStageCount = 4;
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, the 1:02:03 looked for in the confirmation
    // below.
    sd.totalPlayTime = 3723;
    g.characters().Init();  // the level's own unlocks, as play would have made them
    g.footer().Init();
    g.Open();
    ASSERT_TRUE(g.Press(kOptions + "/Record/ExportButton"));
    const std::string exported = g.Clipboard();
    EXPECT_EQ(Difference(exported, g.save().ToStoredText()), "");
    EXPECT_NE(exported.find("player-7"), std::string::npos);
    // The name carries the game clock's date and time, which the test knows in advance. The second
    // export falls in the same second and must therefore take the -2 suffix.
    const fs::path file = g.config.dataDir / "exports" / "SaveData-20240309-140500.txt";
    EXPECT_EQ(Difference(ReadWholeFile(file).value_or(""), exported), "");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Readable and writable by the owner alone, since the export holds the whole record with its
    // user id.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(g.Text(kMessage), "Record copied, and saved in the exports folder.");
    ASSERT_TRUE(g.Press(kOptions + "/Record/ExportButton"));
    EXPECT_TRUE(fs::exists(g.config.dataDir / "exports" / "SaveData-20240309-140500-2.txt")) << "an export is never overwritten";

    // Makes the record in play differ from the exported one, 5 against 123, so that declining,
    // importing and keeping the old record can be told apart.
    g.save().heroLevel = 5;
    const std::string played = g.save().ToStoredText();
    // Line breaks around the text, as copying and pasting may add, must not make a good record
    // fail.
    g.SetClipboard("\n" + exported + "\n");
    ASSERT_TRUE(g.Press(kOptions + "/Record/ImportButton"));
    ASSERT_TRUE(g.Active(kConfirm));
    EXPECT_NE(g.Text(kConfirm + "/Text").find("Lv.123  Rebirths 4  Played 1:02:03"), std::string::npos);
    ASSERT_TRUE(g.Press(kConfirm + "/NoButton"));
    EXPECT_EQ(g.save().heroLevel, 5) << "no changes nothing";

    ASSERT_TRUE(g.Press(kOptions + "/Record/ImportButton"));
    ASSERT_TRUE(g.Press(kConfirm + "/YesButton"));
    EXPECT_EQ(Difference(g.save().ToStoredText(), exported), "");
    EXPECT_EQ(Difference(ReadWholeFile(g.History(1)).value_or(""), played), "") << "the record in play is kept first";
    EXPECT_FALSE(g.Active(kDialogs));
    // The battle runs on for a while before the restart, so a leftover of the old record saved by
    // it would show up here.
    g.Seconds(3);
    g.Restart();
    EXPECT_EQ(g.save().heroLevel, 123) << "the imported record is the stored one";
}

TEST(Options, ADamagedImportChangesNothing) {
    OptionsGame g("options-damaged");
    g.save().heroLevel = 40;
    const std::string good = g.save().ToStoredText();
    g.Open();
    // The edited case replaces 14 characters, the length of "heroLevel":40, to put a string where
    // a number belongs; it relies on the level of 40 set above. The last case ends in a whole
    // record, so its length alone is the reason to refuse it.
    const std::string cases[] = {
        "",
        "hello",
        good.substr(0, good.size() / 2),                               // cut off
        R"({"heroLevel":300})",                                         // not a whole record
        std::string(good).replace(good.find("\"heroLevel\":40"), 14, "\"heroLevel\":\"x\""),
        std::string(OptionPanel::kImportMaxBytes + 1, ' ') + good,      // far too long
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        g.SetClipboard(text);
        ASSERT_TRUE(g.Press(kOptions + "/Record/ImportButton"));
        EXPECT_EQ(g.Text(kMessage), kRefusal);
        EXPECT_FALSE(g.Active(kConfirm));
        EXPECT_EQ(Difference(g.save().ToStoredText(), good), "");
        // A refused text must not even push the current record into the history.
        EXPECT_FALSE(fs::exists(g.History(1)));
    }
}

TEST(Options, RestoringAnEarlierStartKeepsTheCurrentRecord) {
    OptionsGame g("options-restore");
    // .2 as an older build stored it, without the keys added since: still offered.
    const std::string first = RecordText(77, 1, 60), second = R"({"heroLevel":66,"totalPlayTime":7200})";
    ASSERT_TRUE(FilePreferenceStore::WriteDurably(g.History(1), first));
    ASSERT_TRUE(FilePreferenceStore::WriteDurably(g.History(2), second));
    g.save().heroLevel = 200;
    const std::string current = g.save().ToStoredText();
    g.Open();
    // Playing times of 60 and 7200 seconds read as 0:01:00 and 2:00:00. The second record has no
    // rebirth count, which is shown as 0.
    EXPECT_EQ(g.Text(kOptions + "/Record/History1/Text"), "1: Lv.77  Rebirths 1  Played 0:01:00");
    EXPECT_EQ(g.Text(kOptions + "/Record/History2/Text"), "2: Lv.66  Rebirths 0  Played 2:00:00");
    EXPECT_EQ(g.Text(kOptions + "/Record/History3/Text"), "3: (no record)");
    EXPECT_FALSE(g.Pressable(kOptions + "/Record/History3"));

    ASSERT_TRUE(g.Press(kOptions + "/Record/History2"));
    ASSERT_TRUE(g.Press(kConfirm + "/YesButton"));
    EXPECT_EQ(g.save().heroLevel, 66);
    // The current record takes slot 1 and the former slot 1 moves to slot 2, the place the
    // restored entry left. Slot 3 therefore stays empty.
    EXPECT_EQ(Difference(ReadWholeFile(g.History(1)).value_or(""), current), "");
    EXPECT_EQ(Difference(ReadWholeFile(g.History(2)).value_or(""), first), "");
    EXPECT_FALSE(fs::exists(g.History(3)));
    EXPECT_EQ(KeptCopies(g.config.dataDir, second), 1) << "kept until it is live";
    g.Seconds(3);
    EXPECT_EQ(g.save().heroLevel, 66) << "the battle runs on the restored record";
}

TEST(Options, AFullHistoryKeepsItsOldestEntryForGood) {
    // The process id keeps test runs at the same time from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("qv-ui-options-history-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto slot = [&dir](int i) { return dir / ("SaveData.json." + std::to_string(i)); };
    const std::string a = RecordText(1, 0, 1), b = RecordText(2, 0, 2), c = RecordText(3, 0, 3);
    ASSERT_TRUE(FilePreferenceStore::WriteDurably(slot(1), a));
    ASSERT_TRUE(FilePreferenceStore::WriteDurably(slot(2), b));
    ASSERT_TRUE(FilePreferenceStore::WriteDurably(slot(3), c));
    // The slots go from a, b, c to now, a, b, and c ends up in a copy kept aside. The text is
    // stored as it is: "now" is not a record, yet it is accepted.
    ASSERT_TRUE(KeepInStartHistory(dir, "now", 0));
    EXPECT_EQ(ReadWholeFile(slot(1)), "now");
    EXPECT_EQ(ReadWholeFile(slot(2)), a);
    EXPECT_EQ(ReadWholeFile(slot(3)), b);
    EXPECT_EQ(KeptCopies(dir, c), 1) << "the entry pushed out is copied before it goes";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::test
