#pragma once
// Item and interface icons, rarity frames and battle effects.
#include <cstdint>
#include <string>

#include "Core.h"

namespace qv::assetgen {

enum class Gear { Sword, Axe, Spear, Staff, Bow, Dagger, Shield, Helmet, Armor, Boots, Gloves, Ring, Amulet, Club, Whip, Belt, Count };
enum class Relic { Crown, Chalice, Orb, Tome, Gems, Key, Scroll, Mask, Idol, Lamp, Hourglass, Feather, Horn, Mirror, Coin, Egg, Pouch, Harp, Anchor, Bell, Seed, Compass, Count };

// Kind of an item from its English name, or -1 when no word matches.
int GearFromName(const std::string& name);
int RelicFromName(const std::string& name);

Image DrawGear(Gear kind, int rank, uint64_t seed);     // 32 x 32
// Equipment whose name names a treasure-like object (a lantern, an
// hourglass, a pouch) is drawn as that object, with its rank's glow.
Image DrawGearAsRelic(Relic kind, int rank, uint64_t seed);
Image DrawRelic(Relic kind, uint64_t seed);             // 32 x 32
Image DrawCurrency(int which);                          // 16 x 16: 0 gold, 1 crystal, 2 stone, 3 white stone
Image DrawAttribute(int attr);                          // 16 x 16: 0 fire .. 5 the hero's taps
Image DrawRareFrame(int rank);                          // 38 x 38 with a 32 x 32 opening
Image DrawEmptyFrame();                                 // 32 x 32
Image DrawLock();                                       // 12 x 14
Image DrawQuestion();                                   // 12 x 16
Image DrawNewBadge();                                   // 22 x 11
Image DrawSkillIcon(int skill);                         // 24 x 24
Image DrawMenuIcon(int menu);                           // 24 x 24
Image DrawClose();                                      // 16 x 16
Image DrawGearIcon();                                   // 16 x 16: the options button
// Text in the generator's small pixel font (capitals, digits and ! ? + - . , : ( ) / = % ').
void PixelText(Image& img, int x, int y, const std::string& text, Rgba c, int scale = 1);
int PixelTextWidth(const std::string& text, int scale = 1);

}  // namespace qv::assetgen
