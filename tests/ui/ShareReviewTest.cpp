// The share action, the store-review request and the video offer's screen turning.
#include "MenuFixture.h"
#include "battle/Header.h"
#include "field/ReviewCheck.h"
#include "model/Localize.h"
#include "ui/ReviewPanel.h"
#include "ui/SocialCI.h"

namespace qv::test {
namespace {

using O = IDevice::Orientation;

TEST(Share, TextFollowsTheDevicesLanguage) {
    struct Case {
        const char* system;
        const char* text;
    } cases[] = {
        {"ja_JP.UTF-8", "クリッカーxRPG「Quorvane」タップ回数は12345回!! #Quorvane "},
        {"fr_FR.UTF-8", "Clicker&RPG #Quorvane "},
        {"en", "Clicker&RPG #Quorvane "},
        {"", "Clicker&RPG #Quorvane "},
        {"ko_KR", "즐길 요소 가득한 손쉽게 즐길 수 있는 인플레이션 클리커 RPG! #Quorvane "},
        {"zh_CN", "欢迎来到「Quorvane」的世界 #Quorvane "},
        {"zh-Hant", "欢迎来到「Quorvane」的世界 #Quorvane "},
    };
    for (const Case& c : cases) EXPECT_EQ(SocialCI::ShareText(c.system, 12345), c.text) << c.system;
}

TEST(Share, CapturesFirstAndOpensTheSheetOnceASecondLater) {
    // The device speaks English while the game shows Japanese: the text is the
    // device's. A second press while the first share waits adds nothing; a
    // press after it shares again, over the same picture.
    MenuGame g("share");
    g.Enter();
    Localize::LOCALIZE_NUMBER = kJapanese;
    g.save().totalTapCount = 12345;
    HeadlessDevice& dev = g.backend->deviceImpl;
    const std::string image = g.config.dataDir.string() + "/image.png";

    g.cc().PressTweet();
    ASSERT_EQ(dev.captures, std::vector<std::string>{image});
    const auto presentedAtCapture = g.backend->framesPresented;
    g.Seconds(0.5);
    g.cc().PressTweet();
    g.Seconds(0.45);
    EXPECT_TRUE(dev.shares.empty()) << "the sheet waits a second for the picture";
    g.Seconds(0.1);
    ASSERT_EQ(dev.shares.size(), 1u);
    EXPECT_GT(g.backend->framesPresented, presentedAtCapture) << "the captured frame was presented first";
    EXPECT_EQ(dev.shares[0].text, "Clicker&RPG #Quorvane ");
    EXPECT_EQ(dev.shares[0].url, kStorePageUrl);
    EXPECT_EQ(dev.shares[0].image, image);
    EXPECT_EQ(dev.captures.size(), 1u);
    g.Seconds(2);
    EXPECT_EQ(dev.shares.size(), 1u);

    g.cc().PressTweet();
    g.Seconds(1.1);
    EXPECT_EQ(dev.captures, (std::vector<std::string>{image, image}));
    EXPECT_EQ(dev.shares.size(), 2u);
}

TEST(Review, OnlyARecordNeverAskedAndOnlyInJapanese) {
    EXPECT_TRUE(ReviewCheck::ShouldAskForReview(0, kJapanese));
    for (int lang : {kEnglish, kChinese, kKorean}) EXPECT_FALSE(ReviewCheck::ShouldAskForReview(0, lang)) << lang;
    EXPECT_FALSE(ReviewCheck::ShouldAskForReview(1, kJapanese));
}

TEST(Review, AJapanesePlayerIsAskedOnceWhateverTheAnswer) {
    const std::string panel = "BattleCanvas/ReviewPanel";
    MenuGame g("review");
    // The title chose the display language in its first frame; the maps start after it.
    auto enterInJapanese = [&g] {
        g.Frames(1);
        Localize::LOCALIZE_NUMBER = kJapanese;
        g.EnterBattle();
    };
    enterInJapanese();
    EXPECT_EQ(g.engine().Find(panel), nullptr) << "a new player's first map is not interrupted";
    g.engine().scenes().LoadScene("Map" + std::to_string(ReviewCheck::kFirstMap));
    g.Seconds(1);
    ASSERT_TRUE(g.Active(panel));
    EXPECT_EQ(g.save().reviewBoolInt, 1) << "marked as it opens";
    EXPECT_EQ(g.Text(panel + "/Child/ReviewButton/Text"), "レビューする");
    g.Seconds(0.7);
    ASSERT_TRUE(g.Press(panel + "/Child/ReviewButton"));
    EXPECT_EQ(g.backend->deviceImpl.openedUrls, std::vector<std::string>{kStorePageUrl});
    EXPECT_TRUE(g.Active(panel));
    ASSERT_TRUE(g.Press(panel + "/Child/CloseButton"));
    EXPECT_EQ(g.engine().Find(panel), nullptr);

    // Another map and another start of the app: never again.
    g.engine().scenes().LoadScene("Map" + std::to_string(ReviewCheck::kFirstMap + 1));
    g.Seconds(1);
    EXPECT_EQ(g.engine().Find(panel), nullptr);
    g.Restart();
    enterInJapanese();
    EXPECT_EQ(g.engine().Find(panel), nullptr);
}

TEST(Review, AnEnglishPlayerIsNeverAsked) {
    MenuGame g("review-en");
    g.EnterBattle();
    g.Seconds(1);
    EXPECT_EQ(g.engine().Find("BattleCanvas/ReviewPanel"), nullptr);
    EXPECT_EQ(g.save().reviewBoolInt, 0);
}

TEST(Video, TheOfferLetsTheScreenTurnAndEveryEndLocksPortrait) {
    // The offer frees the screen before the video; the video runs free (the
    // press itself locks nothing) and its result locks portrait; so does
    // closing the offer, with or without a video.
    MenuGame g("video-turn");
    g.Enter();
    HeadlessDevice& dev = g.backend->deviceImpl;
    auto open = [&g] {
        Header::s_header->dougaButton->SetActive(true);
        ASSERT_TRUE(g.Press("BattleCanvas/Header/DougaButton"));
    };
    open();
    EXPECT_EQ(dev.orientation, O::AutoRotation);
    g.Seconds(0.7);
    dev.orientationRequests.clear();
    ASSERT_TRUE(g.Press("BattleCanvas/DougaPanelPrefab/Child/Button"));
    EXPECT_EQ(g.backend->adsImpl.videosShown.size(), 1u);
    EXPECT_EQ(dev.orientationRequests, std::vector<O>{O::Portrait}) << "one lock, by the video's result";
    g.Seconds(0.5);
    g.TouchAt({40, 1400});
    EXPECT_EQ(dev.orientation, O::Portrait);

    open();
    EXPECT_EQ(dev.orientation, O::AutoRotation);
    g.Seconds(1.05);
    g.TouchAt({40, 1400});  // closed without a video
    EXPECT_EQ(g.engine().Find("BattleCanvas/DougaPanelPrefab"), nullptr);
    EXPECT_EQ(dev.orientation, O::Portrait);
}

}  // namespace
}  // namespace qv::test
