#pragma once
// Puts every static of the battle back to its start value, for a new game
// (each test starts clean): the root and header references, the battle
// panel's flags, the skills' background time, the pools' holders, the growth
// multipliers, the game clock and the hooks into later subsystems.
namespace qv {

void ResetBattleStatics();

}  // namespace qv
