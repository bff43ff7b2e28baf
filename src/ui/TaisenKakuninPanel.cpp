/*
 * Guards the way into the PvP field: a free entry limited by a cool-down, or one paid in crystals.
 * GetTaisenData sends the request, and its answer arrives as a status in isTaisenDataGetBoolInt,
 * which Update polls and sets back to idle. A received list leads to EnterTaisen, which pays or
 * starts the cool-down, saves, and lets LoadTaisen change the scene. request_ marks a request in
 * flight and entering_ the scene change; either one blocks another press.
 */
#include "ui/TaisenKakuninPanel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/CommonCanvas.h"
#include "battle/Popups.h"
#include "model/GameClock.h"
#include "online/BackendMaster.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/FooterPanel.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
// Far beyond any real cool-down, and still a whole number of seconds an int
// holds: a damaged saved time shows a long countdown instead of overflowing it.
constexpr double kCoolDownShownMax = 1e9;

// The server time the cool-down counts from: the start fetch's record, or the
// game clock's start when the server client is not there.
std::int64_t ServerNow() {
    // This time stands still after the start, which is why callers add the seconds since then
    // themselves.
    if (BackendMaster* b = BackendMaster::Instance()) return b->client().userData.nowtime;
    return GameClock::nowtime;
}

double SecondsSinceStart(Engine& e) { return e.time().realtimeSinceStartup; }

constexpr NodeField<TaisenKakuninPanel> kFields[] = {
    {"CoolDownBG", &TaisenKakuninPanel::coolDownBG},
    {"CoolDownBG/CoolTimeText", &TaisenKakuninPanel::coolTimeText},
    {"CoolDownBG/CoolButton", &TaisenKakuninPanel::coolButton},
    {"LoadingPanel", &TaisenKakuninPanel::loadingPanel},
    {"ErrorPanel", &TaisenKakuninPanel::errorPanel},
};
}  // namespace

float TaisenCoolDownLeft(int savedTime, std::int64_t serverNow, double secondsSinceStart) {
    // Saved time 1600, server time 1000 and 90 s of running leave 510 s. Zero or less means the
    // free entry is open.
    const double left = static_cast<double>(savedTime) - static_cast<double>(serverNow) - secondsSinceStart;
    if (!std::isfinite(left)) return 0;
    return static_cast<float>(std::clamp(left, -kCoolDownShownMax, kCoolDownShownMax));
}

