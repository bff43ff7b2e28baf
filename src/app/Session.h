#pragma once
// app/ owns the program: main(), the command line, the frame loop, the title
// scene, the scripted player, Game (which creates the session, the store, the
// engine and its services) and Wiring, the one place that connects the
// layers' events to their subscribers.
//
// One running game's state: the record and its store binding, the ability
// totals, the game clock, the language, the battle's flags and single
// instances, the menus' state, the server client's settings and what the app
// itself decides per game. Game creates one before anything else and destroys
// it after everything else; while it lives, every layer's statics (see
// platform/SessionState.h) read and write it. A new game is a new session, so
// nothing is carried from one game to the next and nothing needs resetting.
#include <string>

#include "battle/BattleState.h"
#include "field/FieldState.h"
#include "model/ModelState.h"
#include "online/OnlineState.h"
#include "platform/SessionState.h"
#include "services/ServicesState.h"
#include "ui/UiState.h"

namespace qv {

// What the app decides per game.
struct AppState : SessionSlice<AppState> {
    bool autobuy = false;  // the scripted buyer plays (Autobuy::enabled)
    // The scripted finger holds a touch on the field (a walk): scripted taps
    // and presses wait, as one finger cannot tap and steer at once.
    bool fingerBusy = false;
    // The scripted player's PvP opponent (an alias; empty: any opponent) and
    // its request to end the run once that fight was fought.
    std::string pvpOpponent;
    bool quitRequested = false;
};

// Slices are made lowest layer first and end in the reverse order.
struct GameSession {
    ModelState model;
    ServicesState services;
    OnlineState online;
    BattleState battle;
    UiState ui;
    FieldState field;
    AppState app;
};

}  // namespace qv
