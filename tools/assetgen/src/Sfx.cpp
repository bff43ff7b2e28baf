// Sound effects, one per index of the game's sound table. Each is a few
// synthesised tones and noises, shaped for its occasion.
#include <cmath>
#include <functional>
#include <string>

#include "Catalog.h"
#include "Synth.h"

namespace qv::assetgen {

namespace {

using Buf = std::vector<float>;
// Turns seconds into a sample position that may carry a fraction: At(0.05) is 1102.5, and AddTone
// then starts at sample 1102.
double At(double sec) { return sec * kRate; }

Tone Blip(Wave w, float f0, float f1, float len, float gain, float duty = 0.5f) {
    Tone t;
    t.wave = w, t.freq = f0, t.freqEnd = f1, t.duty = duty;
    t.attack = 0.002f, t.decay = len * 0.5f, t.sustain = 0.5f, t.hold = len, t.release = len * 0.4f, t.gain = gain;
    return t;
}

// A plucked or belled note for jingles.
Tone Note(Wave w, float midi, float len, float gain, float duty = 0.5f) {
    // freqEnd keeps its default of 0, so the pitch stays fixed. The release is 0.12 s whatever the
    // len, so closely spaced notes ring into each other.
    Tone t;
    t.wave = w, t.freq = MidiHz(midi), t.duty = duty;
    t.attack = 0.004f, t.decay = 0.12f, t.sustain = 0.45f, t.hold = len, t.release = 0.12f, t.gain = gain;
    return t;
}

Buf Confirm() {  // effect 0: a bright rising double blip
    Buf b;
    AddTone(b, 0, Blip(Wave::Square, 988, 1318, 0.045f, 0.5f, 0.25f));
    AddTone(b, At(0.05), Blip(Wave::Square, 1318, 1760, 0.05f, 0.4f, 0.25f));
    return b;
}

Buf Cancel() {  // effect 1: a soft falling blip
    Buf b;
    AddTone(b, 0, Blip(Wave::Square, 784, 523, 0.07f, 0.45f, 0.5f));
    AddTone(b, At(0.07), Blip(Wave::Triangle, 523, 392, 0.06f, 0.5f));
    return b;
}

Buf Blocked() {  // effect 2: a dull buzz, the tap did nothing
    Buf b;
    Tone t = Blip(Wave::Square, 140, 110, 0.12f, 0.45f, 0.35f);
    t.cutoff = 1400;
    AddTone(b, 0, t);
    AddTone(b, At(0.13), t);
    return b;
}

Buf Hit(float pitch, uint32_t seed) {  // effects 3 and 4: a short punchy smack
    Buf b;
    // pitch moves the noise and the body together, while the cutoff below stays fixed. For noise,
    // the frequency sets how often a new random value is drawn.
    Tone n = Blip(Wave::Noise, 5000 * pitch, 900 * pitch, 0.06f, 0.7f);
    n.cutoff = 7000;
    AddTone(b, 0, n, seed);
    Tone body = Blip(Wave::Sine, 220 * pitch, 70 * pitch, 0.09f, 0.8f);
    AddTone(b, 0, body);
    return b;
}

Buf Critical() {  // effect 5: a heavy crack and boom
    Buf b;
    Tone crack = Blip(Wave::Noise, 9000, 2000, 0.05f, 0.8f);
    AddTone(b, 0, crack, 7);
    // The gains in this recipe add up to well over 1, which a float buffer can hold. AddSounds
    // scales the finished mix to its peak, so gains only set the balance between layers.
    Tone boom = Blip(Wave::Noise, 1800, 200, 0.3f, 0.7f);
    boom.cutoff = 2500;
    AddTone(b, At(0.01), boom, 8);
    Tone sub = Blip(Wave::Sine, 160, 40, 0.3f, 1.0f);
    AddTone(b, 0, sub);
    Tone ring = Blip(Wave::Square, 1200, 600, 0.12f, 0.15f, 0.25f);
    AddTone(b, At(0.02), ring);
    return b;
}

Buf LevelUp() {  // effect 6: a quick rising arpeggio
    Buf b;
    const float notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) AddTone(b, At(i * 0.055), Note(Wave::Square, notes[i], 0.07f, 0.35f, 0.25f));
    // 0.22 s is the fifth step of 0.055 s, so the closing pair lands in rhythm and has to move if
    // the run changes length or speed.
    AddTone(b, At(0.22), Note(Wave::Square, 88, 0.18f, 0.3f, 0.125f));
    AddTone(b, At(0.22), Note(Wave::Triangle, 76, 0.2f, 0.4f));
    return b;
}

Buf Enhance() {  // effect 7: a shimmering two-octave run with sparkle
    Buf b;
    const float notes[] = {67, 71, 74, 79, 83, 86, 91};
    for (int i = 0; i < 7; ++i) {
        AddTone(b, At(i * 0.05), Note(Wave::Triangle, notes[i], 0.12f, 0.45f));
        // 12 semitones up is one octave, and the 0.02 s delay puts each sparkle between two notes
        // of the run, which are 0.05 s apart.
        AddTone(b, At(i * 0.05 + 0.02), Note(Wave::Square, notes[i] + 12, 0.05f, 0.12f, 0.125f));
    }
    Tone t = Note(Wave::Sine, 98, 0.35f, 0.25f);
    t.vibratoDepth = 0.4f, t.vibratoRate = 9;
    AddTone(b, At(0.36), t);
    return b;
}

Buf Coin() {  // effect 8: a coin
    Buf b;
    AddTone(b, 0, Note(Wave::Square, 83, 0.05f, 0.35f, 0.25f));
    AddTone(b, At(0.05), Note(Wave::Square, 88, 0.2f, 0.35f, 0.25f));
    return b;
}

Buf Skill() {  // effect 9: a whoosh with a rising power chord
    Buf b;
    Tone sweep = Blip(Wave::Noise, 600, 6000, 0.35f, 0.35f);
    sweep.attack = 0.12f, sweep.cutoff = 6000;
    AddTone(b, 0, sweep, 3);
    // Root, fifth and octave: 62 is 7 semitones above 55, and 67 is 12 above. Each voice slides up
    // by an octave, so the chord keeps its shape as it rises.
    for (float n : {55.0f, 62.0f, 67.0f}) {
        Tone t = Blip(Wave::Saw, MidiHz(n), MidiHz(n + 12), 0.4f, 0.18f);
        t.attack = 0.05f, t.cutoff = 3000;
        AddTone(b, 0, t);
    }
    return b;
}

Buf Tick() {  // effect 10: a soft tick
    Buf b;
    AddTone(b, 0, Blip(Wave::Triangle, 1500, 1200, 0.025f, 0.5f));
    return b;
}

Buf Denied() {  // effect 11: two low tones
    Buf b;
    AddTone(b, 0, Note(Wave::Square, 50, 0.08f, 0.35f, 0.5f));
    AddTone(b, At(0.1), Note(Wave::Square, 46, 0.14f, 0.35f, 0.5f));
    return b;
}

Buf Boing() {  // effect 12: a friendly boing
    Buf b;
    Tone t = Blip(Wave::Sine, 300, 900, 0.12f, 0.7f);
    AddTone(b, 0, t);
    // Starts where the first tone's hold ends and overlaps its release. AddTone fades vibrato in
    // over a quarter of a second, and this tone lasts 0.196 s, so it gets to about 78% of its
    // depth.
    Tone u = Blip(Wave::Sine, 900, 500, 0.14f, 0.5f);
    u.vibratoDepth = 0.8f, u.vibratoRate = 18;
    AddTone(b, At(0.12), u);
    return b;
}

Buf Gained() {  // long effect 0: a bright pickup with a sparkling tail
    Buf b;
    AddTone(b, 0, Note(Wave::Square, 84, 0.07f, 0.35f, 0.25f));
    AddTone(b, At(0.07), Note(Wave::Square, 91, 0.3f, 0.3f, 0.25f));
    for (int i = 0; i < 6; ++i) {
        // The pitch runs through 96, 99 and 102 twice while the gain falls from 0.2 to 0.075. A
        // ninth sparkle would have no gain left.
        Tone s = Note(Wave::Sine, 96 + (i % 3) * 3, 0.06f, 0.2f - i * 0.025f);
        AddTone(b, At(0.16 + i * 0.08), s);
    }
    return b;
}

Buf Fanfare() {  // long effect 1: a short victory fanfare
    Buf b;
    struct N { float t, len, midi; };
    const N lead[] = {{0.0f, 0.12f, 72}, {0.14f, 0.12f, 72}, {0.28f, 0.12f, 72}, {0.42f, 0.4f, 76},
                      {0.86f, 0.4f, 74}, {1.3f, 0.9f, 79}};
    for (const N& n : lead) {
        Tone t = Note(Wave::Square, n.midi, n.len, 0.28f, 0.25f);
        t.vibratoDepth = n.len > 0.5f ? 0.25f : 0;
        AddTone(b, At(n.t), t);
        AddTone(b, At(n.t), Note(Wave::Square, n.midi - 12, n.len, 0.12f, 0.5f));
    }
    const float chord[] = {60, 64, 67};
    for (float c : chord) {
        Tone t = Note(Wave::Triangle, c - 12, 0.9f, 0.3f);
        AddTone(b, At(1.3), t);
    }
    // The chord, kick and snare share the 1.3 s start of the last lead note, so a change to that
    // time must be made in each.
    AddKick(b, At(1.3), 0.5f);
    AddSnare(b, At(1.3), 0.3f, 5);
    return b;
}

Buf PowerStrike() {  // long effect 2: a huge impact
    Buf b;
    Tone crack = Blip(Wave::Noise, 8000, 1500, 0.08f, 0.8f);
    AddTone(b, 0, crack, 11);
    Tone boom = Blip(Wave::Noise, 1200, 80, 0.7f, 0.8f);
    // A longer release also slows the slide, since AddTone spreads it over hold plus release, here
    // 0.7 + 0.3 = 1 s.
    boom.cutoff = 1800, boom.release = 0.3f;
    AddTone(b, At(0.02), boom, 12);
    Tone sub = Blip(Wave::Sine, 140, 30, 0.6f, 1.0f);
    AddTone(b, 0, sub);
    return b;
}

Buf BossAppears() {  // long effect 3: an ominous alarm
    Buf b;
    for (int i = 0; i < 3; ++i) {
        // Notes stacked three semitones apart form a tense diminished triad. Each lasts 0.45 +
        // 0.12 = 0.57 s, which leaves a 0.03 s gap in the chord before the next round at 0.6 s.
        for (float n : {40.0f, 43.0f, 46.0f}) {
            Tone t = Note(Wave::Saw, n, 0.45f, 0.16f);
            t.cutoff = 1500, t.vibratoDepth = 0.3f, t.vibratoRate = 6;
            AddTone(b, At(i * 0.6), t);
        }
        Tone siren = Blip(Wave::Square, 660, 880, 0.25f, 0.14f, 0.3f);
        AddTone(b, At(i * 0.6), siren);
        AddKick(b, At(i * 0.6), 0.5f);
    }
    return b;
}

Buf ExitWhoosh() {  // long effect 4: a whoosh through the exit
    Buf b;
    Tone w = Blip(Wave::Noise, 300, 4000, 0.45f, 0.6f);
    // Hold plus release is 0.45 + 0.25 = 0.7 s, the same as the triangle's 1.4 * 0.5, so both
    // layers end together.
    w.attack = 0.2f, w.cutoff = 3500, w.release = 0.25f;
    AddTone(b, 0, w, 21);
    Tone s = Blip(Wave::Triangle, 300, 1200, 0.5f, 0.25f);
    s.attack = 0.2f;
    AddTone(b, 0, s);
    return b;
}

Buf Rebirth() {  // long effect 5: a rising shimmer of bells
    Buf b;
    const float scale[] = {60, 64, 67, 71, 72, 76, 79, 83, 84, 88, 91, 96};
    for (int i = 0; i < 12; ++i) {
        Tone bell = Note(Wave::Sine, scale[i], 0.5f, 0.28f);
        // With this release a bell sounds for 1.1 s against a spacing of 0.15 s, so up to eight
        // overlap. The last one ends at 2.75 s, still under the pad, which runs to 3 s.
        bell.release = 0.6f;
        AddTone(b, At(i * 0.15), bell);
        AddTone(b, At(i * 0.15), Note(Wave::Triangle, scale[i] + 12, 0.2f, 0.08f));
    }
    for (float c : {48.0f, 55.0f, 64.0f}) {
        Tone pad = Note(Wave::Triangle, c, 2.2f, 0.18f);
        pad.attack = 0.8f, pad.release = 0.8f;
        AddTone(b, 0, pad);
    }
    return b;
}

Buf Chime() {  // long effect 6: a ding-dong for the video offer
    Buf b;
    for (auto [t, n] : {std::pair{0.0, 83.0f}, std::pair{0.22, 79.0f}}) {
        Tone bell = Note(Wave::Sine, n, 0.3f, 0.5f);
        bell.release = 0.35f;
        AddTone(b, At(t), bell);
        // 19 semitones are an octave and a fifth, a frequency ratio of about 2.997, so this short,
        // quiet tone acts as the bell's third harmonic.
        AddTone(b, At(t), Note(Wave::Sine, n + 19, 0.1f, 0.1f));
    }
    return b;
}

Buf FriendHit(uint32_t seed) {  // other effect 0: a light slap
    Buf b;
    Tone n = Blip(Wave::Noise, 6000, 2500, 0.035f, 0.6f);
    AddTone(b, 0, n, seed);
    AddTone(b, 0, Blip(Wave::Triangle, 520, 300, 0.04f, 0.4f));
    return b;
}

struct Effect {
    const char* path;
    std::function<Buf()> make;
    float peak;  // loudness in the mix: frequent sounds sit lower
};

}  // namespace

