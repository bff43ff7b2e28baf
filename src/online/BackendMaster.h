#pragma once
// The server client component of the title scene. Created first there, it
// lives for the whole run: it gives a new installation its user id, fixes the
// display language and portrait orientation, starts the game through the
// start fetch, and posts the record when the battle's events ask for it (the
// app's wiring connects them). A second creation hands back the first.
#include <memory>
#include <string>

#include "online/BackendClient.h"
#include "online/OnlineState.h"
#include "platform/Node.h"
#include "platform/Signal.h"

namespace qv {

class Engine;

class BackendMaster : public Component {
public:
    // The running game's settings, set by the app before the title opens.
    static constexpr StateRef<&OnlineState::settings> settings{};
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
    // Counts a finished PvP fight on the opponent's server record, sent and
    // forgotten (BackendClient::PostTaisenAiteResult): result 0 the opponent
    // won, 1 it lost.
    void PostTaisenAiteResult(const std::string& uid, int result);

    BackendClient& client() { return *client_; }
    // Its subscriptions to the events of other layers, cut when it goes.
    Connections links;
    void OnDestroy() override;

private:
    static constexpr StateRef<&OnlineState::backendMaster> s_instance{};
    std::unique_ptr<ServerApi> api_;
    std::unique_ptr<BackendClient> client_;
    bool starting_ = false;
    bool started_ = false;  // the start fetch has ended and "Load" was asked for
};

}  // namespace qv
