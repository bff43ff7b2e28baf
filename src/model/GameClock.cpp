/*
 * Adds the engine's real-time counter, cut to whole seconds, to the stored start time.
 */
#include "model/GameClock.h"

#include "platform/Engine.h"

namespace qv {

int GameClock::SecondsSinceStart(Engine& engine) { return static_cast<int>(engine.time().realtimeSinceStartup); }

std::int64_t GameClock::Now(Engine& engine) { return nowtime + SecondsSinceStart(engine); }

}  // namespace qv
