#pragma once
// What the services hold for one running game: the sound player's single
// instance (SoundManager::Instance()). The game session owns one.
#include "platform/SessionState.h"

namespace qv {

class SoundManager;

struct ServicesState : SessionPart<ServicesState> {
    SoundManager* soundManager = nullptr;
};

}  // namespace qv
