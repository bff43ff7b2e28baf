#pragma once
// People: 12-frame walking sheets (hero avatars, townsfolk, the shopkeeper)
// and bust portraits (friends), all from one description of a person.
#include <cstdint>

#include "Core.h"

namespace qv::assetgen {

enum class Role { Knight, Mage, Archer, Thief, Priest, Warrior, Princess, Ninja, Pirate, Monk, Villager, Elder, Child, Merchant, Guard, Shopkeeper, Count };

struct Person {
    Role role = Role::Villager;
    Ramp skin, hair, cloth, cloth2, trim, metal, boots;
    int hairStyle = 0;  // 0 short, 1 long, 2 spiky, 3 ponytail, 4 bob, 5 bald
    bool beard = false;
    bool cape = false;
    Rgba outline, eye;
};

Person MakePerson(Role role, uint64_t seed);
// Dresses the person in the colour of a friend attribute (0 fire, 1 water,
// 2 wind, 3 light, 4 dark); other values leave the person as they are.
void TintForAttribute(Person& p, int attribute);

constexpr int kFrameW = 24, kFrameH = 32;  // art pixels of one walking frame
// One frame: dir 0 down, 1 left, 2 right, 3 up; step 0..2 (1 is standing).
Image DrawWalker(const Person& p, int dir, int step);
// The 3 x 4 sheet: rows down, left, right, up; columns steps 0, 1, 2.
Image DrawSheet(const Person& p);
// A head-and-shoulders portrait on a square canvas of `size` art pixels.
Image DrawBust(const Person& p, int size, uint64_t seed);

}  // namespace qv::assetgen