int TaisenNextFreeTime(std::int64_t serverNow, double secondsSinceStart) {
    // Whole seconds only: at server time 1000 and 12.7 s the result is 1012 plus the cool-down, so
    // the countdown begins 0.7 s short of its full length. A negative or non-finite running time
    // counts as 0.
    const double whole = std::isfinite(secondsSinceStart) ? std::floor(std::max(secondsSinceStart, 0.0)) : 0.0;
    const double t = whole + static_cast<double>(serverNow) + TaisenKakuninPanel::kCoolDownSeconds;
    return static_cast<int>(std::clamp(t, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

void TaisenKakuninPanel::Init() {
    // The request is dropped before the status is reset, so an answer from an earlier opening can
    // neither enter the field nor show an error in this one.
    DropRequest();
    isTaisenDataGetBoolInt = kTaisenIdle;
    Show(loadingPanel, false);
    Show(errorPanel, false);
    SaveData& sd = Record();
    sa = TaisenCoolDownLeft(sd.taisenPlayTime, ServerNow(), SecondsSinceStart(engine()));
    if (sa > 0) {
        isCooling = true;
        SetButtonEnabled(coolButton, sd.crystal >= needCrystalAmount);
        SetText(coolTimeText, MinSec(sa));
        Show(coolDownBG, true);
    } else {
        isCooling = false;
        Show(coolDownBG, false);
    }
    DialogParent::Init();
}

void TaisenKakuninPanel::Update(float dt) {
    if (isCooling) {
        // Counts down by frame time while open; the next Init works the rest out again from the
        // saved time.
        sa -= dt;
        SetText(coolTimeText, MinSec(sa));
        if (sa <= 0) {
            isCooling = false;
            Show(coolDownBG, false);
            SetText(coolTimeText, "");
            sa = 0;
        }
    }
    // Each handled status goes back to idle, so it acts once. Loading leaves request_ alone,
    // because the answer is still to come.
    switch (isTaisenDataGetBoolInt.get()) {
        case kTaisenReceived:
            isTaisenDataGetBoolInt = kTaisenIdle;
            request_.reset();
            EnterTaisen();
            break;
        case kTaisenFailed:
            Show(errorPanel, true);
            isTaisenDataGetBoolInt = kTaisenIdle;
            request_.reset();
            break;
        case kTaisenLoading:
            Show(loadingPanel, true);
            isTaisenDataGetBoolInt = kTaisenIdle;
            break;
        default:
            break;
    }
}

void TaisenKakuninPanel::GetTaisenData(int num) {
    // One answer per press at most: a second request in flight could enter
    // the field (and pay) twice.
    if (entering_ || request_) return;
    // 0 is the free entry, any other number the paid one, which the cool-down does not hold back.
    if (num == 0 && isCooling) {
        Log::Warn("free PvP entry pressed during the cool-down ({} s left); ignored", sa);
        return;
    }
    PlaySE(0);
    buttonNum = num;
    // A retry reads as loading again, not as the last failure.
    Show(errorPanel, false);
    // The one owning pointer to the request; its lifetime matters here, not the number in it.
    // Resetting it makes the callback's weak pointer expire, and a late answer then writes
    // nothing.
    request_ = std::make_shared<int>(num);
    // Set before the client is called: set afterwards, it could overwrite an answer given at once.
    isTaisenDataGetBoolInt = kTaisenLoading;
    auto setStatus = [request = std::weak_ptr<int>(request_)](int status) {
        if (!request.expired()) isTaisenDataGetBoolInt = status;
    };
    BackendMaster* b = BackendMaster::Instance();
    if (!b) {
        Log::Warn("no server client; the opponent list cannot be fetched");
        // Goes through the status like any failure, so Update shows the error and frees request_
        // for a retry.
        setStatus(kTaisenFailed);
        return;
    }
    b->client().GetTaisenData(std::move(setStatus));
}

void TaisenKakuninPanel::EnterTaisen() {
    SaveData& sd = Record();
    const bool paid = buttonNum != 0;
    // The crystals were checked when the dialog opened; they may have been
    // spent elsewhere while the list was on its way.
    if (paid && sd.crystal < needCrystalAmount) {
        Log::Warn("paid PvP entry refused: {} crystals, {} needed", sd.crystal, needCrystalAmount);
        SetButtonEnabled(coolButton, false);
        Show(errorPanel, true);
        return;
    }
    // Changed only after the crystal check, so a refused entry leaves the record as it was.
    sd.isTaisenEndBoolInt = 0;
    if (paid)
        sd.crystal -= needCrystalAmount;
    else
        sd.taisenPlayTime = TaisenNextFreeTime(ServerNow(), SecondsSinceStart(engine()));
    sd.Save();
    if (paid)
        if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
    if (CommonCanvas* cc = Canvas(); cc && cc->tranditionPanel) cc->tranditionPanel->ChangeScene("Taisen");
    // request_ is already empty here, so this flag alone turns presses away during the half second
    // before the scene loads.
    entering_ = true;
    engine().routines().Start(this, LoadTaisen());
}

Routine TaisenKakuninPanel::LoadTaisen() {
    co_await WaitSeconds{0.5};
    SelfClose();
    engine().scenes().LoadScene("Taisen");
    entering_ = false;
}

void TaisenKakuninPanel::SelfClose() {
    if (DialogPanel* d = DialogPanel::s_dialogPanel) {
        d->CloseDialogPanel();
        return;
    }
    Log::Warn("the PvP entry dialog has no dialog host; hidden alone");
    // Without a host no dialogsClosed event arrives to drop the request, so it is done here.
    DropRequest();
    node().SetActive(false);
}

void TaisenKakuninPanel::DropRequest() { request_.reset(); }

void TaisenKakuninPanel::OnDestroy() {
    links.Clear();
    request_.reset();
}

TaisenKakuninPanel& BindTaisenKakuninPanel(Node& n) {
    auto& p = n.AddComponent<TaisenKakuninPanel>();
    LayoutBinding b(n, "TaisenKakuninPanel");
    b.Fields(p, kFields);
    b.Button("FreeButton", [&p] { p.GetTaisenData(0); });
    b.Button("CoolDownBG/CoolButton", [&p] { p.GetTaisenData(1); });
    // Closing the host's dialogs drops a pending request, so its answer can't start a match, or
    // pay for one, behind a closed dialog.
    if (DialogPanel* host = n.parent() ? n.parent()->GetComponent<DialogPanel>() : nullptr)
        p.links.Add(host->events.dialogsClosed.Connect(&p, &TaisenKakuninPanel::DropRequest));
    return p;
}

}  // namespace qv
