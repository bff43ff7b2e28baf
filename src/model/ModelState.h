#pragma once
// model/ owns the numbers and data every layer reads: big numbers, the six
// master tables, the saved record and its loading rules, languages, the
// ability totals and the game clock.
//
// What the model holds for one running game: the shared saved record and its
// store binding, the ability totals, the game clock's inputs and the display
// language. The game session owns one; the model's familiar statics
// (SaveData::Instance(), Ability::totalAbilityList, GameClock::nowtime,
// Localize::LOCALIZE_NUMBER) reach it through ModelState::Current().
#include <array>
#include <cstdint>
#include <functional>

#include "model/SaveData.h"
#include "platform/SessionState.h"

namespace qv {

struct ModelState : SessionSlice<ModelState> {
    static constexpr int kAbilityCount = 50;

    SavableSlot<SaveData> record;
    std::array<float, kAbilityCount> totalAbilityList{};  // all 0 until the first rebuild
    std::int64_t nowtime = 0;                            // server seconds received at start; 0: none
    std::function<LocalDateTime()> localNow;             // unbound: the zero date
    int language = 0;                                    // Japanese until the title picks one
};

}  // namespace qv
