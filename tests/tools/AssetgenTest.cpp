// The generator's contract with the game: the promised files exist, sheets
// and nine-slices have the documented geometry, opponents are symmetric and
// each has its own outline, sounds never clip and music loops without a
// seam, and the same seed gives the same bytes whatever the order of work.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "Catalog.h"
#include "Core.h"
#include "Icons.h"
#include "Breed.h"
#include "Tables.h"
#include "Themes.h"

namespace fs = std::filesystem;
using namespace qv::assetgen;

namespace {

// Both roots arrive as macros from the build. The Output tests read finished files below
// kGenerated; kSource supplies the tables and layouts, and also counts as a place where a named
// picture may live.
const fs::path kGenerated = QV_TEST_GENERATED_ASSETS;
const fs::path kSource = QV_TEST_SOURCE_ASSETS;

// A file that cannot be opened gives an empty vector, because the iterator of a failed stream
// equals the end iterator at once. A missing file therefore shows up as a byte mismatch or a
// failed decode, not as an exception.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Records a failure but still returns, so the caller goes on with whatever the decoder left in
// img. Tests that walk the pixels assert dimensions of their own before they do.
Image ReadPng(const std::string& path) {
    Image img;
    EXPECT_TRUE(DecodePng(ReadBytes(kGenerated / (path + ".png")), img)) << path;
    return img;
}

// Both ends are included: ("Boss/", 0, 19) gives twenty paths and ("x", 0, 0) gives one. If from
// is above to, the list is empty.
std::vector<std::string> Numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i));
    return v;
}

// Every picture path the README promises (without ".png").
std::vector<std::string> PromisedPictures() {
    std::vector<std::string> p;
    auto add = [&](const std::vector<std::string>& v) { p.insert(p.end(), v.begin(), v.end()); };
    // Twenty maps with five opponents apiece make 100 paths, Enemy/0/0 to Enemy/19/4. Slots from 5
    // up are optional and are not promised here; the outline test probes for them.
    for (int m = 0; m < 20; ++m) add(Numbered("Enemy/" + std::to_string(m) + "/", 0, 4));
    add(Numbered("Enemy/", 900, 902));
    add(Numbered("Boss/", 0, 19));
    add(Numbered("AreaBoss/", 0, 23));
    add(Numbered("Map/", 0, 19));
    add(Numbered("Hero/", 0, 29));
    add(Numbered("NPC/", 0, 15));
    p.push_back("NPC/shop");
    add(Numbered("Friend/", 0, 39));
    // The numbers are offset by 100 from Friend/: friend 7 has its status picture at
    // FriendStatus/107. The table test relies on the same offset.
    add(Numbered("FriendStatus/", 100, 139));
    add(Numbered("Soubi/", 0, 59));
    add(Numbered("Hihou/", 0, 29));
    for (const char* ui : {"panel", "panel_dark", "panel_row", "header_bg", "footer_bg", "cell", "cell_selected", "button",
                           "button_pressed", "button_disabled", "button_green", "button_green_pressed", "button_red",
                           "button_red_pressed", "button_blue", "button_blue_pressed", "tab", "tab_selected",
                           "footer_button", "footer_button_selected", "bar_back", "bar_fill", "bar_fill_time",
                           "bar_fill_green", "bar_fill_blue", "dim", "white", "icon_gold", "icon_crystal", "icon_stone",
                           "icon_whitestone", "new_badge", "lock", "question", "frame_empty", "close", "icon_gear", "title_glow",
                           "danger", "win0", "win1"})
        p.push_back(std::string("UI/") + ui);
    add(Numbered("UI/zokusei/", 0, 5));
    add(Numbered("UI/rareframe/", 0, 3));
    add(Numbered("UI/skill/", 0, 5));
    add(Numbered("UI/menu/", 0, 5));
    add(Numbered("UI/spinner/", 0, 7));
    add(Numbered("Effect/tap/", 0, 5));
    add(Numbered("Effect/critical/", 0, 5));
    add(Numbered("Effect/gold/", 0, 5));
    add(Numbered("Effect/skill/", 0, 5));
    p.push_back("Effect/tensei");
    for (const char* f : {"chest_closed", "chest_open", "avatar_pickup", "touch_marker"}) p.push_back(std::string("Field/") + f);
    return p;
}

