// Looping music composed from short patterns: a chord progression, a lead
// melody built from a two-bar motif and its variations, a bass line, an
// arpeggio and drums. The loop is seamless: everything that rings past the
// loop's end is folded back onto its start.
#include <algorithm>
#include <cmath>
#include <string>

#include "Catalog.h"
#include "Synth.h"
#include "Themes.h"
#include "World.h"

namespace qv::assetgen {

namespace {

struct Style {
    int root = 60;        // MIDI note of the key
    bool minor = false;
    int bpm = 120;
    int energy = 1;       // 0 calm, 1 lively, 2 driving
    Wave lead = Wave::Square;
    float leadDuty = 0.25f;
    bool harmonic = false;  // raised seventh in minor (tense, for bosses)
};

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

int Degree(const Style& s, int deg) {  // scale degree (any integer) to semitones
    int oct = deg >= 0 ? deg / 7 : -((-deg + 6) / 7);
    int d = deg - oct * 7;
    int semis = (s.minor ? kMinor : kMajor)[d];
    if (s.minor && s.harmonic && d == 6) semis = 11;
    return oct * 12 + semis;
}

struct Phrase {
    std::vector<int> onset;   // eighth-note slot of each note, 0..15
    std::vector<int> length;  // in eighths
    std::vector<int> degree;  // scale degree
};

// A two-bar phrase over two chords: chord tones on the beats, steps between.
Phrase MakePhrase(const Style& s, Rng& r, const int chords[2], bool cadence) {
    static const char* rhythms[] = {"x.x.xxx.x.x.x...", "x..xx.x.x..xx...", "x.xxx.x.xx.x....", "xx.xx.x.x.x.xx..",
                                    "x...x.x.x.x.x...", "x.x.x.xxx...x..."};
    const char* rh = rhythms[r.Int(0, s.energy == 0 ? 1 : 5)];
    if (s.energy == 0 && r.Chance(0.5f)) rh = "x...x...x.x.x...";
    Phrase p;
    int prev = 7 + r.Int(0, 4);
    for (int slot = 0; slot < 16; ++slot) {
        if (rh[slot] != 'x') continue;
        int chord = chords[slot / 8];
        int deg;
        if (slot % 2 == 0) {
            // Nearest chord tone (root, third, fifth) to the previous note.
            int best = prev, bestD = 99;
            for (int oct = 0; oct < 3; ++oct)
                for (int k : {0, 2, 4}) {
                    int c = chord + k + oct * 7;
                    int d = std::abs(c - prev) + (r.Chance(0.3f) ? 1 : 0);
                    if (d < bestD && c >= 5 && c <= 14) best = c, bestD = d;
                }
            deg = best;
        } else {
            deg = prev + r.Pick(std::vector<int>{-1, 1, 1, -2, 2});
        }
        deg = std::clamp(deg, 4, 15);
        p.onset.push_back(slot);
        p.degree.push_back(deg);
        prev = deg;
    }
    if (cadence && !p.degree.empty()) p.degree.back() = chords[1] + 7 >= 5 ? chords[1] + 7 : chords[1] + 14;
    for (size_t i = 0; i < p.onset.size(); ++i) {
        int next = i + 1 < p.onset.size() ? p.onset[i + 1] : 16;
        p.length.push_back(next - p.onset[i]);
    }
    return p;
}

struct Track {
    Style style;
    int bars = 16;
};

std::vector<float> Compose(const Track& tr, uint64_t seed) {
    Rng r(seed);
    const Style& s = tr.style;
    const double beat = 60.0 / s.bpm, eighth = beat / 2, bar = beat * 4;
    const size_t loopLen = size_t(std::llround(tr.bars * bar * kRate));
    // Progressions as scale degrees of chord roots, 4 bars each.
    static const int majA[][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 4, 3}, {5, 3, 0, 4}};
    static const int majB[][4] = {{3, 4, 2, 5}, {5, 3, 4, 4}, {3, 0, 3, 4}};
    static const int minA[][4] = {{0, 5, 2, 6}, {0, 3, 6, 2}, {0, 5, 6, 0}, {0, 3, 4, 0}};
    static const int minB[][4] = {{5, 6, 0, 0}, {3, 4, 0, 6}, {5, 3, 4, 4}};
    const int* progA = s.minor ? minA[r.Int(0, 3)] : majA[r.Int(0, 3)];
    const int* progB = s.minor ? minB[r.Int(0, 2)] : majB[r.Int(0, 2)];
    if (s.minor && s.harmonic) progA = minA[3];

    int chordsA0[2] = {progA[0], progA[1]}, chordsA1[2] = {progA[2], progA[3]};
    int chordsB0[2] = {progB[0], progB[1]}, chordsB1[2] = {progB[2], progB[3]};
    Phrase a0 = MakePhrase(s, r, chordsA0, false), a1 = MakePhrase(s, r, chordsA1, true);
    Phrase a1b = MakePhrase(s, r, chordsA1, true);
    Phrase b0 = MakePhrase(s, r, chordsB0, false), b1 = MakePhrase(s, r, chordsB1, true);

