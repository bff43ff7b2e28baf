/*
 * Supplies the hashing, colour maths, pixel operations and PNG and WAV coding that the generator
 * rests on, all of it in memory. Colours go through HSV to build shading ramps, and images hold
 * straight, not premultiplied, alpha. The PNG writer picks palette or RGBA form, filters the rows
 * and then deflates them; the reader runs those steps backwards and shares the Paeth predictor
 * with it. The decoders assign their outputs only on success, so a failed call leaves them as they
 * were.
 */
#include "Core.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace qv::assetgen {

// FNV-1a with the caller's seed as the starting state, so an empty string returns the seed itself.
uint64_t HashString(std::string_view s, uint64_t seed) {
    uint64_t h = seed;
    // Reading the bytes as unsigned keeps those above 127 from sign-extending, which would make
    // the hash depend on the platform's char.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

namespace {
// Clamping comes before the cast, so a value slightly above 1 saturates at 255 instead of wrapping
// to near 0.
uint8_t ToByte(float v) { return uint8_t(std::clamp(int(std::lround(v * 255.0f)), 0, 255)); }
float Wrap360(float h) {
    h = std::fmod(h, 360.0f);
    // fmod keeps the sign of its input, so -30 stays -30 there and becomes 330 here.
    return h < 0 ? h + 360.0f : h;
}
}  // namespace

Rgba Hsv(float h, float s, float v, uint8_t a) {
    h = Wrap360(h);
    s = std::clamp(s, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    // c is the spread between strongest and weakest channel, x the middle channel's share and m
    // the floor added to all three. For h = 30, s = v = 1: c = 1, x = 0.5, m = 0, which gives
    // (255, 128, 0).
    float c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    if (h < 60) r = c, g = x;
    else if (h < 120) r = x, g = c;
    else if (h < 180) g = c, b = x;
    else if (h < 240) g = x, b = c;
    else if (h < 300) r = x, b = c;
    else r = c, b = x;
    return {ToByte(r + m), ToByte(g + m), ToByte(b + m), a};
}

Rgba Hex(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }

Rgba Mix(Rgba a, Rgba b, float t) {
    // The difference is taken in int, so falling channels work too: 200 to 100 at t = 0.25 gives
    // 175. t isn't clamped; callers keep it in 0 to 1.
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba WithAlpha(Rgba c, uint8_t a) {
    c.a = a;
    return c;
}

void ToHsv(Rgba c, float& h, float& s, float& v) {
    float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    // Greys have no hue and would divide by zero below, so they get 0.
    if (d <= 0) h = 0;
    else if (mx == r) h = 60 * std::fmod((g - b) / d, 6.0f);
    else if (mx == g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
    h = Wrap360(h);
}

namespace {
// Moves hue h by up to `amount` degrees toward `target` along the short way.
float HueToward(float h, float target, float amount) {
    // Signed distance in -180 to 180. From 350 to 55 it is 65, so the hue climbs through 0 rather
    // than going back through 180. The returned hue may leave 0 to 360, which Hsv wraps.
    float d = Wrap360(target - h + 180) - 180;
    float step = std::clamp(d, -amount, amount);
    return h + step;
}
}  // namespace

Ramp MakeRampHsv(float h, float s, float v, float contrast) {
    Ramp r;
    const float k = contrast;
    r.base = Hsv(h, s, v);
    r.shadow = Hsv(HueToward(h, 260, 14 * k), std::min(1.0f, s * 1.08f + 0.06f), v * (1 - 0.27f * k));
    r.light = Hsv(HueToward(h, 55, 12 * k), s * (1 - 0.22f * k), std::min(1.0f, v * (1 + 0.20f * k) + 0.06f * k));
    r.line = Hsv(HueToward(h, 260, 24), std::min(1.0f, s * 1.1f + 0.15f), v * 0.36f);
    r.shine = Hsv(HueToward(h, 55, 20), s * 0.35f, std::min(1.0f, v * 1.35f + 0.25f));
    return r;
}

Ramp MakeRamp(Rgba base, float contrast) {
    float h, s, v;
    ToHsv(base, h, s, v);
    return MakeRampHsv(h, s, v, contrast);
}

void Image::Blend(int x, int y, Rgba c) {
    if (!In(x, y) || c.a == 0) return;
    Rgba& d = px_[size_t(y) * w_ + x];
    // An empty destination takes the source whole, so whatever colour is stored under zero alpha
    // can't tint the result.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    // The "over" rule for straight alpha: each colour is weighted by its own coverage, then
    // divided by the total o. The early returns ensure a > 0, so o is never zero.
    float a = c.a / 255.0f, b = d.a / 255.0f, o = a + b * (1 - a);
    auto ch = [&](uint8_t s, uint8_t t) { return uint8_t(std::lround((s * a + t * b * (1 - a)) / o)); };
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(o * 255))};
}

void Image::FillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Set(i, j, c);
}

// Without blend, the source's transparent pixels are written as well and can erase what lies
// beneath.
void Image::Blit(const Image& src, int dx, int dy, bool blend) {
    for (int y = 0; y < src.H(); ++y)
        for (int x = 0; x < src.W(); ++x) {
            Rgba c = src.Get(x, y);
            if (blend) Blend(dx + x, dy + y, c);
            else Set(dx + x, dy + y, c);
        }
}

Image Image::Upscale(int k) const {
    Image out(w_ * k, h_ * k);
    for (int y = 0; y < out.h_; ++y) {
        // Integer division repeats each source pixel k times both ways; at k = 2, output rows 4
        // and 5 both read source row 2.
        const Rgba* src = &px_[size_t(y / k) * w_];
        Rgba* dst = &out.px_[size_t(y) * out.w_];
        for (int x = 0; x < out.w_; ++x) dst[x] = src[x / k];
    }
    return out;
}

Image Image::FlipX() const {
    Image out(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) out.Set(w_ - 1 - x, y, Get(x, y));
    return out;
}

void Image::MirrorLeft() {
    // For odd widths the centre column stays as it is: at width 5, columns 0 and 1 go to 4 and 3.
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_ / 2; ++x) Set(w_ - 1 - x, y, Get(x, y));
}

