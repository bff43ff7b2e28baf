/*
 * Opens the SDL audio device and plays clips through SDL_mixer, or falls back to a silent audio
 * that still keeps time for its clips. One Mixer holds the open device, the loaded clips and the
 * free channel numbers; the audio object and its channels share it by shared_ptr. Play looks the
 * clip up in the Mixer, which loads it on first use, then starts it on the channel's own mixer
 * channel or on the single music stream. Closing the Mixer clears `open`, which the channels test
 * before they call SDL_mixer.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/Log.h"
#include "platform/headless/Headless.h"
#include "platform/sdl/SdlHelpers.h"

namespace qv::sdl {

namespace {

constexpr int kFirstChannels = 32;  // the game's pools take 16; room for more without reallocating

// Scales 0..1 to SDL_mixer's 0..128 and rounds: 0.3 gives 38.4, so 38. Mute only overrides the
// result; the caller's stored volume stays for unmuting.
int MixVolume(bool mute, float volume) {
    return mute ? 0 : static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The open device and everything loaded on it. Channels share it, so one that
// outlives the audio object finds `open` false and does nothing.
struct Mixer {
    // Borrowed, and used whenever a clip is first loaded, so it must live as long as channels can
    // still play.
    IResources* resources = nullptr;
    bool open = false;
    std::map<std::string, Mix_Chunk*> chunks;  // null: missing or unreadable, logged once
    std::map<std::string, Mix_Music*> music;
    std::vector<int> freeChannels;
    // The lowest number not handed out so far; numbers given back go to freeChannels instead.
    int nextChannel = 0;
    // The MusicChannel that played last. It is only compared, not dereferenced.
    const void* musicOwner = nullptr;

    ~Mixer() { Close(); }

    // Runs from the audio's destructor and again from ~Mixer, where `open` makes the second call
    // do nothing. Playback is halted before the clips are freed, and the clips are freed before
    // the device closes under them.
    void Close() {
        if (!open) return;
        open = false;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [p, c] : chunks)
            if (c) Mix_FreeChunk(c);
        for (auto& [p, m] : music)
            if (m) Mix_FreeMusic(m);
        chunks.clear();
        music.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string File(const std::string& clip) {
        const auto f = resources ? resources->SoundFile(clip) : std::filesystem::path{};
        if (f.empty()) Log::Warn("sound missing: {}", clip);
        return f.string();
    }

    // The map keeps ownership of the chunk until Close. A failure is stored as null too, so a bad
    // clip played over and over costs one attempt at loading.
    Mix_Chunk* Chunk(const std::string& clip) {
        if (auto it = chunks.find(clip); it != chunks.end()) return it->second;
        Mix_Chunk* c = nullptr;
        if (const std::string f = File(clip); !f.empty() && !(c = Mix_LoadWAV(f.c_str())))
            Log::Warn("sound {} cannot be loaded: {}", clip, Mix_GetError());
        return chunks[clip] = c;
    }

    Mix_Music* Music(const std::string& clip) {
        if (auto it = music.find(clip); it != music.end()) return it->second;
        Mix_Music* m = nullptr;
        if (const std::string f = File(clip); !f.empty() && !(m = Mix_LoadMUS(f.c_str())))
            Log::Warn("music {} cannot be loaded: {}", clip, Mix_GetError());
        return music[clip] = m;
    }

    // Reuses a returned number first, otherwise takes the next new one and grows the mixer when
    // needed. With 32 channels allocated, the 33rd gets number 32 and the count becomes max(64,
    // 33) = 64.
    int TakeChannel() {
        if (!freeChannels.empty()) {
            const int c = freeChannels.back();
            freeChannels.pop_back();
            return c;
        }
        const int c = nextChannel++;
        // An argument of -1 changes nothing and returns the current count.
        const int have = Mix_AllocateChannels(-1);
        if (c >= have) Mix_AllocateChannels(std::max(have * 2, c + 1));
        return c;
    }
};

// What both kinds of channel keep: clip, loop, mute and volume.
class ChannelBase : public IAudioChannel {
public:
    explicit ChannelBase(std::shared_ptr<Mixer> m) : mixer_(std::move(m)) {}
    void SetClip(const std::string& clip) override {
        // Setting the same clip again leaves a running sound alone.
        if (clip == clip_) return;
        Stop();  // a channel holds one clip: changing it ends the old sound
        clip_ = clip;
    }
    const std::string& Clip() const override { return clip_; }
    // Read only when Play starts a sound, so a change does not touch one already running.
    void SetLoop(bool loop) override { loop_ = loop; }
    void SetMute(bool mute) override {
        mute_ = mute;
        ApplyVolume();
    }
    bool Mute() const override { return mute_; }
    void SetVolume(float v) override {
        volume_ = std::clamp(v, 0.0f, 1.0f);
        ApplyVolume();
    }
    float Volume() const override { return volume_; }

protected:
    virtual void ApplyVolume() = 0;
    std::shared_ptr<Mixer> mixer_;
    std::string clip_;
    bool loop_ = false, mute_ = false;
    float volume_ = 1;
};

class MusicChannel final : public ChannelBase {
public:
    using ChannelBase::ChannelBase;
    // Gives up ownership as well as halting: a later channel at the same address would otherwise
    // pass for the owner.
    ~MusicChannel() override { MusicChannel::Stop(); }
    void Play() override {
        if (!mixer_->open || clip_.empty()) return;
        Mix_Music* m = mixer_->Music(clip_);
        // A clip that cannot be loaded leaves the current music and its owner as they were.
        if (!m) return;
        // Ownership comes first because ApplyVolume does nothing without it. The previous owner
        // now reports that it is not playing, and its Stop no longer reaches the stream.
        mixer_->musicOwner = this;
        Mix_HaltMusic();
        ApplyVolume();
        // Mix_PlayMusic counts plays, so 1 means once; Mix_PlayChannel below counts repeats, so
        // there 0 means once.
        if (Mix_PlayMusic(m, loop_ ? -1 : 1) != 0) Log::Warn("music {} does not play: {}", clip_, Mix_GetError());
    }
    void Stop() override {
        if (!Owns()) return;
        Mix_HaltMusic();
        mixer_->musicOwner = nullptr;
    }
    // Mix_PlayingMusic speaks for the whole mixer, hence the ownership test before it.
    bool IsPlaying() const override { return Owns() && Mix_PlayingMusic(); }

private:
    bool Owns() const { return mixer_->open && mixer_->musicOwner == this; }
    void ApplyVolume() override {
        if (Owns()) Mix_VolumeMusic(MixVolume(mute_, volume_));
    }
};

class EffectChannel final : public ChannelBase {
public:
    // Reads mixer_, not m, which the base constructor has already emptied by the move. The volume
    // is set at once because a reused number still carries its last holder's volume.
    explicit EffectChannel(std::shared_ptr<Mixer> m) : ChannelBase(std::move(m)), index_(mixer_->TakeChannel()) {
        ApplyVolume();
    }
    ~EffectChannel() override {
        if (!mixer_->open) return;
        // Halted before the number is returned, so the next holder does not inherit a running
        // sound.
        Mix_HaltChannel(index_);
        mixer_->freeChannels.push_back(index_);
    }
    void Play() override {
        if (!mixer_->open || clip_.empty()) return;
        Mix_Chunk* c = mixer_->Chunk(clip_);
        if (!c) return;
        ApplyVolume();
        if (Mix_PlayChannel(index_, c, loop_ ? -1 : 0) < 0) Log::Warn("sound {} does not play: {}", clip_, Mix_GetError());
    }
    void Stop() override {
        if (mixer_->open) Mix_HaltChannel(index_);
    }
    bool IsPlaying() const override { return mixer_->open && Mix_Playing(index_) != 0; }

private:
    void ApplyVolume() override {
        if (mixer_->open) Mix_Volume(index_, MixVolume(mute_, volume_));
    }
    int index_;
};

class MixerAudio final : public IAudio {
public:
    explicit MixerAudio(std::shared_ptr<Mixer> m) : mixer_(std::move(m)) {}
    // Closes explicitly, since surviving channels keep the Mixer itself alive and the device would
    // stay open with it.
    ~MixerAudio() override { mixer_->Close(); }
    std::unique_ptr<IAudioChannel> CreateChannel(Kind kind) override {
        if (kind == Kind::Music) {
            auto ch = std::make_unique<MusicChannel>(mixer_);
            ch->SetLoop(true);
            return ch;
        }
        return std::make_unique<EffectChannel>(mixer_);
    }

private:
    std::shared_ptr<Mixer> mixer_;
};

// The headless audio with clip lengths read from the WAV headers. It forgets
// what it played each frame: nobody reads that log here, and it would grow
// for as long as the game runs.
class SilentAudio final : public IAudio {
public:
    explicit SilentAudio(IResources* resources) {
        // The callback holds `this` and the resources pointer: this object must stay at its
        // address, and the resources must outlive it.
        inner_.SetClipLength([this, resources](const std::string& clip) {
            // `fresh` is true only on a clip's first request, so its header is read once. Without
            // resources or a file, the length stays 0.5 seconds.
            auto [it, fresh] = lengths_.try_emplace(clip, 0.5);
            if (fresh && resources) {
                const auto f = resources->SoundFile(clip);
                if (!f.empty()) it->second = WavSeconds(f.string(), 0.5);
            }
            return it->second;
        });
    }
    std::unique_ptr<IAudioChannel> CreateChannel(Kind kind) override { return inner_.CreateChannel(kind); }
    void Update(float dt) override {
        inner_.Update(dt);
        inner_.ClearPlayed();
    }

private:
    HeadlessAudio inner_;
    std::map<std::string, double> lengths_;
};

}  // namespace

AudioSystem OpenAudio(IResources* resources) {
    std::string why;
    // Optional so that it can be ended early: both paths reset it before they go on, the failing
    // one before it logs.
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else {
        Mix_Init(MIX_INIT_OGG);
        // Stereo at 44100 Hz; a buffer of 1024 samples lasts about 23 ms, which bounds how
        // promptly a sound can start.
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
            quiet.reset();
            auto mixer = std::make_shared<Mixer>();
            mixer->resources = resources;
            // Set only once the device is open, so Close undoes just what succeeded here.
            mixer->open = true;
            Mix_AllocateChannels(kFirstChannels);
            return {std::make_unique<MixerAudio>(std::move(mixer)), true};
        }
        // Copied before the shutdown calls, which could replace the error text.
        why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    quiet.reset();
    Log::Info("no audio device ({}): sounds are silent", why);
    return {std::make_unique<SilentAudio>(resources), false};
}

}  // namespace qv::sdl