// Only queues the jobs; a recipe runs when its job is called. The job ignores its uint64_t
// argument, because the noise seeds are fixed in the recipes and a sound comes out the same each
// time.
void AddSounds(std::vector<Job>& jobs, const Config&) {
    const Effect effects[] = {
        {"Sound/SE/0", Confirm, 0.5f},        {"Sound/SE/1", Cancel, 0.45f},
        {"Sound/SE/2", Blocked, 0.4f},        {"Sound/SE/3", [] { return Hit(1.0f, 1); }, 0.6f},
        {"Sound/SE/4", [] { return Hit(1.2f, 2); }, 0.6f}, {"Sound/SE/5", Critical, 0.8f},
        {"Sound/SE/6", LevelUp, 0.5f},        {"Sound/SE/7", Enhance, 0.55f},
        {"Sound/SE/8", Coin, 0.45f},          {"Sound/SE/9", Skill, 0.6f},
        {"Sound/SE/10", Tick, 0.4f},          {"Sound/SE/11", Denied, 0.45f},
        {"Sound/SE/12", Boing, 0.5f},         {"Sound/LongSE/0", Gained, 0.55f},
        {"Sound/LongSE/1", Fanfare, 0.7f},    {"Sound/LongSE/2", PowerStrike, 0.85f},
        {"Sound/LongSE/3", BossAppears, 0.7f}, {"Sound/LongSE/4", ExitWhoosh, 0.5f},
        {"Sound/LongSE/5", Rebirth, 0.6f},    {"Sound/LongSE/6", Chime, 0.5f},
        {"Sound/OtherSE/0", [] { return FriendHit(4); }, 0.35f},
    };
    for (const Effect& e : effects) {
        // The job outlives the local effects table, so the lambda captures copies of these values
        // and not a reference to e.
        std::string path = e.path;
        auto make = e.make;
        float peak = e.peak;
        jobs.push_back({path, "sound", [path, make, peak](Output& o, uint64_t) {
                            Buf b = make();
                            Fade(b, 0.001f, 0.01f);
                            // Has to follow Fade, which can lower the loudest sample; in this
                            // order the written sound still reaches its peak.
                            NormalizePeak(b, peak);
                            o.Wav(path, b, kRate);
                        }});
    }
}

}  // namespace qv::assetgen
