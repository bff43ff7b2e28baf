#pragma once
// The look of every map: its name in the README, the families of its
// opponents, its colours, its field tiles and its music.
#include <string>
#include <vector>

#include "Core.h"
#include "Creature.h"

namespace qv::assetgen {

struct Theme {
    const char* key;    // short name: tileset file name and README
    const char* title;  // what it is, for the README
    std::vector<Family> families;  // ordinary opponents, in picture order
    Family boss;                   // the stage boss's family
    std::vector<float> hues;       // opponent body hues
    float sat, val;                // opponent body colour strength
    float glowHue;
    // Scenery.
    Rgba skyTop, skyBottom, far, mid, ground, groundDark, path, accent;
    bool indoor;       // a cave or a hall: ceiling instead of sky
    bool water;        // water tiles are deep water (sea) rather than a pond
    // Music: root note (MIDI), minor mode, tempo, lead timbre.
    int root;
    bool minor;
    int bpm;
    int lead;  // 0 square, 1 pulse, 2 triangle, 3 saw
};

constexpr int kMapCount = 20;  // also the number of themes
// Themes in their default map order (map n gets theme n when the map table
// has no row for it or its name names no theme); the endless map is 14.
const Theme& ThemeAt(int index);
const Theme& MapTheme(int map);
int ThemeIndex(const std::string& key);  // -1 when unknown

}  // namespace qv::assetgen