const char* kTilesets[] = {"meadow", "forest", "coast", "cave", "desert", "swamp", "snow", "ruins", "volcano", "sky",
                           "deepsea", "crystal", "castle", "demon", "abyss", "jungle", "peak", "clockwork", "heaven", "chaos"};

std::vector<std::string> PromisedSounds() {
    std::vector<std::string> s = Numbered("Sound/SE/", 0, 12);
    auto add = [&](const std::vector<std::string>& v) { s.insert(s.end(), v.begin(), v.end()); };
    add(Numbered("Sound/LongSE/", 0, 6));
    add(Numbered("Sound/OtherSE/", 0, 0));
    add(Numbered("Sound/BGM/", 0, 22));
    return s;
}

// Runs the whole catalogue in memory on several threads, in reverse order.
std::map<std::string, std::vector<uint8_t>> RunInMemory(const Config& cfg) {
    // The job list must reach its final size and order before the threads start, since they index
    // it without a lock.
    std::vector<Job> jobs = BuildCatalog(cfg);
    // Reversal makes hidden dependence visible: a job that leaned on state left by an earlier one
    // would produce other bytes here than in the build.
    std::reverse(jobs.begin(), jobs.end());
    // One slot per job, sized up front. Two threads never write the same element and the outer
    // vector never reallocates, so the results need no mutex.
    std::vector<std::vector<OutFile>> files(jobs.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands an index to exactly one thread. Each thread stops at its
            // first index past the end, so with four threads the counter finishes at jobs.size() +
            // 4, which is harmless because such an index is never used.
            for (size_t i; (i = next++) < jobs.size();) {
                Output o;
                // The seed comes from the configuration and the job's path, not from its index or
                // thread. That is what lets the bytes stay the same under any schedule.
                jobs[i].run(o, JobSeed(cfg, jobs[i].path));
                files[i] = std::move(o.files);
            }
        });
    // Joining must come before the merge: it makes the workers' writes visible here and ends their
    // use of the locals captured by reference.
    for (auto& t : pool) t.join();
    std::map<std::string, std::vector<uint8_t>> out;
    // The merge runs on one thread and keys files by relative path. Should two jobs write the same
    // path, the one later in the reversed list would win.
    for (auto& fs : files)
        for (auto& f : fs) out[f.rel] = std::move(f.bytes);
    return out;
}

}  // namespace

TEST(AssetgenCodecs, PngRoundTripsIndexedAndTrueColour) {
    // At most three colours, which fits a palette, with translucent pixels among them. Unequal
    // sides of 7 and 5 reveal swapped width and height.
    Image few(7, 5, Rgba{10, 20, 30, 255});
    few.Set(3, 2, Rgba{200, 0, 0, 128});
    few.Set(0, 4, Rgba{});
    Image many(40, 9);  // 360 colours: too many for a palette
    // Red reaches at most 39 * 6 = 234 and green 8 * 28 = 224, so neither wraps in a byte. Red
    // then fixes x and green fixes y, which makes all 360 colours distinct and exceeds the 256
    // entries a PNG palette can hold.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 40; ++x) many.Set(x, y, Rgba{uint8_t(x * 6), uint8_t(y * 28), uint8_t(x ^ y), uint8_t(255 - x)});
    for (const Image* img : {&few, &many}) {
        Image back;
        ASSERT_TRUE(DecodePng(EncodePng(*img), back));
        ASSERT_EQ(back.W(), img->W());
        ASSERT_EQ(back.H(), img->H());
        EXPECT_TRUE(back.Pixels() == img->Pixels());
    }
    Image junk;
    // Three bytes are shorter than the eight-byte PNG signature. The decoder has to report this by
    // returning false, which the ReadPng helper depends on.
    EXPECT_FALSE(DecodePng({1, 2, 3}, junk));
}