void Image::OutlineInside(Rgba c) {
    // Neighbours are tested on a copy, because a transparent c written in place would expose the
    // next pixel and eat on through the shape.
    Image copy = *this;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            if (!copy.Filled(x, y)) continue;
            if (!copy.Filled(x - 1, y) || !copy.Filled(x + 1, y) || !copy.Filled(x, y - 1) || !copy.Filled(x, y + 1))
                Set(x, y, c);
        }
}

// Paints only fully transparent pixels, and only beside a neighbour with alpha above 96, so faint
// edges such as soft glows draw no line. The copy keeps the line one pixel wide; in place, each
// painted pixel could set off the next one to the right or below. With diagonal set, corners are
// filled too.
void Image::OutlineOutside(Rgba c, bool diagonal) {
    Image copy = *this;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            if (copy.Get(x, y).a > 0) continue;
            bool n = copy.Get(x - 1, y).a > 96 || copy.Get(x + 1, y).a > 96 || copy.Get(x, y - 1).a > 96 ||
                     copy.Get(x, y + 1).a > 96;
            if (!n && diagonal)
                n = copy.Get(x - 1, y - 1).a > 96 || copy.Get(x + 1, y - 1).a > 96 ||
                    copy.Get(x - 1, y + 1).a > 96 || copy.Get(x + 1, y + 1).a > 96;
            if (n) Set(x, y, c);
        }
}

void Image::Replace(Rgba from, Rgba to) {
    for (auto& p : px_)
        if (p == from) p = to;
}

// ---------------------------------------------------------------- PNG

