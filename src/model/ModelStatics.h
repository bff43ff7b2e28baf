#pragma once
// One call that puts every static of the model back to its start value, for
// a new game (each test starts clean): the shared saved record and its store
// binding, the display language, the ability totals, the game clock.
#include "model/Ability.h"
#include "model/GameClock.h"
#include "model/Localize.h"
#include "model/SaveData.h"

namespace qv {

inline void ResetModelStatics() {
    SaveData::ResetStatics();
    Localize::ResetStatics();
    Ability::ResetStatics();
    GameClock::ResetStatics();
}

}  // namespace qv