TEST(AssetgenCatalog, BuildOutputIsWhatAnyRunOfTheSameSeedMakes) {
    Config cfg;
    // This has to be the seed the build passed to the generator, and the tables below have to be
    // the ones it read; otherwise files differ although the generator is sound.
    cfg.seed = QV_TEST_ASSET_SEED;
    cfg.tablesDir = (kSource / "Table").string();
    auto files = RunInMemory(cfg);
    // Keeps the comparison from passing on an empty or badly shortened catalogue, where the loop
    // would have little to compare.
    ASSERT_GT(files.size(), 500u);
    size_t differ = 0;
    // The comparison starts from the files made in memory and looks each one up on disk. A file
    // absent from disk reads as empty bytes and is reported as different.
    for (auto& [rel, bytes] : files)
        if (ReadBytes(kGenerated / rel) != bytes) ++differ, ADD_FAILURE() << rel << " differs from the build's copy";
    EXPECT_EQ(differ, 0u);

    // Another seed gives other opponents.
    Config other = cfg;
    other.seed = cfg.seed + 1;
    // Only one job runs under the second seed, which is enough to show that the seed reaches the
    // pictures. Job paths carry no extension while output names do: job Enemy/0/0 writes
    // Enemy/0/0.png.
    for (const Job& j : BuildCatalog(other))
        if (j.path == "Enemy/0/0") {
            Output o;
            j.run(o, JobSeed(other, j.path));
            EXPECT_NE(o.files.at(0).bytes, files.at("Enemy/0/0.png"));
        }
}

TEST(AssetgenOutput, EveryPromisedPathExists) {
    for (const std::string& p : PromisedPictures()) EXPECT_TRUE(fs::is_regular_file(kGenerated / (p + ".png"))) << p;
    for (const std::string& s : PromisedSounds()) EXPECT_TRUE(fs::is_regular_file(kGenerated / (s + ".wav"))) << s;
    for (const char* t : kTilesets) {
        EXPECT_TRUE(fs::is_regular_file(kGenerated / "Tiles" / (std::string(t) + ".png"))) << t;
        std::ifstream tsj(kGenerated / "Tiles" / (std::string(t) + ".tsj"));
        std::stringstream text;
        text << tsj.rdbuf();
        // The text is searched, not parsed as JSON, so the spacing after the colon is part of what
        // must match. A missing .tsj leaves the text empty and fails here too.
        EXPECT_NE(text.str().find("\"image\": \"" + std::string(t) + ".png\""), std::string::npos) << t;
        EXPECT_NE(text.str().find("\"tilewidth\": 96"), std::string::npos) << t;
    }
}