    std::vector<float> lead, bass, arp, drums;
    Tone leadT;
    leadT.wave = s.lead, leadT.duty = s.leadDuty;
    leadT.attack = 0.006f, leadT.decay = 0.15f, leadT.sustain = 0.55f, leadT.release = 0.09f;
    leadT.vibratoDepth = 0.18f, leadT.vibratoRate = 5.5f, leadT.gain = 0.2f;
    leadT.cutoff = s.lead == Wave::Saw ? 3200 : 5200;
    Tone bassT;
    bassT.wave = s.energy == 2 ? Wave::Saw : Wave::Triangle, bassT.duty = 0.5f;
    bassT.attack = 0.004f, bassT.decay = 0.2f, bassT.sustain = 0.7f, bassT.release = 0.05f, bassT.gain = s.energy == 2 ? 0.19f : 0.27f;
    bassT.cutoff = 900;
    Tone arpT;
    arpT.wave = Wave::Square, arpT.duty = 0.125f;
    arpT.attack = 0.002f, arpT.decay = 0.06f, arpT.sustain = 0.25f, arpT.release = 0.04f, arpT.gain = 0.07f;
    arpT.cutoff = 4000;

    // Section order: A A B A, repeated as far as the bar count goes.
    const int sections = tr.bars / 4;
    for (int sec = 0; sec < sections; ++sec) {
        const bool isB = sec % 4 == 2;
        const int* prog = isB ? progB : progA;
        const double t0 = sec * 4 * bar;
        const Phrase& p0 = isB ? b0 : a0;
        const Phrase& p1 = isB ? b1 : (sec % 4 == 3 ? a1b : a1);
        // The melody rests for the first section of a calm track, and the
        // second half of the loop lifts the lead an octave now and then.
        bool rest = s.energy == 0 && sec == 0;
        int lift = (sec >= 4 && sec % 4 == 1) ? 12 : 0;
        for (int half = 0; half < 2 && !rest; ++half) {
            const Phrase& p = half ? p1 : p0;
            for (size_t i = 0; i < p.onset.size(); ++i) {
                Tone t = leadT;
                t.freq = MidiHz(float(s.root + Degree(s, p.degree[i]) + lift));
                t.hold = float(p.length[i] * eighth * 0.9);
                AddTone(lead, (t0 + half * 2 * bar + p.onset[i] * eighth) * kRate, t, 7);
            }
        }
        for (int b = 0; b < 4; ++b) {
            const double tb = t0 + b * bar;
            const int chord = prog[b];
            const int rootSemis = Degree(s, chord);
            // Bass: driving eighths, lively root-fifth quarters, or calm halves.
            if (s.energy == 2) {
                for (int e = 0; e < 8; ++e) {
                    Tone t = bassT;
                    t.freq = MidiHz(float(s.root - 24 + rootSemis + (e % 4 == 3 ? 12 : 0)));
                    t.hold = float(eighth * 0.8);
                    AddTone(bass, (tb + e * eighth) * kRate, t);
                }
            } else if (s.energy == 1) {
                const int pat[4] = {0, 4, 0, 4};
                for (int q = 0; q < 4; ++q) {
                    Tone t = bassT;
                    t.freq = MidiHz(float(s.root - 24 + Degree(s, chord + pat[q])));
                    t.hold = float(beat * 0.85);
                    AddTone(bass, (tb + q * beat) * kRate, t);
                }
            } else {
                for (int h = 0; h < 2; ++h) {
                    Tone t = bassT;
                    t.freq = MidiHz(float(s.root - 24 + Degree(s, chord + (h ? 4 : 0))));
                    t.hold = float(beat * 1.9);
                    AddTone(bass, (tb + h * 2 * beat) * kRate, t);
                }
            }
            // Arpeggio in sixteenths (eighths when calm) over the chord.
            const int steps = s.energy == 0 ? 8 : 16;
            const int shape[4] = {0, 2, 4, 7};
            for (int k = 0; k < steps; ++k) {
                Tone t = arpT;
                t.freq = MidiHz(float(s.root + Degree(s, chord + shape[k % 4])));
                t.hold = float(bar / steps * 0.6);
                AddTone(arp, (tb + k * bar / steps) * kRate, t);
            }
            // Drums.
            if (s.energy == 0) {
                AddHat(drums, (tb + 2 * beat) * kRate, 0.15f, false, uint32_t(sec * 4 + b));
                if (b % 2 == 0) AddKick(drums, tb * kRate, 0.35f);
                continue;
            }
            for (int e = 0; e < 8; ++e) {
                double te = (tb + e * eighth) * kRate;
                bool kick = s.energy == 2 ? (e == 0 || e == 3 || e == 4 || e == 6) : (e == 0 || e == 4 || (e == 5 && b % 2));
                if (kick) AddKick(drums, te, 0.5f);
                if (e == 2 || e == 6) AddSnare(drums, te, 0.32f, uint32_t(1000 + sec * 64 + b * 8 + e));
                AddHat(drums, te, e % 2 ? 0.1f : 0.16f, false, uint32_t(5000 + sec * 64 + b * 8 + e));
                if (s.energy == 2) AddHat(drums, te + eighth / 2 * kRate, 0.07f, false, uint32_t(9000 + sec * 64 + b * 8 + e));
            }
            if (b == 3 && sec % 2 == 1) {  // a fill into the next section
                for (int k = 0; k < 4; ++k) AddSnare(drums, (tb + 3 * beat + k * beat / 4) * kRate, 0.18f + k * 0.05f, uint32_t(200 + sec * 8 + k));
            }
        }
    }
    // A soft echo on the lead.
    {
        const size_t d = size_t(beat * 0.75 * kRate);
        lead.resize(lead.size() + d * 3, 0);
        for (size_t i = d; i < lead.size(); ++i) lead[i] += lead[i - d] * 0.28f;
    }
    std::vector<float> mix(loopLen + size_t(3 * kRate), 0);
    auto add = [&](const std::vector<float>& v, float g) {
        for (size_t i = 0; i < v.size() && i < mix.size(); ++i) mix[i] += v[i] * g;
    };
    add(lead, 1.0f);
    add(bass, 1.0f);
    add(arp, 1.0f);
    add(drums, s.energy == 2 ? 0.9f : 0.8f);
    // Fold the ringing tail onto the start: the loop point is seamless.
    std::vector<float> loop(mix.begin(), mix.begin() + long(loopLen));
    for (size_t i = loopLen; i < mix.size(); ++i) loop[(i - loopLen) % loopLen] += mix[i];
    // Loudness: a fixed average level for every track, peaks kept below -1 dB
    // by a gentle saturating limiter on the loudest moments only.
    double sum = 0;
    for (float v : loop) sum += double(v) * v;
    const float rms = float(std::sqrt(sum / double(loop.size())));
    const float target = 0.13f;  // about -18 dB of full scale
    const float g = rms > 0 ? target / rms : 1.0f;
    const float knee = 0.7f, ceiling = 0.89f;
    for (float& v : loop) {
        float x = v * g, a = std::fabs(x);
        if (a > knee) a = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
        v = std::copysign(a, x);
    }
    return loop;
}

int BarsFor(int bpm) {
    // The shortest multiple of 8 bars that lasts 30 seconds or more.
    const double bar = 240.0 / bpm;
    int bars = 8;
    while (bars * bar < 30.0) bars += 8;
    return bars;
}

Track ThemeTrack(const Theme& t) {
    Track tr;
    tr.style.root = t.root;
    tr.style.minor = t.minor;
    tr.style.bpm = t.bpm;
    tr.style.energy = t.bpm >= 128 ? 2 : t.bpm >= 104 ? 1 : 0;
    static const Wave leads[] = {Wave::Square, Wave::Square, Wave::Triangle, Wave::Saw};
    tr.style.lead = leads[t.lead & 3];
    tr.style.leadDuty = t.lead == 1 ? 0.125f : t.lead == 0 ? 0.25f : 0.5f;
    tr.bars = BarsFor(t.bpm);
    return tr;
}

}  // namespace