namespace {
// PNG stores its integers with the high byte first, unlike WAV.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 24));
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, uint32_t(data.size()));
    // The CRC covers type and data but not the length, so the start is marked after the length is
    // written.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    Put32(out, uint32_t(crc));
}

// Picks whichever of left, up and upper-left lies nearest to a + b - c. For 10, 20 and 15 the
// estimate is 15, so c wins. Ties go to left, then up; encoder and decoder must agree on that
// order or rows decode wrongly.
uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Filters every row with the type that minimises the sum of magnitudes, the
// usual heuristic; rows equal to the previous one become all zeros under "up",
// which is what makes enlarged pixel art cheap to store.
std::vector<uint8_t> FilterRows(const std::vector<uint8_t>& raw, size_t stride, int rows, int bpp, bool paletted) {
    std::vector<uint8_t> out;
    out.reserve(raw.size() + rows);
    // The row above the first counts as zeros, as the decoder also assumes.
    std::vector<uint8_t> zero(stride, 0), cand(stride);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* cur = &raw[size_t(y) * stride];
        const uint8_t* prev = y ? &raw[size_t(y - 1) * stride] : zero.data();
        if (y && std::memcmp(cur, prev, stride) == 0) {
            out.push_back(2);
            out.insert(out.end(), stride, 0);
            continue;
        }
        if (paletted) {  // filters only scramble palette indices
            out.push_back(0);
            out.insert(out.end(), cur, cur + stride);
            continue;
        }
        int best = 0;
        uint64_t bestSum = UINT64_MAX;
        std::vector<uint8_t> bestRow;
        for (int f = 0; f < 5; ++f) {
            uint64_t sum = 0;
            for (size_t i = 0; i < stride; ++i) {
                // The left neighbour is bpp bytes back, so red is compared with red and alpha with
                // alpha; it is 0 for the first pixel.
                int a = i >= size_t(bpp) ? cur[i - bpp] : 0, b = prev[i], c = i >= size_t(bpp) ? prev[i - bpp] : 0;
                uint8_t v = cur[i];
                switch (f) {
                    case 1: v = uint8_t(v - a); break;
                    case 2: v = uint8_t(v - b); break;
                    case 3: v = uint8_t(v - ((a + b) >> 1)); break;
                    case 4: v = uint8_t(v - Paeth(a, b, c)); break;
                    default: break;
                }
                cand[i] = v;
                // Residues count as signed distances from zero: 250 stands for -6 and costs 6.
                sum += v < 128 ? v : 256 - v;
            }
            // The strict comparison gives ties to the lowest filter number, which keeps the output
            // repeatable.
            if (sum < bestSum) {
                bestSum = sum;
                best = f;
                bestRow = cand;
            }
        }
        out.push_back(uint8_t(best));
        out.insert(out.end(), bestRow.begin(), bestRow.end());
    }
    return out;
}

uint32_t Key(Rgba c) { return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a; }
}  // namespace

