// Resources by path: sprite sheets cut into frames by their grid file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Resources.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Only the PNG header: the store reads sizes, renderers read pixels.
void WritePngHeader(const fs::path& p, int w, int h) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    const unsigned char size[] = {static_cast<unsigned char>(w >> 24), static_cast<unsigned char>(w >> 16),
                                  static_cast<unsigned char>(w >> 8),  static_cast<unsigned char>(w),
                                  static_cast<unsigned char>(h >> 24), static_cast<unsigned char>(h >> 16),
                                  static_cast<unsigned char>(h >> 8),  static_cast<unsigned char>(h)};
    out.write(reinterpret_cast<const char*>(size), sizeof size);
}
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(root);
        WritePngHeader(root / "Hero/3.png", 288, 512);
        WriteText(root / "Hero/3.sheet.json", R"({"columns": 3, "rows": 4})");
        WritePngHeader(root / "Hero/4.png", 288, 512);
        WritePngHeader(root / "Friend/0.png", 32, 32);
        WritePngHeader(root / "Friend/1.png", 32, 32);
        WriteText(root / "Friend.sheet.json", R"({"columns": 1, "rows": 1})");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root = fs::temp_directory_path() / ("qv-resources-" + std::to_string(getpid()));
    FileResources res{{root}};
};

TEST_F(Resources, ASheetIsCutIntoItsFramesInResourceOrder) {
    // Twelve frames of 96 x 128, row by row: frame 4 is the middle of the second row.
    const auto frames = res.LoadFolder("Hero/3");
    ASSERT_EQ(frames.size(), 12u);
    EXPECT_EQ(frames[4], (Sprite{"Hero/3#4", 96, 128, 96, 128}));
    EXPECT_EQ(frames[11], (Sprite{"Hero/3#11", 96, 128, 192, 384}));
    EXPECT_EQ(res.LoadSprite("Hero/3#4"), frames[4]);
    EXPECT_EQ(res.SpriteFile("Hero/3#4"), root / "Hero/3.png");
    EXPECT_FALSE(res.LoadSprite("Hero/3#12")) << "past the last frame";
    // The whole sheet is still one picture, and a picture without a grid has no frames.
    EXPECT_EQ(res.LoadSprite("Hero/3"), (Sprite{"Hero/3", 288, 512}));
    EXPECT_TRUE(res.LoadFolder("Hero/4").empty());
    // Numbered pictures in a folder win over a sheet of the same path.
    EXPECT_EQ(res.LoadFolder("Friend").size(), 2u);
}

TEST_F(Resources, BadGridsAndFramePathsGiveNothing) {
    const struct {
        const char* grid;
    } cases[] = {{R"({"columns": 5, "rows": 4})"},  // 288 is no multiple of 5
                 {R"({"columns": 0, "rows": 4})"},
                 {R"({"columns": "3", "rows": 4})"},
                 {R"([3, 4])"},
                 {"not json"}};
    for (const auto& c : cases) {
        WriteText(root / "Hero/3.sheet.json", c.grid);
        FileResources fresh{{root}};
        EXPECT_TRUE(fresh.LoadFolder("Hero/3").empty()) << c.grid;
        EXPECT_FALSE(fresh.LoadSprite("Hero/3#0")) << c.grid;
    }
    std::string sheet;
    int frame = -1;
    for (const char* bad : {"Hero/3", "Hero/3#", "#1", "Hero/3#x1", "Hero/3#1234567"})
        EXPECT_FALSE(SplitFramePath(bad, sheet, frame)) << bad;
    ASSERT_TRUE(SplitFramePath("NPC/shop#10", sheet, frame));
    EXPECT_EQ(sheet, "NPC/shop");
    EXPECT_EQ(frame, 10);
}

}  // namespace
}  // namespace qv::test
