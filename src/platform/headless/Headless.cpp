/*
 * Stands in for sound, HTTP and ads with plain in-memory state, so a run can be stepped and
 * inspected. Channels log each started clip and work out when it ends against the audio clock.
 * HTTP requests wait in a queue until the client is polled, where a handler or an offline failure
 * answers them. Ad calls put their results on a timed queue that the backend's event pump drains
 * with the engine's time. Results reach callers from those polls, so nothing arrives until the
 * host steps them.
 */
#include "platform/headless/Headless.h"

#include <fstream>

#include "platform/Engine.h"

namespace qv {

// Without a length resolver every clip lasts half a second.
static double WavSeconds(const std::string&) { return 0.5; }

// Whether a sound plays is not stored: IsPlaying compares endsAt_ with the audio clock, and -1
// lies before that clock's start at 0. The channel holds a reference to its HeadlessAudio, which
// must outlive it.
class HeadlessChannel final : public IAudioChannel {
public:
    explicit HeadlessChannel(HeadlessAudio& a) : audio_(a) {}
    void SetClip(const std::string& clip) override {
        clip_ = clip;
        if (clip.empty()) endsAt_ = -1;
    }
    const std::string& Clip() const override { return clip_; }
    void SetLoop(bool loop) override { loop_ = loop; }
    void SetMute(bool mute) override { mute_ = mute; }
    bool Mute() const override { return mute_; }
    void SetVolume(float v) override { volume_ = v; }
    float Volume() const override { return volume_; }
    void Play() override {
        if (clip_.empty()) return;
        // Logged even when muted or at volume 0. counted_ carries the map entry from one Play to
        // the next, sparing a lookup while the clip stays the same.
        audio_.played_.Add(clip_, audio_.now_, &counted_);
        const double len = audio_.length_ ? audio_.length_(clip_) : WavSeconds(clip_);
        // The loop flag is read here, so a later SetLoop affects only the next Play. With no
        // resolver, a Play at 2.0 gives 2.5: still playing at 2.4, over at 2.5.
        endsAt_ = loop_ ? 1e300 : audio_.now_ + len;
    }
    void Stop() override { endsAt_ = -1; }
    bool IsPlaying() const override { return !clip_.empty() && audio_.now_ < endsAt_; }

private:
    HeadlessAudio& audio_;
    std::string clip_;
    bool loop_ = false, mute_ = false;
    float volume_ = 1;
    double endsAt_ = -1;
    PlayLog::Counted* counted_ = nullptr;
};

void PlayLog::Add(const std::string& clip, double at, Counted** hint) {
    Counted* counted = hint ? *hint : nullptr;
    if (!counted || counted->first != clip) {
        auto it = counts_.find(clip);
        if (it == counts_.end()) it = counts_.emplace(clip, 0).first;
        counted = &*it;  // the map's nodes never move nor go, so a hint stays valid
        if (hint) *hint = counted;
    }
    ++counted->second;
    ++total_;
    const PlayedSound play{counted->first, at};
    // Until the log is full oldest_ is 0, so slot is size_ and either reuses an entry left by
    // Clear or appends exactly one. With 256 kept, slot equals oldest_: play 257 overwrites slot 0
    // and oldest_ becomes 1.
    const std::size_t slot = (oldest_ + size_) % kCapacity;
    if (slot < ring_.size()) ring_[slot] = play;
    else ring_.push_back(play);
    if (size_ < kCapacity) ++size_;
    else oldest_ = (oldest_ + 1) % kCapacity;
}

void PlayLog::Clear() {
    if (total_ == 0) return;
    // Entries are zeroed rather than erased because channels still hold pointers to them as hints.
    for (auto& [clip, n] : counts_) n = 0;
    oldest_ = size_ = 0;
    total_ = 0;
}

std::uint64_t PlayLog::Count(std::string_view clip) const {
    const auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second;
}

std::unique_ptr<IAudioChannel> HeadlessAudio::CreateChannel(Kind kind) {
    auto ch = std::make_unique<HeadlessChannel>(*this);
    if (kind == Kind::Music) ch->SetLoop(true);
    return ch;
}

void FakeHttpClient::Enqueue(Request r, HttpCallback done) {
    // The log takes its copy first, since the next line moves the request away.
    log_.push_back(r);
    queue_.emplace_back(std::move(r), std::move(done));
}

void FakeHttpClient::Get(const std::string& url, HttpCallback done) { Enqueue({"GET", url, ""}, std::move(done)); }

void FakeHttpClient::PostForm(const std::string& url, const FormFields& fields, HttpCallback done) {
    Enqueue({"POST", url, EncodeForm(fields)}, std::move(done));
}

void FakeHttpClient::Poll() {
    // Only what was asked before this poll is answered now; callbacks may ask again.
    if (queue_.empty()) return;  // most frames ask nothing, and moving even an empty queue allocates
    auto due = std::move(queue_);
    // A moved-from deque has unspecified contents; clearing it gives callbacks a known empty queue
    // to add to.
    queue_.clear();
    for (auto& [req, done] : due) {
        HttpResponse res;
        if (handler_) {
            res = handler_(req);
        } else {
            res.transportError = true;
            res.error = "offline";
        }
        if (done) done(res);
    }
}

// --- ads ---

void HeadlessAds::Initialize(std::function<void()> done) {
    queue_.Later(0, [this, done = std::move(done)] {
        initialized = true;
        if (done) done();
    });
}

void HeadlessAds::Load(Ad& ad, AdEvents events) {
    // The fresh id marks this load. If request 1 is replaced by request 2 before delivery, the
    // first callback finds 2 instead of 1 and stops. Destroying an ad resets its id to 0, which no
    // load gets because ++lastId_ starts at 1.
    ad = {true, false, ++lastId_, std::move(events)};
    queue_.Later(loadSeconds, [this, &ad, id = ad.id] {
        if (ad.id != id) return;
        // Read at delivery, so the script can still change the outcome after the request;
        // loadSeconds was fixed at the request.
        if (failLoads) {
            // Handlers are copied before the call: one that requests a new ad overwrites
            // ad.events, which would destroy the function while it runs.
            auto failed = ad.events.failedToLoad;
            if (failed) failed("scripted failure");
            return;
        }
        ad.loaded = true;
        if (auto loaded = ad.events.loaded) loaded();
    });
}

void HeadlessAds::RequestInterstitial(const std::string& unit, AdEvents events) {
    ++interstitialRequests;
    interstitialUnit = unit;
    Load(interstitial_, std::move(events));
}

void HeadlessAds::ShowInterstitial() {
    if (!interstitial_.loaded) return;
    // A load pays for one show; a second call returns above until another load succeeds.
    interstitial_.loaded = false;
    ++interstitialsShown;
    queue_.Later(0, [this, id = interstitial_.id] {
        if (interstitial_.id != id) return;
        if (auto closed = interstitial_.events.closed) closed();
    });
}

void HeadlessAds::RequestBanner(const std::string& unit, float, AdEvents events) {
    bannerUnit = unit;
    Load(banner_, std::move(events));
}

void HeadlessAds::LoadRewarded(const std::string& unit, AdEvents events) {
    rewardedUnit = unit;
    Load(rewarded_, std::move(events));
}

void HeadlessAds::ShowRewarded() {
    // Taken now, so an ad replaced before the next poll gets no events from this show.
    const int id = rewarded_.id;
    if (!rewarded_.loaded) {
        queue_.Later(0, [this, id] {
            if (rewarded_.id != id) return;
            if (auto f = rewarded_.events.failedToShow) f("not loaded");
        });
        return;
    }
    rewarded_.loaded = false;
    ++rewardedShown;
    queue_.Later(0, [this, id] {
        // Each handler may replace the ad: the id is checked before each one.
        if (rewarded_.id != id) return;
        if (auto f = rewarded_.events.opening) f();
        if (rewarded_.id != id) return;
        if (rewardedEarns)
            if (auto f = rewarded_.events.earnedReward) f();
        if (rewarded_.id != id) return;
        if (auto f = rewarded_.events.closed) f();
    });
}

bool HeadlessBackend::PumpEvents(Engine& engine) {
    // Ad delays run on engine time; the audio clock advances separately through
    // HeadlessAudio::Update.
    adsImpl.Poll(engine.time().time);
    return true;
}

}  // namespace qv