// Images of up to 256 colours become one byte per pixel with a palette, others four bytes of RGBA.
std::vector<uint8_t> EncodePng(const Image& img) {
    const int w = img.W(), h = img.H();
    // Palette in order of first appearance: deterministic and compact.
    std::map<uint32_t, int> index;
    std::vector<Rgba> palette;
    for (const Rgba& p : img.Pixels()) {
        // All fully transparent pixels share one entry, so hidden colours don't use up the
        // palette. The index lookup below must apply the same rule, or at() would throw on a key
        // that was never added.
        Rgba c = p.a == 0 ? Rgba{} : p;
        if (index.emplace(Key(c), int(palette.size())).second) {
            palette.push_back(c);
            // The 257th colour settles the choice for RGBA; the half-built index isn't used after
            // that.
            if (palette.size() > 256) break;
        }
    }
    const bool paletted = palette.size() <= 256;

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, uint32_t(w));
    Put32(ihdr, uint32_t(h));
    ihdr.push_back(8);
    // Colour type 3 is palette, 6 is RGBA; the three zeros after it are compression, filter method
    // and no interlacing.
    ihdr.push_back(paletted ? 3 : 6);
    ihdr.insert(ihdr.end(), {0, 0, 0});
    Chunk(out, "IHDR", ihdr);

    std::vector<uint8_t> raw;
    size_t stride;
    if (paletted) {
        std::vector<uint8_t> plte, trns;
        bool anyAlpha = false;
        for (const Rgba& c : palette) {
            plte.insert(plte.end(), {c.r, c.g, c.b});
            trns.push_back(c.a);
            anyAlpha |= c.a != 255;
        }
        Chunk(out, "PLTE", plte);
        // Readers take palette entries beyond the end of tRNS as opaque, so trailing 255s can go:
        // alphas 0, 255, 255 shrink to a single 0.
        if (anyAlpha) {
            while (!trns.empty() && trns.back() == 255) trns.pop_back();
            Chunk(out, "tRNS", trns);
        }
        stride = size_t(w);
        raw.resize(stride * h);
        for (size_t i = 0; i < raw.size(); ++i) {
            Rgba c = img.Pixels()[i].a == 0 ? Rgba{} : img.Pixels()[i];
            raw[i] = uint8_t(index.at(Key(c)));
        }
    } else {
        stride = size_t(w) * 4;
        raw.resize(stride * h);
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            const Rgba& c = img.Pixels()[i];
            // Copies the pixel as it lies in memory, so Rgba must stay four bytes in the order r,
            // g, b, a.
            std::memcpy(&raw[i * 4], &c, 4);
        }
    }
    std::vector<uint8_t> filtered = FilterRows(raw, stride, h, paletted ? 1 : 4, paletted);
    // compressBound gives the worst-case size; compress2 then sets len to the real one, and the
    // buffer is cut to it.
    uLongf len = compressBound(uLong(filtered.size()));
    std::vector<uint8_t> z(len);
    compress2(z.data(), &len, filtered.data(), uLong(filtered.size()), 9);
    z.resize(len);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& s, int rate) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t data = uint32_t(s.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: two samples make 4 data bytes, a stored 40
    // and a file of 48.
    put(36 + data, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(uint32_t(rate), 4);
    // Bytes per second, then bytes per frame: two for one 16-bit channel.
    put(uint32_t(rate * 2), 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(data, 4);
    for (int16_t v : s) put(uint16_t(v), 2);
    return out;
}

namespace {
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
}  // namespace

// Reads the two forms EncodePng writes, 8-bit palette or RGBA without interlacing, and returns
// false for other layouts.
bool DecodePng(const std::vector<uint8_t>& b, Image& out) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 8 || std::memcmp(b.data(), sig, 8) != 0) return false;
    uint32_t w = 0, h = 0;
    int type = -1;
    std::vector<Rgba> palette;
    std::vector<uint8_t> z;
    // The 12 bytes are length, type and CRC, which surround every chunk's data.
    for (size_t pos = 8; pos + 12 <= b.size();) {
        uint32_t len = Get32(&b[pos]);
        if (pos + 12 + len > b.size()) return false;
        std::string t(reinterpret_cast<const char*>(&b[pos + 4]), 4);
        const uint8_t* d = &b[pos + 8];
        if (t == "IHDR") {
            if (len < 13 || d[8] != 8 || d[10] != 0 || d[11] != 0 || d[12] != 0) return false;
            w = Get32(d), h = Get32(d + 4), type = d[9];
            // The size limit also bounds the buffers allocated from these fields further down.
            if ((type != 3 && type != 6) || w == 0 || h == 0 || w > 16384 || h > 16384) return false;
        } else if (t == "PLTE") {
            for (uint32_t i = 0; i + 2 < len; i += 3) palette.push_back({d[i], d[i + 1], d[i + 2], 255});
        } else if (t == "tRNS") {
            // Alphas overwrite the opaque default set by PLTE, so PLTE has to come first.
            for (uint32_t i = 0; i < len && i < palette.size(); ++i) palette[i].a = d[i];
        } else if (t == "IDAT") {
            // One deflate stream may be split over several IDAT chunks, so the pieces are joined
            // before inflating.
            z.insert(z.end(), d, d + len);
        } else if (t == "IEND") {
            break;
        }
        pos += 12 + len;
    }
    if (type < 0) return false;
    const int bpp = type == 3 ? 1 : 4;
    const size_t stride = size_t(w) * bpp;
    std::vector<uint8_t> raw((stride + 1) * h);
    uLongf rawLen = uLongf(raw.size());
    // The data must inflate to exactly one filter byte plus stride bytes per row; a shorter or
    // longer result is refused.
    if (uncompress(raw.data(), &rawLen, z.data(), uLong(z.size())) != Z_OK || rawLen != raw.size()) return false;
    std::vector<uint8_t> cur(stride), prev(stride, 0);
    Image img{int(w), int(h)};
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t f = raw[y * (stride + 1)];
        const uint8_t* src = &raw[y * (stride + 1) + 1];
        for (size_t i = 0; i < stride; ++i) {
            // Predictions use bytes already restored, not filtered ones, so each row must be
            // decoded left to right and after the row above.
            int a = i >= size_t(bpp) ? cur[i - bpp] : 0, up = prev[i], c = i >= size_t(bpp) ? prev[i - bpp] : 0;
            int v = src[i];
            switch (f) {
                case 0: break;
                case 1: v += a; break;
                case 2: v += up; break;
                case 3: v += (a + up) >> 1; break;
                case 4: v += Paeth(a, up, c); break;
                default: return false;
            }
            // The cast wraps modulo 256, undoing the encoder's wrapped subtraction: 250 plus 10
            // gives 4.
            cur[i] = uint8_t(v);
        }
        for (uint32_t x = 0; x < w; ++x) {
            if (type == 3) {
                if (cur[x] >= palette.size()) return false;
                img.Set(int(x), int(y), palette[cur[x]]);
            } else {
                img.Set(int(x), int(y), {cur[x * 4], cur[x * 4 + 1], cur[x * 4 + 2], cur[x * 4 + 3]});
            }
        }
        // The finished row becomes the row above; the old buffer can be reused because each byte
        // is written before it is read as a left neighbour.
        std::swap(cur, prev);
    }
    out = std::move(img);
    return true;
}

