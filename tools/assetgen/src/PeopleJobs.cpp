// Hero avatars, townsfolk, the shopkeeper and the friends' portraits.
#include <algorithm>
#include <string>

#include "Catalog.h"
#include "People.h"
#include "World.h"

namespace qv::assetgen {

namespace {
constexpr int kHeroes = 30;
constexpr int kNpcs = 16;
constexpr int kFriends = 40;
constexpr int kSheetScale = 4;  // 24 x 32 frames -> 96 x 128 pixels

// The game cuts a sheet into its frames by this grid (the sheet's ".sheet.json").
void Sheet(Output& o, const std::string& path, const Image& art) {
    o.Png(path, art, kSheetScale);
    o.Text(path + ".sheet.json", "{\"columns\": 3, \"rows\": 4}\n");
}

const Role kHeroRoles[] = {Role::Warrior, Role::Knight, Role::Mage, Role::Archer, Role::Thief,
                           Role::Priest, Role::Princess, Role::Ninja, Role::Pirate, Role::Monk};
const Role kTownRoles[] = {Role::Villager, Role::Elder, Role::Guard, Role::Merchant, Role::Villager,
                           Role::Priest, Role::Child, Role::Villager};
}  // namespace

void AddPeople(std::vector<Job>& jobs, const Config& cfg) {
    const World world = LoadWorld(cfg);
    for (int n = 0; n < kHeroes; ++n) {
        std::string path = "Hero/" + std::to_string(n);
        jobs.push_back({path, "hero", [n, path](Output& o, uint64_t seed) {
                            Sheet(o, path, DrawSheet(MakePerson(kHeroRoles[n % 10], seed)));
                        }});
    }
    for (int n = 0; n < kNpcs; ++n) {
        std::string path = "NPC/" + std::to_string(n);
        jobs.push_back({path, "npc", [n, path](Output& o, uint64_t seed) {
                            Sheet(o, path, DrawSheet(MakePerson(kTownRoles[n % 8], seed)));
                        }});
    }
    jobs.push_back({"NPC/shop", "npc", [](Output& o, uint64_t seed) {
                        Sheet(o, "NPC/shop", DrawSheet(MakePerson(Role::Shopkeeper, seed)));
                    }});
    const int friends = std::max(kFriends, int(world.friends.size()));
    for (int i = 0; i < friends; ++i) {
        std::string small = "Friend/" + std::to_string(i), big = "FriendStatus/" + std::to_string(100 + i);
        FriendRow row = i < int(world.friends.size()) ? world.friends[size_t(i)] : FriendRow{};
        int named = RoleFromName(row.name);
        Role role = named >= 0 ? Role(named) : kHeroRoles[(i * 3 + 1) % 10];
        // Both pictures of a friend come from the same person: the seed is
        // the small picture's path, so the pair always matches.
        jobs.push_back({small, "friend", [role, row, small, big](Output& o, uint64_t seed) {
                            Person p = MakePerson(role, seed);
                            TintForAttribute(p, row.attribute);
                            o.Png(small, DrawBust(p, 32, seed), 4);
                            o.Png(big, DrawBust(p, 64, seed), 6);
                        }});
    }
}

}  // namespace qv::assetgen
