#pragma once
// Audio channels. A channel holds at most one clip (a sound resource path such
// as "Sound/SE/3") and plays it once or looping. Volume is 0..1; a muted
// channel keeps playing silently, as a mixer fader would.
#include <memory>
#include <string>

namespace qv {

class IAudioChannel {
public:
    virtual ~IAudioChannel() = default;
    virtual void SetClip(const std::string& clip) = 0;  // "" takes the clip off
    virtual const std::string& Clip() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual void SetMute(bool mute) = 0;
    virtual bool Mute() const = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

class IAudio {
public:
    enum class Kind { Music, Effect };
    virtual ~IAudio() = default;
    // Music channels stream; effect channels play short clips from memory.
    virtual std::unique_ptr<IAudioChannel> CreateChannel(Kind kind) = 0;
    // Called once per frame with the frame's game time.
    virtual void Update(float /*dt*/) {}
};

}  // namespace qv
