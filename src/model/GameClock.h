#pragma once
// The game clock: whole seconds, the server time received at start-up plus the
// whole seconds since the app started. Skill cool-downs, idle gold and the
// pause time count in it. The rules never read a wall clock: the engine's
// real-time counter and the start time set from outside are the only inputs.
#include <cstdint>
#include <functional>

#include "model/ModelState.h"
#include "model/SaveData.h"

namespace qv {

class Engine;

class GameClock {
public:
    // Server time (seconds since 1970) received at start-up. The server client
    // sets it when its start fetch answers; the app sets the device clock at
    // game creation as the fallback for a server that cannot be reached.
    // 0 means no time was received (skills then keep no cool-down across runs).
    static constexpr StateRef<&ModelState::nowtime> nowtime{};

    // The current local date and time, for the record's first login. Bound by
    // the app; unbound it yields the zero date (tests that do not care).
    static constexpr StateRef<&ModelState::localNow> localNow{};

    // Whole seconds since the app started: the engine's real-time counter,
    // which keeps running while the app is in the background.
    static int SecondsSinceStart(Engine& engine);
    // nowtime + SecondsSinceStart.
    static std::int64_t Now(Engine& engine);
    static LocalDateTime LocalNow() {
        const auto& f = localNow.get();
        return f ? f() : LocalDateTime{};
    }
};

}  // namespace qv
