#pragma once
// services/ owns what the battle calls that is no game rule: the sound player
// (advertising and sharing will sit beside it). It includes neither the
// server client nor anything above.
//
// What the services hold for one running game: the sound player's single
// instance (SoundManager::Instance()). The game session owns one.
#include "platform/SessionState.h"

namespace qv {

class AdManager;
class SoundManager;

struct ServicesState : SessionSlice<ServicesState> {
    SoundManager* soundManager = nullptr;
    AdManager* adManager = nullptr;  // the first ad manager; a later one removes itself
};

}  // namespace qv
