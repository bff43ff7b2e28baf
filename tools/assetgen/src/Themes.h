#pragma once
// The look of every map: its name in the README, the kinds of its
// opponents, its colours, its field tiles and its music.
#include <string>
#include <vector>

#include "Core.h"
#include "Creature.h"

namespace qv::assetgen {

struct Theme {
    const char* key;    // short name: tileset file name and README
    const char* title;  // what it is, for the README
    // Ordinary opponents in picture order, and the stage boss when the map
    // has no boss name: names the breed table knows (Breed.h).
    std::vector<const char*> kinds;
    const char* boss;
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
    // A second roster of as many opponents, for a later map of the same
    // theme (the shipped tables give two maps the volcano), so that no two
    // maps show the same creatures; empty: the later map reuses `kinds`.
    std::vector<const char*> more = {};
};

constexpr int kMapCount = 20;  // also the number of themes
// Themes in their default map order (map n gets theme n when the map table
// has no row for it or its name names no theme); the endless map is 14.
const Theme& ThemeAt(int index);
const Theme& MapTheme(int map);
int ThemeIndex(const std::string& key);  // -1 when unknown

}  // namespace qv::assetgen