// The maps are edited in Tiled 1.8, which names a tile's class "type"; and a
// prop or exit mark on the Decoration layer must let the floor under it show
// (a path or carpet under an exit would otherwise turn into a ground square).
TEST(AssetgenOutput, TilesetsAreTiled18AndPropsLeaveTheFloorVisible) {
    // The custom delimiter re is needed because the pattern itself contains a parenthesis followed
    // by a quote, which would end a plain raw string early. The groups are the id, the type and
    // the value of the name property, in exactly that key order.
    const std::regex tileEntry(R"re(\{"id": (\d+), "type": "(\w+)", "properties": \[\{"name": "name", "type": "string", "value": "(\w+)"\})re");
    for (const char* t : kTilesets) {
        std::ifstream tsj(kGenerated / "Tiles" / (std::string(t) + ".tsj"));
        std::stringstream text;
        text << tsj.rdbuf();
        // The text needs a named string that outlives the loop, because the regex iterators below
        // point into it.
        const std::string j = text.str();
        EXPECT_NE(j.find("\"version\": \"1.8\""), std::string::npos) << t;
        // The pattern stops after "1.8.", so any patch number is accepted.
        EXPECT_NE(j.find("\"tiledversion\": \"1.8."), std::string::npos) << t;
        EXPECT_EQ(j.find("\"class\""), std::string::npos) << t;
        int tiles = 0;
        for (std::sregex_iterator m(j.begin(), j.end(), tileEntry), end; m != end; ++m, ++tiles) {
            // The running count doubles as the expected id: the third match must have id 2. An
            // entry written in another key order does not match, and so shows up as a gap here or
            // as a wrong total below.
            EXPECT_EQ(std::stoi((*m)[1]), tiles) << t;
            EXPECT_EQ((*m)[2], (*m)[3]) << t;
        }
        // Seven rows of eight tiles, so the last id is 55.
        EXPECT_EQ(tiles, 56) << t;
    }
    const Image sheet = ReadPng("Tiles/meadow");
    const int px = 96, cols = 8;
    // Samples the bottom left pixel of a tile. Id 33 is column 1, row 4, so it reads x = 96, y = 4
    // * 96 + 95 = 479. Had ground been painted under a prop, this corner would be opaque.
    auto corner = [&](int id) { return sheet.Get((id % cols) * px, (id / cols) * px + px - 1); };
    struct Case {
        int id;
        const char* name;
        bool seeThrough;
    };
    // Props must have alpha exactly 0 in that corner, so even a faint shadow reaching it fails.
    // Floor tiles need only a non-zero alpha.
    for (const Case& c : {Case{0, "ground", false}, Case{4, "path", false}, Case{17, "water", false},
                          Case{32, "tree_bottom", true}, Case{33, "bush", true}, Case{34, "rock", true},
                          Case{44, "exit_stairs", true}, Case{45, "exit_portal", true}, Case{46, "exit_arrow", true},
                          Case{47, "fence", true}, Case{54, "lamp", true}, Case{55, "carpet", false}})
        EXPECT_EQ(corner(c.id).a == 0, c.seeThrough) << c.name;
}

TEST(AssetgenOutput, WalkSheetsHoldTwelveMovingFrames) {
    std::vector<std::string> sheets = Numbered("Hero/", 0, 29);
    for (auto& n : Numbered("NPC/", 0, 15)) sheets.push_back(n);
    sheets.push_back("NPC/shop");
    const int fw = 96, fh = 128;
    for (const std::string& s : sheets) {
        Image img = ReadPng(s);
        // Three columns of 96 and four rows of 128 make a sheet of 288 x 512. Stopping here on a
        // wrong size keeps the loops below from reading outside the picture.
        ASSERT_EQ(img.W(), 3 * fw) << s;
        ASSERT_EQ(img.H(), 4 * fh) << s;
        for (int row = 0; row < 4; ++row) {
            std::vector<std::vector<Rgba>> frames;
            for (int col = 0; col < 3; ++col) {
                std::vector<Rgba> px;
                int opaque = 0;
                for (int y = 0; y < fh; ++y)
                    for (int x = 0; x < fw; ++x) {
                        Rgba c = img.Get(col * fw + x, row * fh + y);
                        px.push_back(c);
                        // Only fully opaque pixels count, so a soft shadow or glow cannot make up
                        // for a missing figure.
                        opaque += c.a == 255;
                    }
                // The limit is 96 * 128 / 8 = 1536 opaque pixels. Frames are numbered across the
                // sheet, so row 2, column 1 is reported as frame 7.
                EXPECT_GT(opaque, fw * fh / 8) << s << " frame " << row * 3 + col << " is nearly empty";
                frames.push_back(std::move(px));
            }
            // The walk cycle 1, 0, 1, 2 needs the steps to differ from standing.
            EXPECT_NE(frames[0], frames[1]) << s << " row " << row;
            // The middle column is the standing pose, and both outer columns are compared with it.
            // The two steps are not compared with each other.
            EXPECT_NE(frames[2], frames[1]) << s << " row " << row;
        }
    }
}

