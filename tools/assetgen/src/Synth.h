#pragma once
// Sound synthesis: band-limited oscillators, envelopes, a one-pole filter,
// drums, and an sfxr-style effect description. Everything renders into a
// float buffer at kRate; nothing here depends on the clock or on threads.
#include <cstdint>
#include <vector>

namespace qv::assetgen {

constexpr int kRate = 22050;  // mono, 16-bit on disk: small files, ample for this style

enum class Wave { Square, Saw, Triangle, Sine, Noise };

// One tone with its envelope; times in seconds, frequencies in Hz.
struct Tone {
    Wave wave = Wave::Square;
    float freq = 440, freqEnd = 0;  // freqEnd 0: no slide; else exponential slide to it over the tone
    float duty = 0.5f;
    float attack = 0.005f, decay = 0.1f, sustain = 0.6f, release = 0.08f;
    float hold = 0.1f;               // time from the start until the release begins
    float vibratoDepth = 0, vibratoRate = 5;  // depth in semitones
    float cutoff = 0;                // one-pole low-pass in Hz, 0 for none
    float gain = 0.3f;
};

// Mixes the tone into `out` from sample `at`, growing `out` as needed.
void AddTone(std::vector<float>& out, double at, const Tone& t, uint32_t noiseSeed = 1);

void AddKick(std::vector<float>& out, double at, float gain);
void AddSnare(std::vector<float>& out, double at, float gain, uint32_t seed);
void AddHat(std::vector<float>& out, double at, float gain, bool open, uint32_t seed);

float MidiHz(float note);

// Scales so that the loudest sample reaches `peak`.
void NormalizePeak(std::vector<float>& s, float peak);
// Short fades at both ends against clicks.
void Fade(std::vector<float>& s, float inSec, float outSec);

}  // namespace qv::assetgen
