// Equipment and treasure pictures, interface icons, rarity frames, effects.
#include <algorithm>
#include <string>

#include "Catalog.h"
#include "Effects.h"
#include "Icons.h"
#include "Tables.h"

namespace qv::assetgen {

namespace {
// Both the least number of equipment pictures made and the divisor for the default rank, so
// raising it also moves the points where the rank steps up.
constexpr int kEquipment = 60;
constexpr int kTreasures = 30;

// Serves the drawings that take no arguments. The job's callback holds its own copies of the path,
// function pointer and scale, because it runs after this call has returned, and it ignores the
// seed.
void Add(std::vector<Job>& jobs, const std::string& path, const std::string& family, Image (*draw)(), int scale) {
    jobs.push_back({path, family, [path, draw, scale](Output& o, uint64_t) { o.Png(path, draw(), scale); }});
}
}  // namespace

// Nothing is drawn here: jobs are only appended, and each picture is made when its callback runs.
// The callbacks therefore capture loop values by copy, since a reference would outlive the loop.
void AddIcons(std::vector<Job>& jobs, const Config& cfg) {
    std::vector<Row> soubi = LoadTable(cfg.tablesDir, "soubi_table");
    std::vector<Row> hihou = LoadTable(cfg.tablesDir, "hihou_table");
    // A table longer than 60 rows adds pictures, while a shorter or empty one still yields numbers
    // 0 to 59 through the fallbacks below.
    const int nSoubi = std::max(kEquipment, int(soubi.size()));
    for (int i = 0; i < nSoubi; ++i) {
        std::string path = "Soubi/" + std::to_string(i);
        // Without a table row the rank climbs with the index: 0-14 give 0, 15-29 give 1, 30-44
        // give 2 and 45 upward give 3. The min matters from index 60, where the division reaches
        // 4.
        int kind = -1, relic = -1, rank = std::min(3, i * 4 / kEquipment);
        if (i < int(soubi.size())) {
            const std::string name = Cell(soubi[size_t(i)], "Name_en");
            kind = GearFromName(name);
            // Relic words are tried only when no gear word matched, so at most one of kind and
            // relic is set.
            if (kind < 0) relic = RelicFromName(name);
            rank = std::clamp(CellInt(soubi[size_t(i)], "RareRate", rank), 0, 3);
        }
        // With no match, or no row, the gear kinds are cycled by index. After this line exactly
        // one of the two numbers is valid, which the callback's choice relies on.
        if (kind < 0 && relic < 0) kind = i % int(Gear::Count);
        jobs.push_back({path, "soubi", [path, kind, relic, rank](Output& o, uint64_t seed) {
                            o.Png(path, kind >= 0 ? DrawGear(Gear(kind), rank, seed) : DrawGearAsRelic(Relic(relic), rank, seed), 4);
                        }});
    }
    const int nHihou = std::max(kTreasures, int(hihou.size()));
    for (int i = 0; i < nHihou; ++i) {
        std::string path = "Hihou/" + std::to_string(i);
        // An index past the table's end gives -1, the same as an unknown name, so both take the
        // cycling fallback on the next line.
        int kind = i < int(hihou.size()) ? RelicFromName(Cell(hihou[size_t(i)], "Name_en")) : -1;
        if (kind < 0) kind = i % int(Relic::Count);
        jobs.push_back({path, "hihou", [path, kind](Output& o, uint64_t seed) { o.Png(path, DrawRelic(Relic(kind), seed), 4); }});
    }
    static const char* currency[] = {"UI/icon_gold", "UI/icon_crystal", "UI/icon_stone", "UI/icon_whitestone"};
    // The position in the list is also the number passed to DrawCurrency, so reordering the paths
    // would swap the pictures.
    for (int c = 0; c < 4; ++c) {
        std::string path = currency[c];
        jobs.push_back({path, "icon", [path, c](Output& o, uint64_t) { o.Png(path, DrawCurrency(c), 4); }});
    }
    for (int a = 0; a < 6; ++a) {
        std::string path = "UI/zokusei/" + std::to_string(a);
        jobs.push_back({path, "icon", [path, a](Output& o, uint64_t) { o.Png(path, DrawAttribute(a), 4); }});
    }
    for (int r = 0; r < 4; ++r) {
        std::string path = "UI/rareframe/" + std::to_string(r);
        jobs.push_back({path, "icon", [path, r](Output& o, uint64_t) { o.Png(path, DrawRareFrame(r), 4); }});
    }
    for (int s = 0; s < 6; ++s) {
        std::string path = "UI/skill/" + std::to_string(s);
        jobs.push_back({path, "icon", [path, s](Output& o, uint64_t) { o.Png(path, DrawSkillIcon(s), 4); }});
        std::string fx = "Effect/skill/" + std::to_string(s);
        jobs.push_back({fx, "effect", [fx, s](Output& o, uint64_t) { o.Png(fx, DrawSkillEffect(s), 6); }});
    }
    for (int m = 0; m < 6; ++m) {
        std::string path = "UI/menu/" + std::to_string(m);
        jobs.push_back({path, "icon", [path, m](Output& o, uint64_t) { o.Png(path, DrawMenuIcon(m), 4); }});
    }
    Add(jobs, "UI/new_badge", "icon", DrawNewBadge, 4);
    Add(jobs, "UI/lock", "icon", DrawLock, 4);
    Add(jobs, "UI/question", "icon", DrawQuestion, 4);
    Add(jobs, "UI/frame_empty", "icon", DrawEmptyFrame, 4);
    Add(jobs, "UI/close", "icon", DrawClose, 4);
    Add(jobs, "UI/icon_gear", "icon", DrawGearIcon, 4);
    for (int f = 0; f < kBurstFrames; ++f) {
        std::string tap = "Effect/tap/" + std::to_string(f), crit = "Effect/critical/" + std::to_string(f),
                    gold = "Effect/gold/" + std::to_string(f);
        jobs.push_back({tap, "effect", [tap, f](Output& o, uint64_t) { o.Png(tap, DrawTapBurst(f), 4); }});
        jobs.push_back({crit, "effect", [crit, f](Output& o, uint64_t) { o.Png(crit, DrawCriticalBurst(f), 4); }});
        jobs.push_back({gold, "effect", [gold, f](Output& o, uint64_t) { o.Png(gold, DrawGoldBurst(f), 4); }});
    }
    Add(jobs, "Effect/tensei", "effect", DrawReincarnation, 6);
    Add(jobs, "UI/title_glow", "effect", DrawTitleGlow, 8);
    for (int f = 0; f < kSpinnerFrames; ++f) {
        std::string path = "UI/spinner/" + std::to_string(f);
        jobs.push_back({path, "effect", [path, f](Output& o, uint64_t) { o.Png(path, DrawLoadSpinner(f), 5); }});
    }
    Add(jobs, "UI/danger", "effect", DrawDangerBand, 6);
    // DrawWinStamp takes an argument, so it doesn't fit the function pointer that Add expects and
    // gets its own callback.
    jobs.push_back({"UI/win0", "effect", [](Output& o, uint64_t) { o.Png("UI/win0", DrawWinStamp(true), 4); }});
    jobs.push_back({"UI/win1", "effect", [](Output& o, uint64_t) { o.Png("UI/win1", DrawWinStamp(false), 4); }});
}

}  // namespace qv::assetgen