TEST(AssetgenOutput, OpponentsAreMirrorSymmetric) {
    std::vector<std::string> paths = Numbered("Boss/", 0, 19);
    for (auto& p : Numbered("AreaBoss/", 0, 23)) paths.push_back(p);
    for (auto& p : Numbered("Enemy/", 900, 902)) paths.push_back(p);
    for (int m = 0; m < 20; ++m)
        for (auto& p : Numbered("Enemy/" + std::to_string(m) + "/", 0, 4)) paths.push_back(p);
    for (const std::string& p : paths) {
        Image img = ReadPng(p);
        ASSERT_EQ(img.W(), 384) << p;
        ASSERT_EQ(img.H(), 384) << p;
        // The mirror must match in colour and alpha at every pixel, so lighting from one side
        // would fail as well. Comparing inside EXPECT_TRUE keeps the message to the path, where
        // EXPECT_EQ would print pixel values.
        EXPECT_TRUE(img.Pixels() == img.FlipX().Pixels()) << p << " is not symmetric";
    }
}

// Opponents are told apart by their outline first: two whose opaque pixels
// mostly coincide are one creature in two colours, however different the
// colours. The rare grades are one creature in three finishes and stay out.
TEST(AssetgenOutput, EveryOpponentHasItsOwnOutline) {
    std::vector<std::string> paths;
    for (int m = 0; m < 20; ++m)
        for (int k = 0; k < 8; ++k) {
            std::string p = "Enemy/" + std::to_string(m) + "/" + std::to_string(k);
            // Slots 5 to 7 exist only on some maps, so presence decides whether they join the
            // comparison. A missing promised slot is left to the test of promised paths.
            if (fs::is_regular_file(kGenerated / (p + ".png"))) paths.push_back(p);
        }
    for (auto& p : Numbered("Boss/", 0, 19)) paths.push_back(p);
    for (auto& p : Numbered("AreaBoss/", 0, 23)) paths.push_back(p);
    // Opaque pixels on a 96 x 96 grid (every fourth pixel of the 384 picture):
    // glows, auras and ground shadows are translucent and do not count.
    constexpr int kGrid = 96;
    std::vector<std::vector<bool>> masks;
    for (const std::string& p : paths) {
        Image img = ReadPng(p);
        ASSERT_EQ(img.W(), 384) << p;
        std::vector<bool> m(kGrid * kGrid);
        // The offset of 2 samples near the middle of each 4 x 4 block; the last sample is 95 * 4 +
        // 2 = 382, inside the 384 picture. The coarse grid matters for speed: 144 pictures already
        // make 10296 pairs, and full resolution would cost sixteen times as much.
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) m[size_t(y * kGrid + x)] = img.Get(x * 4 + 2, y * 4 + 2).a >= 200;
        masks.push_back(std::move(m));
    }
    // Share of the two outlines' union that both cover; recoloured copies
    // of one body score above 0.9, different creatures stay below 0.85.
    for (size_t i = 0; i < masks.size(); ++i)
        for (size_t j = i + 1; j < masks.size(); ++j) {
            int both = 0, either = 0;
            // Two outlines of 3000 cells sharing 2800 have a union of 3200 and score 0.875, which
            // fails. Sharing 2700, the union is 3300 and the score about 0.82, which passes.
            for (size_t q = 0; q < masks[i].size(); ++q) both += masks[i][q] && masks[j][q], either += masks[i][q] || masks[j][q];
            // Two pictures without opaque cells count as identical. This avoids dividing by zero
            // and makes a pair of blank pictures fail.
            double overlap = either ? double(both) / either : 1.0;
            EXPECT_LT(overlap, 0.85) << paths[i] << " and " << paths[j] << " have nearly the same outline";
        }
}

