// The display language is chosen once, from the device, when the title's
// server client is created; the battle and the menus built after it use it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "GameDriver.h"
#include "app/Game.h"
#include "battle/MainPanel.h"
#include "model/Localize.h"
#include "platform/headless/Headless.h"

namespace qv {
namespace {

struct LanguageCase {
    const char* system;  // as the device names it
    int number;
    const char* code;       // what the device is told to draw in
    const char* skillName;  // the hero menu's second skill row
};

TEST(Language, TheTitlesChoiceReachesTheBattleAndTheMenus) {
    const LanguageCase cases[] = {
        {"zh_TW.UTF-8", kChinese, "zh", "黄金之手"},
        {"ko_KR.UTF-8", kKorean, "ko", "황금의 손"},
        {"fr_FR.UTF-8", kEnglish, "en", "Golden Touch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        const auto dir = std::filesystem::temp_directory_path() / ("qv-language-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        {
            HeadlessBackend backend;
            backend.deviceImpl.language = c.system;
            FakeHttpClient offline;
            GameConfig config;
            config.dataDir = dir;
            config.serverUrl = "http://game.test";
            Game game(config, backend, offline);
            game.Boot();
            auto frames = [&](int n) {
                for (int i = 0; i < n; ++i) {
                    backend.now += test::kDt;
                    game.Step(test::kDt);
                }
            };
            frames(1);
            EXPECT_EQ(Localize::LOCALIZE_NUMBER, c.number) << "chosen on the title";
            EXPECT_EQ(backend.deviceImpl.displayLanguage, c.code);
            ASSERT_TRUE(game.engine().Press("TitleCanvas/StartButton"));
            for (int i = 0; i < 48 * 10 && !MainPanel::isTapEnable; ++i) frames(1);
            ASSERT_TRUE(MainPanel::isTapEnable);
            EXPECT_EQ(Localize::LOCALIZE_NUMBER, c.number);
            const Node* name =
                game.engine().Find("BattleCanvas/Footer/FooterBar/MenuParent/Menu0/List/Content/Skill1/NameText");
            ASSERT_TRUE(name && name->text);
            EXPECT_EQ(name->text->content, c.skillName) << "the menus are built in the chosen language";
            game.Quit();
        }
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
}  // namespace qv
