#pragma once
// The server client component of the title scene. Created first there, it
// lives for the whole run: it gives a new installation its user id, fixes the
// display language and portrait orientation, starts the game through the
// start fetch, and serves the battle's calls to the server (the hooks of the
// battle root). A second creation hands back the first.
#include <memory>
#include <string>

#include "online/BackendClient.h"
#include "platform/Node.h"

namespace qv {

class Engine;

// Build settings of the online part; --server overrides the address.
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

class BackendMaster : public Component {
public:
    static inline OnlineSettings settings;  // set by the app before the title opens
    static BackendMaster* Instance() { return s_instance; }
    static BackendMaster& Create(Engine& engine);

    Node* loadCanvas = nullptr;  // the title's loading cover

    // Shows the loading cover, fetches the player's own record and, answered
    // or not, opens "Load". A second press while fetching does nothing. With
    // settings.waitForStartFetch the call returns only once the fetch ended
    // (the HTTP client's own time limit ends every request).
    void PressStart();
    void PressPurapori();
    void PostMyData();

    BackendClient& client() { return *client_; }
    void OnDestroy() override;

private:
    static inline BackendMaster* s_instance = nullptr;
    std::unique_ptr<ServerApi> api_;
    std::unique_ptr<BackendClient> client_;
    bool starting_ = false;
    bool started_ = false;  // the start fetch has ended and "Load" was asked for
};

}  // namespace qv
