/*
 * Reads English names from the shipped tables and turns them into picture choices by ordered
 * keyword rules. LoadWorld fills a World in one pass: default themes go in first, names that match
 * a rule overwrite them, and picture numbers then take the theme their map ended up with.
 * ImageTheme answers from that World afterwards, so it needs the loaded result, while the name
 * readers work on their own.
 */
#include "World.h"

#include <algorithm>
#include <cctype>

#include "Tables.h"

namespace qv::assetgen {

namespace {

// First rule whose word occurs in the name wins, so order encodes priority
// ("Emberdeep Caverns" is a volcano before it is a cave).
template <class T>
T Match(const std::string& name, const std::vector<std::pair<std::vector<const char*>, T>>& rules, T none) {
    // The rule order decides, not the position of the word in the name: a name holding both
    // "frost" and "cave" reads as snow, because the snow rule is listed earlier.
    for (auto& [words, value] : rules)
        for (const char* w : words)
            if (NameHasWord(name, w)) return value;
    return none;
}

}  // namespace

// The rules yield theme keys, which ThemeIndex resolves, so reordering the themes needs no change
// here. A word and a key can look alike: the word "abyss" selects the key "demon", while the key
// "abyss" comes from "spiral" or "endless".
int ThemeFromName(const std::string& name) {
    static const std::vector<std::pair<std::vector<const char*>, const char*>> rules = {
        {{"spiral", "endless"}, "abyss"},      {{"throne", "crown"}, "chaos"},
        {{"abyss", "moonless", "void", "demon"}, "demon"}, {{"clock", "cog", "gear"}, "clockwork"},
        {{"garden", "jungle", "echo"}, "jungle"}, {{"sky", "cloud"}, "sky"},
        {{"keep", "castle", "fortress", "manor"}, "castle"}, {{"ember", "ash", "volcan", "magma", "lava"}, "volcano"},
        {{"frost", "snow", "ice", "glacier"}, "snow"}, {{"glass", "crystal", "quartz", "gem"}, "crystal"},
        {{"canyon", "desert", "dune", "sand"}, "desert"}, {{"marsh", "swamp", "bog", "mist"}, "swamp"},
        {{"tunnel", "cave", "cavern", "mine"}, "cave"}, {{"sunken", "deep", "ocean", "reef"}, "deepsea"},
        {{"harbor", "harbour", "coast", "beach", "shore", "bay"}, "coast"}, {{"lake", "star", "heaven"}, "heaven"},
        {{"ruin", "temple"}, "ruins"},         {{"peak", "mountain", "highland", "cliff"}, "peak"},
        {{"wood", "forest", "grove"}, "forest"}, {{"meadow", "field", "plain", "hill"}, "meadow"},
    };
    const char* key = Match<const char*>(name, rules, nullptr);
    return key ? ThemeIndex(key) : -1;
}

float HueFromName(const std::string& name, float fallback) {
    static const std::vector<std::pair<std::vector<const char*>, float>> rules = {
        {{"boar", "stag", "mole"}, 28}, {{"ember", "cinder", "magma", "phoenix", "fire", "flame"}, 12}, {{"frost", "glacier", "ice"}, 195},
        {{"quartz", "crystal"}, 300}, {{"iron", "copper", "rust", "cog", "clock"}, 32},
        {{"moss", "thorn", "briar", "root", "bramble"}, 100}, {{"bog", "marsh"}, 80},
        {{"sand", "dune"}, 40}, {{"star", "nebula"}, 255}, {{"void", "abyss", "shadow", "moonless", "obsidian"}, 275},
        {{"cloud", "sky", "tempest"}, 205}, {{"sea", "barnacle", "drowned", "tide"}, 185},
        {{"gold", "crown", "sun", "dawn"}, 46}, {{"echo"}, 320}, {{"spiral"}, 230},
    };
    // -1 marks "no match", so a hue in the rules must not be negative. "Iron Boar" gets 28 rather
    // than 32, since the boar rule precedes the iron one.
    float h = Match<float>(name, rules, -1.0f);
    return h < 0 ? fallback : h;
}

int RoleFromName(const std::string& name) {
    using R = Role;
    static const std::vector<std::pair<std::vector<const char*>, R>> rules = {
        {{"night", "shade", "diver"}, R::Ninja}, {{"squire", "knight", "warden", "paladin"}, R::Knight},
        {{"archer", "hunter", "scout", "ranger"}, R::Archer},
        {{"brother", "monk"}, R::Monk}, {{"captain", "sailor", "windrider", "pirate"}, R::Pirate},
        {{"dancer", "princess", "queen"}, R::Princess}, {{"duelist", "blade", "bard", "thief"}, R::Thief},
        {{"mother", "grove", "oracle", "priest", "herbalist"}, R::Priest},
        {{"brawler", "smith", "stonemason", "mason", "tinker", "golem"}, R::Warrior},
        {{"sage", "lamplighter", "tidecaller", "weaver", "wanderer", "mage", "witch"}, R::Mage},
    };
    R r = Match<R>(name, rules, R::Count);
    // Role::Count stands for "no match" inside the search and becomes -1 here, so callers do not
    // take it for a role.
    return r == R::Count ? -1 : int(r);
}

int ImageTheme(const World& w, int image) {
    auto it = w.imageTheme.find(image);
    if (it != w.imageTheme.end()) return it->second;
    // A picture no row mentions takes the theme of the map with the same number. Outside that
    // range the number wraps, and the second modulo keeps negatives valid: 45 gives 5, -1 gives
    // 19.
    return image >= 0 && image < int(w.mapTheme.size()) ? w.mapTheme[size_t(image)] : ((image % kMapCount) + kMapCount) % kMapCount;
}

World LoadWorld(const Config& cfg) {
    World w;
    std::vector<Row> enemy = LoadTable(cfg.tablesDir, "enemy_table");
    w.mapRows = int(enemy.size());
    w.mapTheme.resize(size_t(std::max(kMapCount, w.mapRows)));
    // Defaults cover at least kMapCount maps even with an empty table, and extra rows wrap around:
    // map 23 starts with theme 3.
    for (size_t m = 0; m < w.mapTheme.size(); ++m) w.mapTheme[m] = int(m) % kMapCount;
    for (int m = 0; m < int(enemy.size()); ++m) {
        const Row& row = enemy[size_t(m)];
        int t = ThemeFromName(Cell(row, "MapName_en"));
        if (t >= 0) w.mapTheme[size_t(m)] = t;
        w.stageBoss[m] = Cell(row, "BossName_en");
        int image = CellInt(row, "MapImageNumber", m);
        // The first row showing a picture fixes its theme; later rows sharing that picture leave
        // it alone. This must follow the name lookup above, which may just have changed the map's
        // theme.
        if (!w.imageTheme.count(image)) w.imageTheme[image] = w.mapTheme[size_t(m)];
    }
    for (const Row& row : LoadTable(cfg.tablesDir, "boss_table")) {
        int n = CellInt(row, "BossNumber", -1);
        // Rows without a usable number are dropped. For a repeated number the last row wins,
        // unlike the picture themes above.
        if (n >= 0) w.areaBoss[n] = Cell(row, "Name_en");
    }
    for (const Row& row : LoadTable(cfg.tablesDir, "friend_table"))
        w.friends.push_back({CellInt(row, "ZokuseiNumber", -1), Cell(row, "Name_en")});
    return w;
}

}  // namespace qv::assetgen
