/*
 * Stands in for ad networks with cards and a banner built from the engine's own nodes. Poll must
 * run regularly: it adopts the engine, delivers queued answers, keeps a video loading and builds
 * the banner once its load is done. A request fills an Ad record under a fresh id, and its queued
 * callback gives up if the id has changed since. Interstitials, rewarded ads and videos share one
 * card slot, so one shows at a time; the card counts itself down and reports its end through
 * CardEnded, which queues the caller's events rather than calling them on the spot.
 */
#include "platform/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace qv {

namespace {
// The position here is the language number, and the template's text lists must keep the same
// order. SetLanguage's loop counts these four by hand.
constexpr const char* kLanguages[] = {"ja", "en", "zh", "ko"};
constexpr float kBannerHeight = 140;

// The texts of the template's "houseAd" block in one language; "" when missing.
std::string Pick(const Json* block, const char* key, int language) {
    if (!block || !block->contains(key)) return {};
    const Json& list = (*block)[key];
    if (!list.is_array() || list.size() <= static_cast<size_t>(language) || !list[language].is_string()) return {};
    return list[language].get<std::string>();
}

void SetText(Node* n, const std::string& text) {
    if (n && n->text) n->text->content = text;
}
}  // namespace

// A card's (or the banner's) behaviour: counts down, shows the close button
// after closableAfter or ends the video after its length, and tells the
// service when it ends or when its node is gone.
class HouseAdCard final : public Component {
public:
    // Null once the card has reported its end or the service has let go of it; from then on the
    // card calls nothing back.
    HouseAds* service = nullptr;
    HouseAds::Kind kind = HouseAds::Kind::Interstitial;
    float seconds = 0;  // closable after (interstitial) or the video's length
    float elapsed = 0;
    Node* countdown = nullptr;
    Node* close = nullptr;
    Node* skip = nullptr;

    // Whichever of the destructor and OnDestroy comes second finds service null and does nothing.
    ~HouseAdCard() override { Gone(); }
    void OnDestroy() override { Gone(); }

    void Update(float dt) override {
        if (kind == HouseAds::Kind::Banner || ended_) return;
        elapsed += dt;
        const float left = std::max(0.0f, seconds - elapsed);
        if (kind == HouseAds::Kind::Interstitial) {
            // Rounded up, so the count reads as whole seconds still to wait: with seconds 5 and
            // elapsed 1.2, left is 3.8 and the text is "4". At zero the text goes empty and the
            // close button appears.
            SetText(countdown, left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "");
            if (close && left <= 0) close->SetActive(true);
            return;
        }
        SetText(countdown, std::to_string(static_cast<int>(std::ceil(left))));
        if (left <= 0) End(true);
    }

    // ended_ is set first, so a press after the countdown ran out, or a second press, reports
    // nothing more. finished tells a video watched to its end from a skipped one.
    void End(bool finished) {
        if (ended_) return;
        ended_ = true;
        node().Destroy();
        HouseAds* s = std::exchange(service, nullptr);
        if (s) s->CardEnded(kind, finished);
    }

private:
    void Gone() {
        // Clears the service's pointers only where they still name this card, so an old card being
        // swept cannot wipe out a newer one.
        if (HouseAds* s = std::exchange(service, nullptr)) {
            if (s->card_ == this) s->card_ = nullptr;
            if (s->banner_ == this) s->banner_ = nullptr;
        }
    }
    bool ended_ = false;
};

HouseAds::HouseAds(HouseAdsOptions options) : options_(options) {}

// The nodes belong to the engine and may outlive the service, so they must lose their pointer to
// it here.
HouseAds::~HouseAds() {
    if (card_) card_->service = nullptr;
    if (banner_) banner_->service = nullptr;
}

Node* HouseAds::Card() const { return card_ ? &card_->node() : nullptr; }
Node* HouseAds::Banner() const { return banner_ ? &banner_->node() : nullptr; }

void HouseAds::Poll(Engine& engine) {
    if (engine_ != &engine) {
        // What the old engine showed went with it.
        if (card_) card_->service = nullptr;
        if (banner_) banner_->service = nullptr;
        card_ = banner_ = nullptr;
        engine_ = &engine;
        // A video was still on show when the engine changed; its caller gets Failed, since the
        // card can no longer report.
        if (auto done = std::exchange(videoDone_, nullptr)) queue_.Later(0, [done] { done(Result::Failed); });
    }
    // The queue runs on game time, so load delays are game seconds.
    queue_.Poll(engine.time().time);
    // live drops when a load fails, so a failed video is requested again at the next Poll.
    if (!video_.live) LoadVideo();
    SyncBanner();
}