TEST(AssetgenOutput, NineSliceMiddlesRepeatExactly) {
    // path, slice width in pixels, as the README gives them.
    const std::vector<std::pair<std::string, int>> slices = {
        {"UI/panel", 24}, {"UI/panel_dark", 24}, {"UI/header_bg", 24}, {"UI/footer_bg", 24},
        {"UI/footer_button", 24}, {"UI/footer_button_selected", 24}, {"UI/button", 24}, {"UI/button_pressed", 24},
        {"UI/button_disabled", 24}, {"UI/button_green", 24}, {"UI/button_green_pressed", 24}, {"UI/button_red", 24},
        {"UI/button_red_pressed", 24}, {"UI/button_blue", 24}, {"UI/button_blue_pressed", 24}, {"UI/tab", 24},
        {"UI/tab_selected", 24}, {"UI/panel_row", 16}, {"UI/cell", 16}, {"UI/cell_selected", 16},
        {"UI/bar_back", 12}, {"UI/bar_fill", 12}, {"UI/bar_fill_time", 12}, {"UI/bar_fill_green", 12},
        {"UI/bar_fill_blue", 12}};
    for (auto& [path, s] : slices) {
        Image img = ReadPng(path);
        // The picture must be larger than both borders together. Otherwise there is no middle to
        // stretch and the loops below would check nothing.
        ASSERT_GT(img.W(), 2 * s) << path;
        ASSERT_GT(img.H(), 2 * s) << path;
        // Every row between the borders must equal the first such row over the full width, left
        // and right edges included, because those edges are stretched vertically too. The first
        // differing pixel ends the test, which avoids thousands of messages for one bad picture.
        for (int y = s; y < img.H() - s; ++y)
            for (int x = 0; x < img.W(); ++x)
                ASSERT_EQ(img.Get(x, y), img.Get(x, s)) << path << " row " << y << " differs in the middle band";
        // The same rule turned sideways: columns between the borders equal column s over the full
        // height, so the top and bottom edges can stretch horizontally.
        for (int x = s; x < img.W() - s; ++x)
            for (int y = 0; y < img.H(); ++y)
                ASSERT_EQ(img.Get(x, y), img.Get(s, y)) << path << " column " << x << " differs in the middle band";
    }
}

TEST(AssetgenOutput, SoundsStayBelowFullScaleAndMusicLoops) {
    for (const std::string& path : PromisedSounds()) {
        std::vector<int16_t> s;
        int rate = 0, channels = 0;
        ASSERT_TRUE(DecodeWav(ReadBytes(kGenerated / (path + ".wav")), s, rate, channels)) << path;
        ASSERT_EQ(rate, 22050) << path;
        ASSERT_EQ(channels, 1) << path;
        ASSERT_FALSE(s.empty()) << path;
        int peak = 0, maxStep = 0;
        double sum = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // Widening to int first matters for the sample -32768, whose absolute value does not
            // fit in 16 bits.
            peak = std::max(peak, std::abs(int(s[i])));
            // Squares are added up as double, since one can reach 2^30 and a track has hundreds of
            // thousands of samples.
            sum += double(s[i]) * s[i];
            // The first sample has no predecessor. The largest step found here becomes the
            // yardstick for the loop seam below.
            if (i) maxStep = std::max(maxStep, std::abs(int(s[i]) - int(s[i - 1])));
        }
        // Samples divided by rate gives seconds only because the file was just shown to have one
        // channel.
        const double seconds = double(s.size()) / rate;
        // Full scale is 32768, so the limit of -1 dB allows a peak of 29204 and refuses 29205.
        // Pure silence gives minus infinity, which passes the peak limit but fails the loudness
        // checks in both branches.
        const double peakDb = 20 * std::log10(peak / 32768.0);
        const double rmsDb = 20 * std::log10(std::sqrt(sum / double(s.size())) / 32768.0);
        EXPECT_LT(peakDb, -1.0) << path << " peaks at " << peakDb << " dB";
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        if (path.rfind("Sound/BGM/", 0) == 0) {
            EXPECT_GE(seconds, 30.0) << path;
            EXPECT_LE(seconds, 90.0) << path;
            // Average loudness must lie between -20 and -16 dB, so that moving from one track to
            // another brings no jump in volume.
            EXPECT_NEAR(rmsDb, -18.0, 2.0) << path << " is out of step with the other tracks";
            // Seamless: the jump from the last sample back to the first is
            // no bigger than the jumps inside the track.
            EXPECT_LE(std::abs(int(s.front()) - int(s.back())), maxStep) << path;
        } else {
            EXPECT_LE(seconds, 4.0) << path;
            EXPECT_GT(rmsDb, -30.0) << path << " is nearly silent";
        }
    }
}