// The music numbers, as listed in the README: 0 normal battle (and map 0),
// 1 area boss, 2 PvP result, 3..19 map n, 20 map 1, 21 map 2, 22 PvP field.
void AddMusic(std::vector<Job>& jobs, const Config& cfg) {
    const World world = LoadWorld(cfg);
    auto mapTheme = [&](int m) -> const Theme& { return ThemeAt(world.mapTheme[size_t(m)]); };
    std::vector<std::pair<int, Track>> tracks;
    Track battle = ThemeTrack(mapTheme(0));
    battle.style.bpm = 132, battle.style.energy = 1, battle.bars = BarsFor(132);
    tracks.push_back({0, battle});
    Track boss;
    boss.style = {57, true, 156, 2, Wave::Saw, 0.5f, true};
    boss.bars = BarsFor(156);
    tracks.push_back({1, boss});
    Track result;
    result.style = {65, false, 100, 0, Wave::Square, 0.25f, false};
    result.bars = BarsFor(100);
    tracks.push_back({2, result});
    for (int m = 3; m < kMapCount; ++m) tracks.push_back({m, ThemeTrack(mapTheme(m))});
    tracks.push_back({20, ThemeTrack(mapTheme(1))});
    tracks.push_back({21, ThemeTrack(mapTheme(2))});
    Track field;
    field.style = {62, true, 116, 1, Wave::Square, 0.125f, false};
    field.bars = BarsFor(116);
    tracks.push_back({22, field});
    for (auto& [n, tr] : tracks) {
        std::string path = "Sound/BGM/" + std::to_string(n);
        Track track = tr;
        jobs.push_back({path, "music", [path, track](Output& o, uint64_t seed) { o.Wav(path, Compose(track, seed), kRate); }});
    }
}

}  // namespace qv::assetgen