// An unknown code falls back to 1, "en". A card or banner already built keeps the text it has.
void HouseAds::SetLanguage(const std::string& code) {
    language_ = 1;
    for (int i = 0; i < 4; ++i)
        if (code == kLanguages[i]) language_ = i;
}

void HouseAds::Initialize(std::function<void()> done) { queue_.Later(0, std::move(done)); }

// ad must be a member of this object, as the queued callback holds it by reference. If request 4
// is replaced by request 5 before its delay is over, the callback for 4 sees id 5 and returns
// without touching the new request.
void HouseAds::Load(Ad& ad, std::string unit, AdEvents events, std::function<void()> then) {
    ad = {true, false, ++lastId_, std::move(unit), std::move(events)};
    queue_.Later(options_.loadSeconds, [this, &ad, id = ad.id, then = std::move(then)] {
        if (ad.id != id) return;
        if (options_.failLoads) {
            ad.live = false;
            // Called through a copy: the handler may request again, which replaces ad.events while
            // it runs.
            if (auto f = ad.events.failedToLoad) f("house ads are set to fail");
            return;
        }
        ad.loaded = true;
        if (then) then();
        if (auto f = ad.events.loaded) f();
    });
}

void HouseAds::RequestInterstitial(const std::string& unit, AdEvents events) {
    Load(interstitial_, unit, std::move(events));
}

void HouseAds::ShowInterstitial() {
    if (!interstitial_.loaded || card_) return;
    // When no card could be built the ad stays loaded, so a later call can still show it.
    if (!ShowCard(Kind::Interstitial, IsTestAdUnit(interstitial_.unit))) return;
    interstitial_.loaded = false;
    ++interstitialsShown_;
    Log::Info("house interstitial shown");
}

void HouseAds::RequestBanner(const std::string& unit, float, AdEvents events) {
    DestroyBanner();
    bannerVisible_ = true;
    Load(bannerAd_, unit, std::move(events));
}

void HouseAds::DestroyBanner() {
    bannerAd_ = {};
    if (banner_) {
        // Detached before the node is destroyed, so the component's own teardown leaves the
        // service alone.
        banner_->service = nullptr;
        banner_->node().Destroy();
        banner_ = nullptr;
    }
}

void HouseAds::ShowBanner() {
    bannerVisible_ = true;
    SyncBanner();
}

void HouseAds::HideBanner() {
    bannerVisible_ = false;
    SyncBanner();
}

// The banner is built once it has loaded and an engine is at hand.
void HouseAds::SyncBanner() {
    if (!engine_ || !bannerAd_.loaded) return;
    if (!banner_) {
        Node& n = engine_->scenes().Persistent().AddChild("HouseBanner");
        n.sortOrder = 250;
        n.pos = {0, kDesignHeight - kBannerHeight};
        n.size = {kDesignWidth, kBannerHeight};
        // Makes the strip take touches, so they do not reach what lies under it.
        n.raycastTarget = true;
        n.image = ImageWidget{};
        n.image->color = {36, 46, 92, 255};
        n.text = TextWidget{};
        n.text->color = {236, 240, 255, 255};
        const Json* t = engine_->resources().Template(kTemplate);
        const Json* block = t && t->contains("houseAd") ? &(*t)["houseAd"] : nullptr;
        n.text->content = Pick(block, "banner", language_);
        if (IsTestAdUnit(bannerAd_.unit)) n.text->content = "TEST  " + n.text->content;
        auto& c = n.AddComponent<HouseAdCard>();
        c.service = this;
        c.kind = Kind::Banner;
        banner_ = &c;
    }
    banner_->node().SetActive(bannerVisible_);
}

void HouseAds::LoadRewarded(const std::string& unit, AdEvents events) {
    if (unit.empty()) {
        // No unit, no ad: the answer still comes later, as the network's would.
        rewarded_ = {true, false, ++lastId_, unit, std::move(events)};
        queue_.Later(options_.loadSeconds, [this, id = rewarded_.id] {
            if (rewarded_.id != id) return;
            rewarded_.live = false;
            if (auto f = rewarded_.events.failedToLoad) f("no ad unit");
        });
        return;
    }
    Load(rewarded_, unit, std::move(events));
}

void HouseAds::ShowRewarded() {
    const int id = rewarded_.id;
    // ShowCard comes last in the test, so no card is built unless an ad is loaded and the slot is
    // free.
    if (!rewarded_.loaded || card_ || !ShowCard(Kind::Rewarded, IsTestAdUnit(rewarded_.unit))) {
        queue_.Later(0, [this, id] {
            if (rewarded_.id != id) return;
            if (auto f = rewarded_.events.failedToShow) f("no rewarded ad to show");
        });
        return;
    }
    rewarded_.loaded = false;
    queue_.Later(0, [this, id] {
        if (rewarded_.id != id) return;
        if (auto f = rewarded_.events.opening) f();
    });
}