TEST(AssetgenOutput, EveryPictureTheTablesAndLayoutsNameExists) {
    // A picture may come from either root, so one supplied by hand in the source assets satisfies
    // a table just as a generated one does.
    auto exists = [](const std::string& p) {
        return fs::is_regular_file(kGenerated / (p + ".png")) || fs::is_regular_file(kSource / (p + ".png"));
    };
    const std::string tables = (kSource / "Table").string();
    std::vector<Row> enemy = LoadTable(tables, "enemy_table"), boss = LoadTable(tables, "boss_table"),
                     friends = LoadTable(tables, "friend_table"), soubi = LoadTable(tables, "soubi_table"),
                     hihou = LoadTable(tables, "hihou_table");
    int checked = 0;
    for (size_t m = 0; m < enemy.size(); ++m) {
        // The default of -1 turns a missing cell into the path Map/-1, so a lost column shows up
        // as a missing picture.
        EXPECT_TRUE(exists("Map/" + std::to_string(CellInt(enemy[m], "MapImageNumber", -1)))) << "enemy row " << m;
        EXPECT_TRUE(exists("Boss/" + std::to_string(CellInt(enemy[m], "AreaNumber", -1)))) << "enemy row " << m;
        // The row index is itself a map number, so Boss/ is checked twice: for the area the row
        // names and for the row's own number.
        EXPECT_TRUE(exists("Boss/" + std::to_string(m)));
        EXPECT_TRUE(exists("Enemy/" + std::to_string(m) + "/0")) << "map " << m << " has no ordinary opponent";
        ++checked;
    }
    // Area bosses are found through their BossNumber cell, whereas friends, soubi and hihou below
    // use the row's position as the picture number.
    for (size_t b = 0; b < boss.size(); ++b, ++checked)
        EXPECT_TRUE(exists("AreaBoss/" + std::to_string(CellInt(boss[b], "BossNumber", -1)))) << "boss row " << b;
    for (size_t i = 0; i < friends.size(); ++i, ++checked) {
        EXPECT_TRUE(exists("Friend/" + std::to_string(i)));
        EXPECT_TRUE(exists("FriendStatus/" + std::to_string(100 + i)));
    }
    for (size_t i = 0; i < soubi.size(); ++i, ++checked) EXPECT_TRUE(exists("Soubi/" + std::to_string(i)));
    for (size_t i = 0; i < hihou.size(); ++i, ++checked) EXPECT_TRUE(exists("Hihou/" + std::to_string(i)));
    // Sprites named by the layouts and popup templates.
    const std::regex sprite("\"sprite\"\\s*:\\s*\"([^\"]+)\"");
    for (const char* dir : {"Layout", "Effect"}) {
        if (!fs::is_directory(kSource / dir)) continue;
        for (auto& e : fs::recursive_directory_iterator(kSource / dir)) {
            if (e.path().extension() != ".json") continue;
            std::ifstream f(e.path());
            std::stringstream text;
            text << f.rdbuf();
            std::string body = text.str();
            for (std::sregex_iterator it(body.begin(), body.end(), sprite), end; it != end; ++it, ++checked)
                EXPECT_TRUE(exists((*it)[1].str())) << e.path().filename() << " names " << (*it)[1].str();
        }
    }
    // With no tables and no layouts, none of the loops finds anything to check. Skipping shows
    // that openly instead of passing.
    if (checked == 0) GTEST_SKIP() << "no tables or layouts yet";
}

