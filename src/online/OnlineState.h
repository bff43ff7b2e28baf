#pragma once
// online/ owns the server client, the records exchanged with the server and
// the protocol header shared with the server. It draws nothing.
//
// What the server client holds for one running game: its settings and its
// single instance. The game session owns one; BackendMaster::settings and
// BackendMaster::Instance() reach it.
#include <string>

#include "platform/SessionState.h"

namespace qv {

class BackendMaster;

// Build settings of the server client; --server overrides the address.
struct OnlineSettings {
    // The game server's base address. Empty: no server; nothing is ever sent
    // and every fetch fails at once as a transport failure (local values).
    std::string serverUrl;
    std::string privacyPolicyUrl = "https://quorvane.example/privacy";
    // For a host whose clock is stepped rather than the wall clock (headless
    // runs): the start button's frame waits for the start fetch to end, so
    // the server's latency decides nothing (no frames pass on the title, the
    // game clock does not advance while the fetch is in flight). The window
    // never waits: it shows the loading cover instead.
    bool waitForStartFetch = false;
};

struct OnlineState : SessionSlice<OnlineState> {
    OnlineSettings settings;
    BackendMaster* backendMaster = nullptr;
};

}  // namespace qv