void HouseAds::LoadVideo() { Load(video_, "rewardedVideo", {}); }

bool HouseAds::IsReady(const std::string&) { return video_.loaded && !card_; }

void HouseAds::Show(const std::string& placement, std::function<void(Result)> done) {
    if (IsReady(placement)) {
        video_.loaded = false;
        // Stored before ShowCard, because a video of zero length ends inside it and CardEnded then
        // needs the callback. If no card could be built, it is taken back, answered with Failed
        // below, and a new load starts.
        videoDone_ = std::move(done);
        if (ShowCard(Kind::Video, false)) return;
        done = std::exchange(videoDone_, nullptr);
        LoadVideo();
    }
    queue_.Later(0, [done = std::move(done)] {
        if (done) done(Result::Failed);
    });
}

bool HouseAds::ShowCard(Kind kind, bool test) {
    if (!engine_) {
        Log::Warn("house ad not shown: no engine yet");
        return false;
    }
    Node* n = engine_->Instantiate(kTemplate, engine_->scenes().Persistent());
    if (!n) {
        Log::Warn("house ad not shown: the template {} is missing", kTemplate);
        return false;
    }
    const Json* t = engine_->resources().Template(kTemplate);
    const Json* block = t && t->contains("houseAd") ? &(*t)["houseAd"] : nullptr;
    const bool video = kind != Kind::Interstitial;
    SetText(n->Find("Card/Title"), Pick(block, video ? "videoTitle" : "interstitialTitle", language_));
    if (block && block->contains("cards") && (*block)["cards"].is_array() && !(*block)["cards"].empty()) {
        const Json& cards = (*block)["cards"];
        // Takes the cards in turn: with three cards, nextCard_ 4 gives 4 % 3, the second card.
        const Json& card = cards[static_cast<size_t>(nextCard_++) % cards.size()];
        SetText(n->Find("Card/Message"), Pick(&card, "text", language_));
        if (Node* pic = n->Find("Card/Picture"); pic && pic->image && card.contains("picture") && card["picture"].is_string())
            pic->image->sprite = card["picture"].get<std::string>();
    }
    if (Node* mark = n->Find("TestMark")) mark->SetActive(test);
    auto& c = n->AddComponent<HouseAdCard>();
    c.service = this;
    c.kind = kind;
    c.seconds = video ? options_.videoSeconds : options_.closableAfter;
    c.countdown = n->Find("Card/Countdown");
    c.close = n->Find("CloseButton");
    c.skip = n->Find("SkipButton");
    if (video && c.skip) {
        c.skip->SetActive(true);
        SetText(c.skip->Find("Text"), Pick(block, "skip", language_));
        // The button sits under the card's own node, so the captured reference lasts as long as
        // the button does.
        if (c.skip->button) c.skip->button->onPress = [&c] { c.End(false); };
    }
    if (!video && c.close && c.close->button) c.close->button->onPress = [&c] { c.End(true); };
    // Must be set before Update, which may already end a card of zero seconds and have CardEnded
    // clear the slot again.
    card_ = &c;
    c.Update(0);  // the first frame already shows the count
    return true;
}

void HouseAds::CardEnded(Kind kind, bool finished) {
    // Frees the slot before any event is delivered, so a handler may show the next ad.
    card_ = nullptr;
    switch (kind) {
        case Kind::Interstitial:
            queue_.Later(0, [this, id = interstitial_.id] {
                if (interstitial_.id != id) return;
                if (auto f = interstitial_.events.closed) f();
            });
            break;
        case Kind::Rewarded:
            queue_.Later(0, [this, id = rewarded_.id, finished] {
                if (rewarded_.id != id) return;
                if (finished)
                    if (auto f = rewarded_.events.earnedReward) f();
                // Asked again because the reward handler may have requested a new ad, whose closed
                // event must not fire for the old one.
                if (rewarded_.id != id) return;
                if (auto f = rewarded_.events.closed) f();
            });
            break;
        case Kind::Video: {
            auto done = std::move(videoDone_);
            // A moved-from std::function has no specified content, so it is emptied explicitly;
            // Poll reads a set videoDone_ as a video still on show.
            videoDone_ = nullptr;
            queue_.Later(0, [done = std::move(done), finished] {
                if (done) done(finished ? Result::Finished : Result::Skipped);
            });
            LoadVideo();  // the next one is on its way
            break;
        }
        case Kind::Banner: break;
    }
}

}  // namespace qv
