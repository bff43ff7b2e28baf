#pragma once
// Shared basics of the generator: a seeded random source, colours and colour
// ramps, and an RGBA image. Everything here is deterministic: the same inputs
// give the same pixels on every run and in every thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::assetgen {

// splitmix64: tiny, fast and fully specified, unlike the standard
// distributions whose output may differ between library versions.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1)
    float Float() { return float(Next() >> 40) / float(1ull << 24); }
    float Range(float a, float b) { return a + (b - a) * Float(); }
    // [a, b] inclusive
    int Int(int a, int b) { return b <= a ? a : a + int(Next() % uint64_t(b - a + 1)); }
    bool Chance(float p) { return Float() < p; }
    template <class T>
    const T& Pick(const std::vector<T>& v) { return v[size_t(Int(0, int(v.size()) - 1))]; }

private:
    uint64_t s_;
};

// FNV-1a, used to give every output its own seed from its path.
uint64_t HashString(std::string_view s, uint64_t seed = 1469598103934665603ull);

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

Rgba Hsv(float hDeg, float s, float v, uint8_t a = 255);
Rgba Hex(uint32_t rgb);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba WithAlpha(Rgba c, uint8_t a);
void ToHsv(Rgba c, float& h, float& s, float& v);

// Five tones of one colour: a dark line for inner outlines, shadow, base,
// light and a small shine. Hues shift toward purple in the shadows and toward
// yellow in the lights, the usual pixel-art way of keeping shades alive.
struct Ramp {
    Rgba line, shadow, base, light, shine;
};
Ramp MakeRamp(Rgba base, float contrast = 1.0f);
Ramp MakeRampHsv(float h, float s, float v, float contrast = 1.0f);

class Image {
public:
    Image() = default;
    Image(int w, int h, Rgba fill = {}) : w_(w), h_(h), px_(size_t(w) * size_t(h), fill) {}
    int W() const { return w_; }
    int H() const { return h_; }
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    Rgba Get(int x, int y) const { return In(x, y) ? px_[size_t(y) * w_ + x] : Rgba{}; }
    void Set(int x, int y, Rgba c) {
        if (In(x, y)) px_[size_t(y) * w_ + x] = c;
    }
    // Alpha-over blend; an opaque colour simply replaces.
    void Blend(int x, int y, Rgba c);
    bool Filled(int x, int y) const { return Get(x, y).a != 0; }
    const std::vector<Rgba>& Pixels() const { return px_; }
    std::vector<Rgba>& Pixels() { return px_; }

    void FillRect(int x, int y, int w, int h, Rgba c);
    void Blit(const Image& src, int dx, int dy, bool blend = true);
    // Nearest-neighbour enlargement by a whole factor: crisp pixels.
    Image Upscale(int k) const;
    Image FlipX() const;
    // Copies the left half onto the right, mirrored: exact symmetry.
    void MirrorLeft();
    // Turns every filled pixel that touches transparency (4-neighbour) into c.
    void OutlineInside(Rgba c);
    // Paints c around the silhouette, outside it (grows by one pixel).
    void OutlineOutside(Rgba c, bool diagonal = false);
    // Recolours every pixel of exactly colour `from`.
    void Replace(Rgba from, Rgba to);

private:
    int w_ = 0, h_ = 0;
    std::vector<Rgba> px_;
};

// PNG bytes: an indexed image when 256 colours or fewer suffice, else RGBA.
std::vector<uint8_t> EncodePng(const Image& img);
// 16-bit PCM mono WAV bytes.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int rate);

// Readers for what the encoders write (8-bit indexed or RGBA PNG without
// interlace; 16-bit PCM WAV). False on anything else; `out` is then unchanged.
bool DecodePng(const std::vector<uint8_t>& bytes, Image& out);
bool DecodeWav(const std::vector<uint8_t>& bytes, std::vector<int16_t>& samples, int& rate, int& channels);

}  // namespace qv::assetgen
