/*
 * Renders tones and drums by adding their samples to a float buffer that the caller owns, so
 * sounds overlap by plain summing. Each Add function first grows the buffer, then runs one loop
 * that steps an oscillator or noise source, shapes it with an envelope and adds it in. No state is
 * kept between calls, so equal arguments add equal samples. Sums may pass 1, so level scaling
 * belongs after the last Add call.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace qv::assetgen {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// PolyBLEP: smooths the jumps of square and saw waves so that they alias less.
float Blep(double t, double dt) {
    // t is the phase and dt its step per sample, both in cycles. The correction is -1 at t = 0,
    // which turns a square's +1 into 0, the middle of the jump, and it fades out by t = dt.
    if (t < dt) {
        t /= dt;
        return float(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return float(t * t + t + t + 1.0);
    }
    return 0.0f;
}

struct Noise {
    uint32_t s;
    float Next() {
        // Unsigned overflow wraps by definition, and reading the result as signed spreads it over
        // -1 to 1. A given seed repeats its sequence.
        s = s * 1664525u + 1013904223u;
        return float(int32_t(s)) / 2147483648.0f;
    }
};

void Ensure(std::vector<float>& out, size_t n) {
    if (out.size() < n) out.resize(n, 0.0f);
}
}  // namespace

float MidiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

void AddTone(std::vector<float>& out, double at, const Tone& t, uint32_t noiseSeed) {
    const size_t start = size_t(std::max(0.0, at));
    const double total = t.hold + t.release;
    const size_t n = size_t(total * kRate) + 1;
    Ensure(out, start + n);
    Noise noise{noiseSeed * 2654435761u + 1};
    double phase = 0;
    float lp = 0, held = 0;
    // The share of the gap to the input that the filter closes per sample. A cutoff of 1400 Hz
    // gives about 0.33, and 1 passes the input unchanged.
    const float a = t.cutoff > 0 ? 1.0f - std::exp(float(-kTwoPi * t.cutoff / kRate)) : 1.0f;
    int noiseStep = 0;
    for (size_t i = 0; i < n; ++i) {
        const double time = double(i) / kRate;
        // Envelope: attack, decay to sustain while held, then release.
        float env;
        if (time < t.attack) env = float(time / t.attack);
        else if (time < t.hold) {
            double d = (time - t.attack) / std::max(1e-4f, t.decay);
            env = float(t.sustain + (1 - t.sustain) * std::exp(-d * 3));
        } else {
            // The release starts from the level the decay had reached, not from sustain, so the
            // loudness does not jump. For a Note held for 0.07 s that level is about 0.56, against
            // a sustain of 0.45.
            double d0 = (t.hold - t.attack) / std::max(1e-4f, t.decay);
            float atRelease = t.hold < t.attack ? float(t.hold / t.attack) : float(t.sustain + (1 - t.sustain) * std::exp(-d0 * 3));
            env = atRelease * float(std::max(0.0, 1.0 - (time - t.hold) / std::max(1e-4f, t.release)));
        }
        double f = t.freq;
        if (t.freqEnd > 0) f = t.freq * std::pow(double(t.freqEnd) / t.freq, std::min(1.0, time / total));
        if (t.vibratoDepth > 0) f *= std::pow(2.0, t.vibratoDepth / 12.0 * std::sin(kTwoPi * t.vibratoRate * time) * std::min(1.0, time * 4));
        const double dt = f / kRate;
        float v = 0;
        switch (t.wave) {
            case Wave::Square: {
                v = phase < t.duty ? 1.0f : -1.0f;
                v += Blep(phase, dt);
                // The falling edge sits at duty, so the second correction takes the phase measured
                // from there, wrapped into 0 to 1, and is subtracted.
                double p2 = phase - t.duty;
                if (p2 < 0) p2 += 1;
                v -= Blep(p2, dt);
                break;
            }
            case Wave::Saw: v = float(2 * phase - 1) - Blep(phase, dt); break;
            case Wave::Triangle: v = float(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase); break;
            case Wave::Sine: v = float(std::sin(kTwoPi * phase)); break;
            case Wave::Noise: {
                // Sample-and-hold noise whose rate follows the pitch, as in old sound chips.
                int step = int(time * f * 2);
                // In a steep falling slide time * f can shrink again, so the test is for any
                // change of step, not just a rise.
                if (step != noiseStep || i == 0) noiseStep = step, held = noise.Next();
                v = held;
                break;
            }
        }
        phase += dt;
        phase -= std::floor(phase);
        lp += a * (v - lp);
        out[start + i] += lp * env * t.gain;
    }
}

void AddKick(std::vector<float>& out, double at, float gain) {
    const size_t start = size_t(at), n = size_t(0.3 * kRate);
    Ensure(out, start + n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double time = double(i) / kRate;
        double f = 45 + 110 * std::exp(-time * 30);
        phase += f / kRate;
        float env = float(std::exp(-time * 11));
        float click = i < 40 ? float(1.0 - i / 40.0) * 0.4f : 0.0f;
        out[start + i] += (float(std::sin(kTwoPi * phase)) * env + click) * gain;
    }
}

void AddSnare(std::vector<float>& out, double at, float gain, uint32_t seed) {
    const size_t start = size_t(at), n = size_t(0.22 * kRate);
    Ensure(out, start + n);
    Noise noise{seed};
    float hp = 0, prev = 0;
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double time = double(i) / kRate;
        float x = noise.Next();
        hp = 0.7f * (hp + x - prev);  // high-pass takes the rumble out
        prev = x;
        phase += 190.0 / kRate;
        float tone = float(std::sin(kTwoPi * phase) * std::exp(-time * 35));
        out[start + i] += (hp * float(std::exp(-time * 22)) * 0.8f + tone * 0.5f) * gain;
    }
}

void AddHat(std::vector<float>& out, double at, float gain, bool open, uint32_t seed) {
    const size_t start = size_t(at), n = size_t((open ? 0.25 : 0.06) * kRate);
    Ensure(out, start + n);
    Noise noise{seed};
    float prev = 0, hp = 0;
    for (size_t i = 0; i < n; ++i) {
        double time = double(i) / kRate;
        float x = noise.Next();
        hp = 0.5f * (hp + x - prev);
        prev = x;
        // An open hat decays at a fifth of the closed rate, to match its longer run of 0.25 s.
        out[start + i] += hp * float(std::exp(-time * (open ? 14 : 70))) * gain;
    }
}

void NormalizePeak(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // Silence has no peak to scale, and the division below would be by zero.
    if (m <= 0) return;
    float g = peak / m;
    for (float& v : s) v *= g;
}

void Fade(std::vector<float>& s, float inSec, float outSec) {
    // Both lengths are clamped to the buffer, so on a very short sound the fades overlap and
    // multiply. A length of 0 skips its loop and with it the division.
    size_t ni = std::min(s.size(), size_t(inSec * kRate)), no = std::min(s.size(), size_t(outSec * kRate));
    for (size_t i = 0; i < ni; ++i) s[i] *= float(i) / ni;
    for (size_t i = 0; i < no; ++i) s[s.size() - 1 - i] *= float(i) / no;
}

}  // namespace qv::assetgen
