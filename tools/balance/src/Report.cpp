/*
 * Loads the master tables, projects them into stage rows and writes those rows twice, as a
 * tab-separated table and as a PNG chart. Run drives the whole path and builds both results in
 * memory before it touches the output folder. The chart stacks three panels over one shared
 * horizontal scale, the road index, so a stage sits at the same x in each of them. Each panel
 * first settles its value range from the rows and only then draws, because gridlines and curves
 * both convert values through that range.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <limits>
#include <system_error>

#include "Draw.h"
#include "Icons.h"
#include "model/Masters.h"
#include "platform/Resources.h"

namespace qv::balance {

namespace fs = std::filesystem;
using assetgen::Hex;
using assetgen::Image;
using assetgen::PixelText;
using assetgen::PixelTextWidth;
using assetgen::Rgba;

// ------------------------------------------------------------------ table

namespace {
// Whole numbers up to 1e15, then four decimals with an exponent: 1234 stays "1234", 2e15 becomes
// "2.0000e+15". Infinite values take the exponent branch too and print as "inf".
std::string Count(double v) {
    if (!std::isfinite(v) || v >= 1e15) return fmt::format("{:.4e}", v);
    return fmt::format("{:.0f}", v);
}
}  // namespace

// Lines starting with # explain the columns, then come one header line and one line per stage. The
// header's names and the row format below must keep the same order and number.
std::string Tsv(const Projection& p) {
    std::string out;
    out += "# quorvane-balance: the shipped tables stage by stage for a fresh first run "
           "(no reincarnation, one avatar, no friends, skills, items or other bonuses)\n";
    out += fmt::format("# map {} (endless) is cut at stage {}; the maps after it continue from map {}\n",
                       MasterTables::kEndlessMap, p.endlessCap, MasterTables::kEndlessMap - 1);
    out += "# road: stages before this one, maps end to end; stage: as shown in the game (1 = first)\n";
    out += "# enemy_hp, enemy_gold: the ordinary opponent (on a boss stage the one a lost boss falls back to); "
           "boss_hp, boss_gold: stage-boss stages only\n";
    out += fmt::format("# hero_level: the smallest level whose tap damage x {} >= enemy_hp; hero_damage: its tap damage; "
                       "hero_cost: gold of every level from 2 to hero_level\n",
                       kTapsPerDefeat);
    out += "# defeats_to_afford: ordinary defeats at this stage that pay for the levels since the previous stage's "
           "hero_level; boss_taps: taps of hero_damage that fell the stage boss\n";
    out += "road\tmap\tstage\tenemy_hp\tenemy_gold\tboss_hp\tboss_gold\thero_level\thero_damage\thero_cost\t"
           "defeats_to_afford\tboss_taps\n";
    for (const StageRow& r : p.rows) {
        // Cells that do not apply stay empty but keep their tab, so each row has twelve columns.
        // Empty differs from zero: no hero level means none is strong enough, while 0 defeats
        // means the level of the previous stage already suffices.
        out += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", r.road, r.map, r.stage, Scientific(r.enemyHp),
                           Scientific(r.enemyGold), r.boss ? Scientific(r.bossHp) : "", r.boss ? Scientific(r.bossGold) : "",
                           r.heroLevel > 0 ? std::to_string(r.heroLevel) : "",
                           r.heroLevel > 0 ? Scientific(r.heroDamage) : "", r.heroLevel > 0 ? Scientific(r.heroCost) : "",
                           r.heroLevel > 0 ? Count(r.defeatsToAfford) : "",
                           r.boss && r.heroLevel > 0 ? fmt::format("{:.1f}", r.bossTaps) : "");
    }
    return out;
}

// ------------------------------------------------------------------ chart

namespace {

const Rgba kBackground = Hex(0xF4F2EC), kPanel = Hex(0xFFFFFF), kGrid = Hex(0xDEDAD0), kInk = Hex(0x222222),
           kSoftInk = Hex(0x5A5750), kSeparator = Hex(0xA09B90), kEndless = Hex(0xECE7F3);
const Rgba kHp = Hex(0xB3261E), kGold = Hex(0x9A6700), kBoss = Hex(0x6B2FA0), kCost = Hex(0x1F57B8),
           kLevel = Hex(0x1B7F3B), kDefeats = Hex(0x3C4A52);

// The left margin holds the axis labels, which are right-aligned against the plot's edge.
constexpr int kLeft = 96, kRight = 28;
constexpr int kTextScale = 2, kTextH = 7 * kTextScale;

// A band of pixel rows and the value range it shows. `hi` must be greater than `lo`, since Y
// divides by their difference; the painters see to that by making the range at least one grid
// step.
struct Panel {
    int top = 0, bottom = 0;
    double lo = 0, hi = 1;
    int Y(double v) const {
        // `lo` lands on the bottom row and `hi` on the top one, as pixel rows count downwards.
        // With rows 640 to 780 and a range of 0 to 200, the value 50 gives 780 - 35 = 745. Values
        // outside the range stick to the edge instead of leaving the panel.
        const double t = (std::clamp(v, lo, hi) - lo) / (hi - lo);
        return bottom - static_cast<int>(std::lround(t * (bottom - top)));
    }
};

// 1, 2 or 5 times a power of ten, so that `range` spans about `ticks` steps.
double NiceStep(double range, int ticks) {
    // The floor keeps log10 away from zero when all values are equal. A range of 173 over 10 ticks
    // gives 17.3, so p is 10 and the step is 20.
    const double raw = std::max(range, 1e-9) / ticks;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0})
        if (f * p >= raw) return f * p;
    // Reached when the raw step lies above five times the power: 60 gives p = 10, 50 is too small,
    // and the step becomes 100.
    return 10.0 * p;
}

void Text(Image& img, int x, int y, const std::string& s, Rgba c, int scale = kTextScale) { PixelText(img, x, y, s, c, scale); }
void TextRight(Image& img, int right, int y, const std::string& s, Rgba c) {
    Text(img, right - PixelTextWidth(s, kTextScale), y, s, c);
}
void TextCentre(Image& img, int cx, int y, const std::string& s, Rgba c, int scale = kTextScale) {
    Text(img, cx - PixelTextWidth(s, scale) / 2, y, s, c, scale);
}

// Three copies, shifted one pixel down and one right, thicken slopes of either direction. Equal
// end points leave a small dot, which Series uses for a lone point.
void ThickLine(Image& img, int x0, int y0, int x1, int y1, Rgba c) {
    assetgen::Line(img, x0, y0, x1, y1, c);
    assetgen::Line(img, x0, y0 + 1, x1, y1 + 1, c);
    assetgen::Line(img, x0 + 1, y0, x1 + 1, y1, c);
}

// Draws the chart once. It keeps a reference to the projection, which must outlive it, and Paint
// moves the image out, so a painter serves for a single call.
class ChartPainter {
public:
    explicit ChartPainter(const Projection& p) : p_(p), img_(kChartWidth, kChartHeight, kBackground) {
        plotW_ = kChartWidth - kLeft - kRight;
        // Only the pixel rows are set here; the value ranges keep their defaults until the method
        // of each panel computes them.
        values_ = {110, 600};
        level_ = {640, 780};
        defeats_ = {820, 930};
    }

    Image Paint() {
        TextCentre(img_, kChartWidth / 2, 14, "QUORVANE BALANCE", kInk, 4);
        Legend();
        ValuesPanel();
        LevelPanel();
        DefeatsPanel();
        RoadAxis();
        return std::move(img_);
    }

private:
    // Gives the middle of a stage's slot; road - 0.5 and road + 0.5 give its edges. With a plot
    // 1000 wide and 100 rows, road 0 lies at 96 + 5 = 101 and its left edge at 96. An empty
    // projection counts as one row, which avoids a division by zero.
    int X(double road) const {
        const double n = std::max<double>(static_cast<double>(p_.rows.size()), 1.0);
        return kLeft + static_cast<int>(std::lround((road + 0.5) * plotW_ / n));
    }

    // The panel's frame, the endless map's shading and the map separators.
    void Frame(const Panel& pn) {
        // Paints over whatever the panel held, so it has to run before the grid, the separators
        // and the curves. The extra pixel of height covers the bottom row, which belongs to the
        // panel.
        img_.FillRect(kLeft, pn.top, plotW_, pn.bottom - pn.top + 1, kPanel);
        for (const auto& [first, last, map] : MapSpans()) {
            if (map == MasterTables::kEndlessMap)
                img_.FillRect(X(first - 0.5), pn.top, X(last + 0.5) - X(first - 0.5), pn.bottom - pn.top + 1, kEndless);
        }
    }
    void Separators(const Panel& pn) {
        for (const auto& span : MapSpans()) {
            // The first map starts at the left border, which is drawn anyway.
            if (std::get<0>(span) == 0) continue;
            const int x = X(std::get<0>(span) - 0.5);
            // Leaves out every fourth pixel, which makes the line dashed and tells it apart from
            // the solid grid and border.
            for (int y = pn.top; y <= pn.bottom; ++y)
                if (y % 4 != 3) img_.Set(x, y, kSeparator);
        }
    }
    void Border(const Panel& pn) {
        assetgen::Line(img_, kLeft, pn.top, kLeft + plotW_, pn.top, kInk);
        assetgen::Line(img_, kLeft, pn.bottom, kLeft + plotW_, pn.bottom, kInk);
        assetgen::Line(img_, kLeft, pn.top, kLeft, pn.bottom, kInk);
        assetgen::Line(img_, kLeft + plotW_, pn.top, kLeft + plotW_, pn.bottom, kInk);
    }
    // Horizontal gridlines every `step` with labels from `label`.
    void Grid(const Panel& pn, double step, const std::function<std::string(double)>& label) {
        // Starts at the first multiple of the step inside the range. The small tolerance keeps the
        // top line when repeated addition ends a hair above `hi`.
        for (double v = std::ceil(pn.lo / step) * step; v <= pn.hi + 1e-9; v += step) {
            const int y = pn.Y(v);
            assetgen::Line(img_, kLeft, y, kLeft + plotW_, y, kGrid);
            TextRight(img_, kLeft - 8, y - kTextH / 2, label(v), kSoftInk);
        }
    }

    // (first road index, last road index, map number) per map.
    std::vector<std::tuple<int, int, int>> MapSpans() const {
        // Relies on the rows of a map standing next to each other, as Project emits them. Maps of
        // three and two stages give (0, 2, 0) and (3, 4, 1).
        std::vector<std::tuple<int, int, int>> spans;
        for (const StageRow& r : p_.rows) {
            if (spans.empty() || std::get<2>(spans.back()) != r.map) spans.emplace_back(r.road, r.road, r.map);
            std::get<1>(spans.back()) = r.road;
        }
        return spans;
    }

    // A line through every row where value(row) is finite.
    void Series(const Panel& pn, Rgba c, const std::function<double(const StageRow&)>& value) {
        bool have = false;
        int px = 0, py = 0;
        for (const StageRow& r : p_.rows) {
            const double v = value(r);
            if (!std::isfinite(v)) {
                // A value that cannot be drawn breaks the curve, so the next point starts afresh
                // and no line bridges the gap.
                have = false;
                continue;
            }
            const int x = X(r.road), y = pn.Y(v);
            if (have) ThickLine(img_, px, py, x, y, c);
            else ThickLine(img_, x, y, x, y, c);
            have = true;
            px = x, py = y;
        }
    }

    void Legend() {
        struct Item {
            const char* name;
            Rgba c;
        };
        const Item items[] = {{"ENEMY HP", kHp},     {"STAGE BOSS HP", kBoss},        {"ENEMY GOLD", kGold},
                              {"HERO COST", kCost},  {"HERO LEVEL", kLevel},          {"DEFEATS TO AFFORD", kDefeats}};
        int total = 0;
        for (const Item& it : items) total += 36 + PixelTextWidth(it.name, kTextScale) + 34;
        // Each item's width includes the gap of 34 after it. The last gap is not visible, so it is
        // added back to centre the row.
        int x = (kChartWidth - total + 34) / 2;
        const int y = 66;
        for (const Item& it : items) {
            img_.FillRect(x, y + kTextH / 2 - 2, 28, 5, it.c);
            Text(img_, x + 36, y, it.name, kInk);
            x += 36 + PixelTextWidth(it.name, kTextScale) + 34;
        }
    }

    void ValuesPanel() {
        Panel& pn = values_;
        // The bounds start inverted, so the first finite value sets both. Zero amounts have a
        // logarithm of minus infinity and are skipped, as they would stretch the axis without end.
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        auto see = [&](const DamageSet& d) {
            const double l = Log10(d);
            if (std::isfinite(l)) lo = std::min(lo, l), hi = std::max(hi, l);
        };
        for (const StageRow& r : p_.rows) {
            see(r.enemyHp), see(r.enemyGold), see(r.heroCost);
            if (r.boss) see(r.bossHp);
        }
        // No finite value at all, for example without rows: a range from 0 to 1 keeps the
        // arithmetic below valid.
        if (!std::isfinite(lo)) lo = 0, hi = 1;
        const double step = NiceStep(hi - lo, 10);
        // Both ends move outwards to whole steps. Logarithms from 0.7 to 173.2 get the step 20 and
        // the range 0 to 180. The minimum of one step covers the case where all values are equal
        // and already on a step.
        pn.lo = std::floor(lo / step) * step;
        pn.hi = std::max(std::ceil(hi / step) * step, pn.lo + step);
        Frame(pn);
        Grid(pn, step, [](double v) { return fmt::format("1E{:.0f}", v); });
        Separators(pn);
        for (const auto& [first, last, map] : MapSpans()) {
            const std::string name = map == MasterTables::kEndlessMap ? fmt::format("{} ENDLESS", map) : std::to_string(map);
            const int cx = (X(first) + X(last)) / 2;
            // A number is drawn only where it fits between the map's first and last stage, so
            // short maps stay unlabelled instead of overlapping their neighbours.
            if (PixelTextWidth(name, kTextScale) < X(last) - X(first)) TextCentre(img_, cx, pn.top + 8, name, kSoftInk);
        }
        // Later curves cover earlier ones, so hit points stay visible where they meet cost or
        // gold.
        Series(pn, kGold, [](const StageRow& r) { return Log10(r.enemyGold); });
        // Level 1 is free and level 0 means that no level was found; neither has a cost to place
        // on a log axis, so the curve breaks there.
        Series(pn, kCost, [](const StageRow& r) { return r.heroLevel > 1 ? Log10(r.heroCost) : NAN; });
        Series(pn, kHp, [](const StageRow& r) { return Log10(r.enemyHp); });
        // Stage bosses: a marker each, joined within a map.
        const StageRow* prev = nullptr;
        for (const StageRow& r : p_.rows) {
            if (!r.boss) continue;
            const int x = X(r.road), y = pn.Y(Log10(r.bossHp));
            // Joins only bosses of the same map; a new map starts with a lone marker. The line
            // goes in first, so the marker of the current boss lies on top of it.
            if (prev && prev->map == r.map) assetgen::Line(img_, X(prev->road), pn.Y(Log10(prev->bossHp)), x, y, kBoss);
            img_.FillRect(x - 2, y - 2, 5, 5, kBoss);
            prev = &r;
        }
        Border(pn);
        TextRight(img_, kLeft + plotW_ - 8, pn.bottom - kTextH - 8,
                  "LOG SCALE: HIT POINTS, GOLD PER DEFEAT, GOLD OF ALL HERO LEVELS", kSoftInk);
    }

    // A panel of one value per row: a line on a linear axis, or bars on a
    // log axis from 1 up (where a stall stands out at any size).
    void RowPanel(Panel& pn, const std::function<double(const StageRow&)>& value, Rgba c, bool logBars,
                  const std::string& title) {
        // Converts a row to axis units. On the log axis 1000 becomes 3, and anything below 1 has
        // no place and turns into NAN, which both the range search and the drawing pass over.
        auto shown = [&](const StageRow& r) {
            const double v = value(r);
            return logBars ? (v >= 1 ? std::log10(v) : NAN) : v;
        };
        double hi = 0;
        for (const StageRow& r : p_.rows) {
            const double v = shown(r);
            if (std::isfinite(v)) hi = std::max(hi, v);
        }
        // On the log axis the step is at least 1, so gridlines fall on whole powers of ten. A
        // largest value of 3.4 gives the step 1 and an upper end of 4.
        const double step = logBars ? std::max(1.0, NiceStep(std::max(hi, 1.0), 4)) : NiceStep(std::max(hi, 1.0), 4);
        pn.lo = 0;
        pn.hi = std::max(std::ceil(hi / step), 1.0) * step;
        Frame(pn);
        if (logBars) {
            // The axis value is an exponent: 0, 1 and 2 are written out as 1, 10 and 100, and from
            // 3 on the label is 1E3 and so forth.
            Grid(pn, step, [](double v) { return v < 2.5 ? fmt::format("{:.0f}", std::pow(10.0, v)) : fmt::format("1E{:.0f}", v); });
        } else {
            Grid(pn, step, [](double v) { return fmt::format("{:.0f}", v); });
        }
        Separators(pn);
        if (logBars) {
            for (const StageRow& r : p_.rows) {
                const double v = shown(r);
                // Exactly 1 sits at height zero, so it gets no bar, like the values below it.
                if (!std::isfinite(v) || v <= 0) continue;
                // With more stages than pixels, both edges can round to the same column; the
                // minimum of one pixel keeps such a bar visible.
                const int x0 = X(r.road - 0.5), x1 = std::max(X(r.road + 0.5), x0 + 1);
                img_.FillRect(x0, pn.Y(v), x1 - x0, pn.bottom - pn.Y(v), c);
            }
        } else {
            Series(pn, c, shown);
        }
        // Follows the bars and curves, so the frame stays whole where they touch it.
        Border(pn);
        Text(img_, kLeft + 8, pn.top + 8, title, c);
    }

    void LevelPanel() {
        // Level 0 is the mark for "no level reaches", not a value, so it becomes a gap instead of
        // a drop to the bottom.
        RowPanel(level_, [](const StageRow& r) { return r.heroLevel > 0 ? double(r.heroLevel) : NAN; }, kLevel, false,
                 fmt::format("HERO LEVEL: {} TAPS FELL AN ORDINARY ENEMY", kTapsPerDefeat));
    }

    void DefeatsPanel() {
        RowPanel(defeats_, [](const StageRow& r) { return r.heroLevel > 0 ? r.defeatsToAfford : NAN; }, kDefeats, true,
                 "DEFEATS THAT PAY FOR THOSE LEVELS AT EACH STAGE (LOG SCALE)");
    }

    void RoadAxis() {
        const int n = static_cast<int>(p_.rows.size());
        const int step = static_cast<int>(NiceStep(n, 12));
        for (int s = 0; s <= n; s += step) {
            // A tick marks the left edge of its stage's slot, which matches the meaning of road as
            // the number of stages before it: 0 falls on the left border.
            const int x = X(s - 0.5);
            assetgen::Line(img_, x, defeats_.bottom, x, defeats_.bottom + 5, kInk);
            TextCentre(img_, x, defeats_.bottom + 10, std::to_string(s), kSoftInk);
        }
        TextCentre(img_, kChartWidth / 2, defeats_.bottom + 36,
                   "STAGES OVER THE ROAD, MAPS END TO END (NUMBERS AT THE TOP ARE MAPS)", kInk);
    }

    const Projection& p_;
    Image img_;
    int plotW_ = 0;
    Panel values_, level_, defeats_;
};

}  // namespace

Image Chart(const Projection& p) { return ChartPainter(p).Paint(); }

// ------------------------------------------------------------------ run

namespace {

// The tables of one folder under the resource paths the loaders ask for
// ("Table/<name>"), read through the game's own file store.
class TableFolder final : public IResources {
public:
    // The given folder is the only root, so a table missing there is not looked up among the
    // default resources.
    explicit TableFolder(fs::path dir) : files_({std::move(dir)}) {}
    std::optional<std::string> Text(const std::string& path) override {
        constexpr std::string_view kPrefix = "Table/";
        // Strips the prefix, so "Table/enemy_table" is looked up as "enemy_table" directly in the
        // folder. Other paths count as absent, and the remaining loaders below return empty
        // results, since this source serves tables only.
        if (path.rfind(kPrefix, 0) != 0) return std::nullopt;
        return files_.Text(path.substr(kPrefix.size()));
    }
    Sprite LoadSprite(const std::string&) override { return {}; }
    std::vector<Sprite> LoadFolder(const std::string&) override { return {}; }
    const Json* Template(const std::string&) override { return nullptr; }
    fs::path SoundFile(const std::string&) override { return {}; }
    fs::path SpriteFile(const std::string&) override { return {}; }

private:
    FileResources files_;
};

// Does not create folders; Run does that beforehand. Binary mode keeps the bytes exactly as built,
// line ends included.
bool WriteBytes(const fs::path& file, const void* data, size_t size) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing writes out what is still buffered, so the check after it also catches errors that
    // appear only then, such as a full disk.
    f.close();
    return !f.fail();
}

}  // namespace

RunResult Run(const fs::path& outDir, const std::optional<fs::path>& tablesDir, int endlessCap) {
    MasterTables tables;
    std::optional<TableError> err;
    std::error_code ec;
    if (tablesDir) {
        // Checked first so that a mistyped folder gets its own message rather than a table error.
        // The error code argument keeps the call from throwing.
        if (!fs::is_directory(*tablesDir, ec)) return {false, fmt::format("no tables folder at {}", tablesDir->string())};
        TableFolder res(*tablesDir);
        err = tables.LoadAll(res);
    } else {
        FileResources res(DefaultResourceRoots());
        err = tables.LoadAll(res);
    }
    if (err) return {false, "cannot read the tables: " + err->ToString()};

    const Projection p = Project(tables.enemy, endlessCap);
    // Both results exist before the output folder is made, so a failure to load the tables leaves
    // the disk untouched.
    const std::string tsv = Tsv(p);
    const std::vector<uint8_t> png = assetgen::EncodePng(Chart(p));

    fs::create_directories(outDir, ec);
    // Tests the outcome instead of the error code above, so an existing folder counts as success
    // and a plain file of that name as failure.
    if (!fs::is_directory(outDir, ec)) return {false, fmt::format("cannot make the output folder {}", outDir.string())};
    const fs::path tsvFile = outDir / "balance.tsv", pngFile = outDir / "balance.png";
    if (!WriteBytes(tsvFile, tsv.data(), tsv.size())) return {false, fmt::format("cannot write {}", tsvFile.string())};
    // The table is already on disk at this point and stays there when the picture cannot be
    // written.
    if (!WriteBytes(pngFile, png.data(), png.size())) return {false, fmt::format("cannot write {}", pngFile.string())};
    return {true, fmt::format("wrote {} and {}", tsvFile.string(), pngFile.string())};
}

}  // namespace qv::balance
