#pragma once
// The PvP entry dialog: fetches the opponent list and, once it has arrived,
// opens the PvP field "Taisen". The free entry starts a cool-down of one hour
// on the game clock; during it the player may enter at once for crystals.
#include <cstdint>
#include <memory>

#include "platform/Routine.h"
#include "platform/Signal.h"
#include "ui/DialogPanel.h"
#include "ui/UiState.h"

namespace qv {

class TaisenKakuninPanel : public DialogParent {
public:
    // The fetch status (TaisenDataStatus of online/BackendClient.h): 0 idle,
    // 1 loading, 2 failed, 3 received. Written by the server client's answer
    // to the request of the current opening only.
    static constexpr StateRef<&UiState::isTaisenDataGetBoolInt> isTaisenDataGetBoolInt{};
    static constexpr int kCoolDownSeconds = 3600;

    Node* coolDownBG = nullptr;  // covers the free entry while the cool-down runs
    Node* coolTimeText = nullptr;
    Node* coolButton = nullptr;  // the paid entry
    Node* loadingPanel = nullptr;
    Node* errorPanel = nullptr;
    bool isCooling = false;
    float sa = 0;  // seconds of cool-down left
    std::int32_t needCrystalAmount = 10;
    std::int32_t buttonNum = 0;  // the entry chosen: 0 free, else paid

    // Status 0, loading and error hidden, the remaining cool-down from
    // SaveData.taisenPlayTime and the game clock; while it runs the cover is
    // shown and the paid button usable only with enough crystals (decided
    // here, once). Drops any request of an earlier opening. Pops open.
    void Init() override;
    // Counts the cool-down down (cover hidden at 0) and acts on the status:
    // 3 enters the field, 2 shows the error, 1 the loading panel.
    void Update(float dt) override;
    // The entry buttons (0 free, else paid): sound 0 and the opponent-list
    // request. Spends nothing; a press while a request of this opening is
    // unanswered or the field is being entered, and a free press during the
    // cool-down, are ignored.
    void GetTaisenData(int num);
    // Closes through the dialog host.
    void SelfClose();
    // Forgets the request in flight: its answer then changes nothing. The
    // host's close calls it; a field entry already under way goes on.
    void DropRequest();

    // Its subscription to the host's close, cut when it goes.
    Connections links;
    void OnDestroy() override;

private:
    // The list has arrived: pay or start the cool-down, save, cover, and 0.5 s
    // later close and load "Taisen". A paid entry that can no longer be paid
    // shows the error instead.
    void EnterTaisen();
    Routine LoadTaisen();

    // Alive while the request it was made for may still change the status.
    std::shared_ptr<int> request_;
    bool entering_ = false;
};

// The game-clock seconds until the free entry at savedTime is allowed again:
// savedTime - serverNow - secondsSinceStart, held inside what a whole-second
// countdown can show.
float TaisenCoolDownLeft(int savedTime, std::int64_t serverNow, double secondsSinceStart);
// The saved time of a free entry now: whole seconds since the start plus
// serverNow plus the hour, held in the saved int's range.
int TaisenNextFreeTime(std::int64_t serverNow, double secondsSinceStart);

// Binds the dialog to its built layout "Layout/UI/TaisenKakuninPanel".
TaisenKakuninPanel& BindTaisenKakuninPanel(Node& n);

}  // namespace qv