TEST(AssetgenTables, PicturesFollowRowNamesAndTheGamesParsing) {
    EXPECT_EQ(GearFromName("Flame Sword"), int(Gear::Sword));
    // Letter case must not matter to the keyword search. Names without a known keyword give -1, as
    // the next checks show.
    EXPECT_EQ(GearFromName("OAK STAFF"), int(Gear::Staff));
    EXPECT_EQ(GearFromName("Dragon Scale Mail"), int(Gear::Armor));
    EXPECT_EQ(GearFromName("Mystery"), -1);
    EXPECT_EQ(RelicFromName("Golden Chalice"), int(Relic::Chalice));
    EXPECT_EQ(RelicFromName(""), -1);

    // Lines with the wrong cell count are skipped, as the game skips them, so
    // that row numbers (and so picture numbers) agree.
    fs::path dir = fs::temp_directory_path() / "qv_assetgen_tables";
    fs::create_directories(dir);
    // The sample mixes CRLF and LF line ends and holds a blank line and a line of two cells. The
    // carriage return must be stripped, or the last header would not match Name_en. The temporary
    // stream closes at the end of the statement, so the text is on disk before it is loaded.
    std::ofstream(dir / "kelm - soubi_table.csv") << "SoubiNumber,RareRate,Name_en\r\n0,1,Iron Sword\n\n1,2\n2,3,Star Ring\n";
    std::vector<Row> rows = LoadTable(dir.string(), "soubi_table");
    ASSERT_EQ(rows.size(), 2u);
    // The blank and short lines take no row number, so the line starting with 2 becomes row 1.
    EXPECT_EQ(Cell(rows[1], "Name_en"), "Star Ring");
    EXPECT_EQ(CellInt(rows[1], "RareRate", -1), 3);
    EXPECT_EQ(CellInt(rows[1], "Missing", 7), 7);
    // A folder that does not exist gives an empty table, not an exception. The picture test above
    // needs this to reach its skip.
    EXPECT_TRUE(LoadTable((dir / "none").string(), "soubi_table").empty());
    fs::remove_all(dir);
}

TEST(AssetgenTables, NamesSayWhatAnOpponentIs) {
    // The noun nearest the end names the creature, a longer key wins a tie,
    // and the other words add features.
    struct Case {
        const char* name;
        Family family;
        int form;
        Crest crest;
        Wings wings;
        uint32_t extras;
    };
    // Abyssal Maw and Magma Maw share family and form, and only the first word changes wings or
    // crest. In Bog Lantern Toad, Toad decides the creature and Lantern becomes an extra.
    const Case cases[] = {
        {"Bramble Boar", Family::Beast, form::beast::Boar, Crest::Spikes, Wings::None, kTusks},
        {"Bog Lantern Toad", Family::Slime, form::slime::Toad, Crest::None, Wings::None, kLantern},
        {"Abyssal Maw", Family::Eye, form::eye::Maw, Crest::None, Wings::Membrane, 0},
        {"Magma Maw", Family::Eye, form::eye::Maw, Crest::Flames, Wings::None, 0},
        {"Hermit Crab", Family::Crab, form::crab::Hermit, Crest::None, Wings::None, 0},
        {"Barnacle Admiral", Family::Crab, form::crab::Crab, Crest::None, Wings::None, kHat},
        {"Twin Shadow King", Family::Armor, form::armor::King, Crest::None, Wings::None, kTwoHeads},
    };
    for (const Case& c : cases) {
        // A fresh Breed for each case keeps features of the previous name from leaking into the
        // comparison.
        Breed sp;
        ASSERT_TRUE(BreedFromName(c.name, sp)) << c.name;
        EXPECT_EQ(sp.family, c.family) << c.name;
        // Form constants are grouped by family, so the number has meaning only together with the
        // family checked just before.
        EXPECT_EQ(sp.plan.form, c.form) << c.name;
        EXPECT_EQ(sp.plan.crest, c.crest) << c.name;
        EXPECT_EQ(sp.plan.wings, c.wings) << c.name;
        // The whole flag set is compared, so a feature added by mistake fails as surely as a
        // missing one.
        EXPECT_EQ(sp.plan.extras, c.extras) << c.name;
    }
    Breed none;
    EXPECT_FALSE(BreedFromName("Mystery", none));
    // A theme naming an unknown kind would silently draw a slime instead.
    for (int t = 0; t < kMapCount; ++t) {
        const Theme& theme = ThemeAt(t);
        // This is a copy, so appending the extra kinds and the boss leaves the shared theme
        // unchanged.
        std::vector<const char*> names = theme.kinds;
        names.insert(names.end(), theme.more.begin(), theme.more.end());
        names.push_back(theme.boss);
        for (const char* n : names) EXPECT_TRUE(BreedFromName(n, none)) << theme.key << ": " << n;
    }
}
