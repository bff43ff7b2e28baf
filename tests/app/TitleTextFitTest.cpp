// The title scene's texts in the four display languages, measured with the
// font the window draws them in: each is translated and fits its box.
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/headless/Headless.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlText.h"

namespace qv {
namespace {

// Boots the game headless once per language, collects each non-empty text under the title canvas
// with its font settings and world box, and measures it with SDL_ttf. The node path ties a text to
// its English counterpart, so a translation is compared with the right original. Fonts are opened
// on demand per language and closed before SDL_ttf shuts down.
struct Shown {
    std::string path, content;
    int fontSize, outline;
    bool bold;
    Rect box;
};

// Every text of the title scene, the hidden panels included, in one language.
std::vector<Shown> TitleTexts(const std::string& lang) {
    const auto dir = std::filesystem::temp_directory_path() / ("qv-title-fit-" + lang + "-" + std::to_string(::getpid()));
    // A leftover directory would hand the game an old record, so it starts from nothing.
    std::filesystem::remove_all(dir);
    std::vector<Shown> out;
    {
        // The inner block destroys the game, and then the backend and client it was given, before
        // the directory is removed.
        HeadlessBackend backend;
        FakeHttpClient http;
        GameConfig config;
        config.dataDir = dir;
        config.language = lang;
        Game game(config, backend, http);
        game.Boot();
        backend.now += 1.0 / 48;
        game.Step(1.0f / 48);
        // A std::function gives the lambda a name it can call itself by. Active state is not
        // tested, which is how hidden panels get in.
        std::function<void(Node&)> walk = [&](Node& n) {
            if (n.text && !n.text->content.empty())
                out.push_back({n.Path(), n.text->content, n.text->fontSize, n.text->outlineWidth, n.text->bold, n.WorldRect()});
            for (const auto& c : n.children()) walk(*c);
        };
        if (Node* canvas = game.engine().Find("TitleCanvas")) walk(*canvas);
    }
    std::filesystem::remove_all(dir);
    return out;
}

class Fonts {
public:
    explicit Fonts(int face) : face_(face) {}
    ~Fonts() {
        for (auto& [key, f] : fonts_)
            if (f) TTF_CloseFont(f);
    }
    TTF_Font* Get(bool bold, int size) {
        // A new key inserts a null pointer, and the reference stores the opened font in the map. A
        // failed open stays null and is tried again on the next call.
        TTF_Font*& f = fonts_[{bold, size}];
        if (!f) {
            const SdlOptions o;
            f = TTF_OpenFontIndex((bold ? o.fontBold : o.fontRegular).c_str(), size, face_);
        }
        return f;
    }

private:
    int face_;
    std::map<std::pair<bool, int>, TTF_Font*> fonts_;
};

TEST(TitleTexts, TranslatedAndInsideTheirBoxesInEveryLanguage) {
    if (!std::filesystem::exists(SdlOptions{}.fontRegular)) GTEST_SKIP() << "the window's font is not installed";
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    std::map<std::string, std::string> english;
    for (const Shown& t : TitleTexts("en")) english[t.path] = t.content;
    ASSERT_FALSE(english.empty());

    for (const char* lang : {"ja", "en", "zh", "ko"}) {
        SCOPED_TRACE(lang);
        Fonts fonts(sdl::FaceForLanguage(lang));
        const std::vector<Shown> texts = TitleTexts(lang);
        // For English this also proves the paths unique, since two texts sharing a path would
        // leave the map smaller than the list.
        EXPECT_EQ(texts.size(), english.size());
        for (const Shown& t : texts) {
            SCOPED_TRACE(t.path);
            // The game's name is the one text that stays as it is.
            if (std::string(lang) != "en" && t.content != "Quorvane") {
                EXPECT_NE(t.content, english[t.path]) << "shows the English text";
            }
            TTF_Font* font = fonts.Get(t.bold, t.fontSize);
            ASSERT_NE(font, nullptr) << TTF_GetError();
            std::istringstream lines(t.content);
            int widest = 0, count = 0;
            // TTF_SizeUTF8 measures one line, so the content is split at its newlines and the
            // widest line decides.
            for (std::string line; std::getline(lines, line); ++count) {
                int w = 0, h = 0;
                ASSERT_EQ(TTF_SizeUTF8(font, line.c_str(), &w, &h), 0);
                widest = std::max(widest, w);
            }
            const int width = widest + 2 * t.outline;
            // Three lines with a skip of 30, a height of 28 and an outline of 2 need 60 + 28 + 4 =
            // 92.
            const int height = (count - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font) + 2 * t.outline;
            // The cast drops the fraction, so a box 120.9 wide admits 120 at most.
            EXPECT_LE(width, static_cast<int>(t.box.w)) << "too wide: " << t.content;
            EXPECT_LE(height, static_cast<int>(t.box.h)) << "too tall: " << t.content;
        }
    }
    TTF_Quit();
}

}  // namespace
}  // namespace qv
