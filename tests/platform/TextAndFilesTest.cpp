// UTF-8 by code point, typing into a text input, and whole-file reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Files.h"
#include "platform/Utf8.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

struct DecodeCase {
    const char* what;
    std::string bytes;
    std::vector<char32_t> points;  // as Next reads them
};

TEST(Utf8, DecodesCharactersAndReplacesEachMalformedByte) {
    const char32_t R = utf8::kReplacement;
    const std::vector<DecodeCase> cases = {
        {"ascii and every length", "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", {'a', 0xE9, 0x3042, 0x1F600}},
        {"stray continuation", "\x80" "a", {R, 'a'}},
        {"cut off at the end", "a\xE3\x81", {'a', R, R}},
        {"cut off by a new lead", "\xE3\x81" "a", {R, R, 'a'}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"largest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"a literal U+FFFD is a character", "\xEF\xBF\xBD", {R}},
    };
    for (const auto& c : cases) {
        std::vector<char32_t> got;
        for (std::size_t i = 0; i < c.bytes.size();) got.push_back(utf8::Next(c.bytes, i));
        EXPECT_EQ(got, c.points) << c.what;
        EXPECT_EQ(utf8::Count(c.bytes), c.points.size()) << c.what;
        // Encoding what was read gives the bytes back exactly when they were well-formed.
        std::string again;
        for (char32_t cp : c.points) utf8::Append(again, cp);
        EXPECT_EQ(again == c.bytes, utf8::Valid(c.bytes)) << c.what;
    }
    std::string s;
    utf8::Append(s, 0xD800);
    EXPECT_EQ(s, "\xEF\xBF\xBD") << "a surrogate is never written";
}

TEST(Utf8, BackspaceTakesOneCharacterOrOneBrokenByte) {
    std::string s = "a\xC3\xA9\xF0\x9F\x98\x80";
    utf8::PopBack(s);
    EXPECT_EQ(s, "a\xC3\xA9");
    utf8::PopBack(s);
    EXPECT_EQ(s, "a");
    // A text ending in a cut-off sequence loses it a byte at a time, never the 'a'.
    s = "a\xE3\x81";
    utf8::PopBack(s);
    EXPECT_EQ(s, "a\xE3");
    utf8::PopBack(s);
    EXPECT_EQ(s, "a");
    // Continuation bytes only: one at a time, not the whole run.
    s = "\x80\x80\x80\x80\x80";
    utf8::PopBack(s);
    EXPECT_EQ(s.size(), 4u);
    s.clear();
    utf8::PopBack(s);
    EXPECT_EQ(s, "");
}

// A focused text input on a bare engine.
struct TextInput : ::testing::Test {
    TextInput() {
        Node& n = f.engine.scenes().Persistent().AddChild("Name");
        n.size = {600, 100};
        n.input = TextInputWidget{};
        n.input->maxLength = 4;
        n.input->onEndEdit = [this](const std::string& s) { ended.push_back(s); };
        input = &*n.input;
        EXPECT_TRUE(f.engine.Press("Name"));
        f.Step();
    }
    test::EngineFixture f{std::vector<fs::path>{}};
    TextInputWidget* input = nullptr;
    std::vector<std::string> ended;
};

TEST_F(TextInput, TheLimitCountsCharactersAcrossPiecesAndDropsBrokenBytes) {
    ASSERT_TRUE(input->focused);
    f.engine.PushText("\xE3\x81\x82");          // one character of three bytes
    f.engine.PushText("b\xFF" "c");             // a byte that is no UTF-8 at all
    f.engine.PushText("\xF0\x9F\x98\x80" "de");  // the fourth character fills it
    f.Step();
    EXPECT_EQ(input->text, "\xE3\x81\x82" "bc\xF0\x9F\x98\x80");
    f.engine.PushText("f");
    f.engine.PushTextCommit();
    f.Step();
    EXPECT_FALSE(input->focused);
    EXPECT_EQ(ended, std::vector<std::string>{input->text}) << "a full input takes no more";
}

TEST_F(TextInput, ALongPasteIsCutAtTheLimit) {
    input->maxLength = 5000;
    std::string paste;
    for (int i = 0; i < 6000; ++i) paste += "\xE3\x81\x82";
    f.engine.PushText(paste);
    f.Step();
    EXPECT_EQ(utf8::Count(input->text), 5000u);
    EXPECT_EQ(input->text.size(), 15000u) << "only whole characters";
}

TEST(Files, ReadsEveryByteOrSaysItCouldNot) {
    const fs::path dir = fs::temp_directory_path() / ("qv-files-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string big(200'000, '\0');  // past one read buffer, with NULs and CR LF kept as they are
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
    big += "\r\n";
    std::ofstream(dir / "big", std::ios::binary) << big;
    std::ofstream(dir / "empty", std::ios::binary);
    EXPECT_EQ(ReadWholeFile(dir / "big"), big);
    EXPECT_EQ(ReadWholeFile(dir / "empty"), std::string());
    EXPECT_EQ(ReadWholeFile(dir / "missing"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(dir), std::nullopt) << "a folder is not an empty file";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