// Walks the chunks up to the first "data" and accepts only 16-bit PCM described by an earlier "fmt
// ". Samples stay interleaved, so 400 bytes of stereo give 200 values, or 100 frames.
bool DecodeWav(const std::vector<uint8_t>& b, std::vector<int16_t>& samples, int& rate, int& channels) {
    auto le = [&](size_t p, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint32_t(b[p + i]) << (8 * i);
        return v;
    };
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0) return false;
    int fmtRate = 0, fmtCh = 0, bits = 0;
    bool pcm = false;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        uint32_t len = le(pos + 4, 4);
        if (pos + 8 + len > b.size()) return false;
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && len >= 16) {
            pcm = le(pos + 8, 2) == 1;
            fmtCh = int(le(pos + 10, 2));
            fmtRate = int(le(pos + 12, 4));
            bits = int(le(pos + 22, 2));
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            if (!pcm || bits != 16 || fmtCh < 1) return false;
            std::vector<int16_t> s(len / 2);
            for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(le(pos + 8 + 2 * i, 2));
            samples = std::move(s);
            rate = fmtRate;
            channels = fmtCh;
            return true;
        }
        // RIFF pads odd chunks with a byte that len doesn't count: a length of 5 advances 14.
        pos += 8 + len + (len & 1);
    }
    return false;
}

}  // namespace qv::assetgen
