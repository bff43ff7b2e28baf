#pragma once
// What the shipped tables say about the pictures: which theme each map
// has (from its name), what each boss is (from its name), and who each friend
// is (name and attribute). Without tables every choice falls back to a fixed
// default, so the generator works on an empty tree too.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Creature.h"
#include "People.h"
#include "Themes.h"

namespace qv::assetgen {

struct FriendRow {
    int attribute = -1;  // 0 fire .. 4 dark, -1 unknown
    std::string name;
};

// A picture number's theme: the theme of the map that shows it, else the
// default theme of that number.
struct World;
int ImageTheme(const World& w, int image);

struct World {
    std::vector<int> mapTheme;              // theme index of each map number (20 or more)
    std::map<int, int> imageTheme;          // "Map/<n>" picture -> theme index
    std::map<int, std::string> stageBoss;   // map number -> stage-boss name
    std::map<int, std::string> areaBoss;    // boss number -> name
    std::vector<FriendRow> friends;
    int mapRows = 0;
};

World LoadWorld(const Config& cfg);

// Keyword readers over English names; -1 (or the fallback) when no word matches.
int ThemeFromName(const std::string& name);
float HueFromName(const std::string& name, float fallback);
int RoleFromName(const std::string& name);

}  // namespace qv::assetgen
