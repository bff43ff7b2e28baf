#pragma once
// Sound through SDL_mixer. The music channel streams with Mix_Music (SDL_mixer
// plays one music at a time: the channel that played last owns it); every
// effect channel owns one mixer channel of its own and plays clips loaded
// once per path. Without a usable audio device (a server, CI) the audio is a
// silent stand-in that reports a clip as playing for the length its WAV
// header gives, exactly as the headless backend does, so the game behaves the
// same with or without a sound card.
#include <memory>

#include "platform/Audio.h"
#include "platform/Resources.h"

namespace qv::sdl {

struct AudioSystem {
    std::unique_ptr<IAudio> audio;
    bool real = false;  // false: the silent stand-in
};

// Opens the audio device (initialising SDL's audio subsystem) or falls back to
// the stand-in, logging one line why. resources may be null (no clips play).
// Channels may outlive the returned audio: they then fall silent.
AudioSystem OpenAudio(IResources* resources);

}  // namespace qv::sdl
