/*
 * Turns a text style into textured quads and measures single lines. Get clamps the style into a
 * Key and chooses a path: printable ASCII goes to Run, which places glyphs that GlyphOf rendered
 * and Pack stored in shared pages; other text goes to Shape, whose textures the LRU cache then
 * holds. Both paths take their fonts from Font, which opens each combination of weight, size,
 * outline and face once. Glyph quads hold bare pointers to page textures, so glyphs and pages are
 * dropped together and a layout under way must then start over.
 */
#include "platform/sdl/SdlText.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/Log.h"

namespace qv::sdl {

bool IsGlyphRun(const std::string& content) {
    return !content.empty() && std::all_of(content.begin(), content.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

int FaceForLanguage(const std::string& code) {
    if (code == "ko") return 1;
    if (code == "zh") return 2;
    return 0;  // ja, en and anything else: the Japanese face also covers Latin
}

// Only spreads keys over buckets; Key's operator== settles equality, so a collision costs time but
// not correctness. A field added to Key should be mixed in here too.
size_t TextRenderer::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>{}(k.content);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(k.fontSize) * 2 + k.bold);
    mix(static_cast<size_t>(k.outlineWidth) * 4 + static_cast<size_t>(k.align));
    mix(static_cast<size_t>(k.face));
    return h;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, FontFiles files, size_t maxTextures, size_t maxBytes)
    : renderer_(renderer), files_(std::move(files)), cache_(maxTextures, maxBytes) {}

TextRenderer::~TextRenderer() {
    // Textures go while the renderer still exists, and the fonts last. TTF_Quit must not have run
    // before this, as the fonts are closed here. fonts_ also holds null for combinations that
    // failed to open.
    cache_.Clear();
    glyphs_.clear();
    pages_.clear();
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
}

TTF_Font* TextRenderer::Font(bool bold, int size, int outline) {
    const auto key = std::make_tuple(bold, size, outline, face_);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = nullptr;
    // Bold falls back to the regular file. For the regular weight the same file is listed twice,
    // and the second turn is skipped through failed_ once the first has failed.
    for (const std::string* file : {bold ? &files_.bold : &files_.regular, &files_.regular}) {
        if (failed_.count(*file)) continue;
        font = TTF_OpenFontIndex(file->c_str(), size, face_);
        if (font) break;
        Log::Warn("font {} face {} cannot be opened: {}", *file, face_, TTF_GetError());
        failed_.insert(*file);
    }
    // The outline is a setting of the TTF_Font itself, so outlined and plain text need separate
    // fonts, hence the outline in the key.
    if (font && outline > 0) TTF_SetFontOutline(font, outline);
    // A null result is stored too, so a missing font is not tried again on each frame.
    fonts_[key] = font;
    return font;
}

namespace {
using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

constexpr SDL_Color kWhite{255, 255, 255, 255};

// Takes a surface of SDL_ttf's as ARGB8888, the format of every text texture.
SurfacePtr Argb(SDL_Surface* raw) {
    SurfacePtr s{raw, SDL_FreeSurface};
    // Pack copies pixels straight into ARGB8888 pages, so any other layout has to be converted
    // first.
    if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888)
        s.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    return s;
}

SurfacePtr RenderLine(TTF_Font* font, const std::string& line) {
    if (!font || line.empty()) return {nullptr, SDL_FreeSurface};
    return Argb(TTF_RenderUTF8_Blended(font, line.c_str(), kWhite));
}

// Gives at least one entry and keeps empty lines, so that they take up height in Shape: "a\r\n\nb"
// becomes a, an empty line and b.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// Copies src into dst at (x, y) as it is, alpha included: lines never overlap.
void Copy(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    // Blending onto the transparent black box would turn a half-covered white pixel grey, and
    // glyph edges would look dark once drawn.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_Rect r{x, y, src->w, src->h};
    SDL_BlitSurface(src, nullptr, dst, &r);
}
}  // namespace

TextRenderer::TexturePtr TextRenderer::Upload(SDL_Surface* s) {
    TexturePtr tex{SDL_CreateTextureFromSurface(renderer_, s), SDL_DestroyTexture};
    if (!tex) {
        Log::Warn("text texture failed: {}", SDL_GetError());
        return tex;
    }
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeLinear);
    return tex;
}

bool TextRenderer::Shape(const Key& k, Shaped& out) {
    const int ow = k.outlineWidth;
    TTF_Font* fill = Font(k.bold, k.fontSize, 0);
    TTF_Font* outline = ow > 0 ? Font(k.bold, k.fontSize, ow) : nullptr;
    if (!fill) return false;
    struct Line {
        SurfacePtr fill{nullptr, SDL_FreeSurface};
        SurfacePtr outline{nullptr, SDL_FreeSurface};
        int width = 0;
    };
    std::vector<Line> lines;
    int width = 0;
    for (const std::string& t : Lines(k.content)) {
        Line l;
        l.fill = RenderLine(fill, t);
        if (outline) l.outline = RenderLine(outline, t);
        // SDL_ttf's outline picture is the fill's grown by ow on every side.
        if (l.fill) l.width = l.outline ? std::max(l.outline->w, l.fill->w + 2 * ow) : l.fill->w;
        width = std::max(width, l.width);
        lines.push_back(std::move(l));
    }
    // Every line was empty or failed to render. Past this point a single line is known to have a
    // fill picture, which the branch below relies on.
    if (width == 0) return false;
    const int skip = TTF_FontLineSkip(fill);
    // With 3 lines, a skip of 40, a font height of 38 and an outline of 2 this is 2 * 40 + 38 + 4
    // = 122.
    const int height = static_cast<int>(lines.size() - 1) * skip + TTF_FontHeight(fill) + 2 * ow;
    Text& t = out.text;
    t.w = width;
    t.h = height;
    if (lines.size() == 1) {  // the usual case: SDL_ttf's pictures are the layers
        if (lines[0].outline && (out.outline = Upload(lines[0].outline.get())))
            t.quads.push_back({out.outline.get(), 0, 0, 1, 1, 0, 0, lines[0].outline->w, lines[0].outline->h, true});
        if (!(out.fill = Upload(lines[0].fill.get()))) return false;
        t.quads.push_back({out.fill.get(), 0, 0, 1, 1, ow, ow, lines[0].fill->w, lines[0].fill->h, false});
        return true;
    }
    auto box = [&] {
        SurfacePtr s{SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface};
        if (s) SDL_FillRect(s.get(), nullptr, 0);
        return s;
    };
    SurfacePtr fillBox = box();
    SurfacePtr outlineBox = outline ? box() : SurfacePtr{nullptr, SDL_FreeSurface};
    if (!fillBox || (outline && !outlineBox)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (!l.fill) continue;
        // In a box 100 wide, a line of 60 starts at 0, 20 or 40 for left, centre or right.
        int x = 0;
        if (k.align == TextWidget::Align::Center) x = (width - l.width) / 2;
        else if (k.align == TextWidget::Align::Right) x = width - l.width;
        const int y = static_cast<int>(i) * skip;
        Copy(l.fill.get(), fillBox.get(), x + ow, y + ow);
        if (l.outline) Copy(l.outline.get(), outlineBox.get(), x, y);
    }
    if (outlineBox && (out.outline = Upload(outlineBox.get())))
        t.quads.push_back({out.outline.get(), 0, 0, 1, 1, 0, 0, width, height, true});
    if (!(out.fill = Upload(fillBox.get()))) return false;
    t.quads.push_back({out.fill.get(), 0, 0, 1, 1, 0, 0, width, height, false});
    return true;
}

namespace {
constexpr int kPageSize = 1024;
constexpr size_t kMaxPages = 8;  // 32 MB of glyphs; past that they start afresh
}  // namespace

void TextRenderer::DropGlyphs() {
    glyphs_.clear();
    pages_.clear();
    glyphsDropped_ = true;
}

TextRenderer::Quad TextRenderer::Pack(SDL_Surface* s) {
    const int w = s->w + 1, h = s->h + 1;  // a transparent pixel between glyphs keeps filtering clean
    // Too big for a page: the empty quad has a null tex, and Run leaves it out while still
    // advancing the pen.
    if (w > kPageSize || h > kPageSize) return {};
    Page* page = pages_.empty() ? nullptr : &pages_.back();
    if (page && page->x + w > kPageSize) {  // next row
        page->x = 0;
        page->y += page->rowH;
        page->rowH = 0;
    }
    if (!page || page->y + h > kPageSize) {
        // The drop destroys the page that the local pointer refers to; it must not be used until
        // it is set to the new page below.
        if (pages_.size() >= kMaxPages) DropGlyphs();
        Page p;
        p.tex.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize));
        if (!p.tex) {
            Log::Warn("glyph page failed: {}", SDL_GetError());
            return {};
        }
        // A new texture's contents are undefined, and the gaps between glyphs must be transparent.
        const std::vector<Uint32> clear(static_cast<size_t>(kPageSize) * kPageSize, 0);
        SDL_UpdateTexture(p.tex.get(), nullptr, clear.data(), kPageSize * 4);
        SDL_SetTextureBlendMode(p.tex.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.tex.get(), SDL_ScaleModeLinear);
        pages_.push_back(std::move(p));
        page = &pages_.back();
    }
    const SDL_Rect at{page->x, page->y, s->w, s->h};
    SDL_UpdateTexture(page->tex.get(), &at, s->pixels, s->pitch);
    page->x += w;
    page->rowH = std::max(page->rowH, h);
    constexpr float n = kPageSize;
    return {page->tex.get(), at.x / n, at.y / n, (at.x + at.w) / n, (at.y + at.h) / n, 0, 0, at.w, at.h, false};
}

const TextRenderer::Glyph* TextRenderer::GlyphOf(char32_t ch, const Key& k, TTF_Font* fill, TTF_Font* outline) {
    // Packs character and style into one number: 21 bits of code point, 10 of size, 7 of outline
    // width, 1 of weight, then the face. The fields do not overlap because Get clamps the size to
    // 512 and the outline to 64; limits above 1023 or 127 would mix up glyphs.
    const std::uint64_t id = static_cast<std::uint64_t>(ch) | static_cast<std::uint64_t>(k.fontSize) << 21 |
                             static_cast<std::uint64_t>(k.outlineWidth) << 31 |
                             static_cast<std::uint64_t>(k.bold) << 38 | static_cast<std::uint64_t>(k.face) << 39;
    if (auto it = glyphs_.find(id); it != glyphs_.end()) return &it->second;
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    if (TTF_GlyphMetrics32(fill, ch, &minx, &maxx, &miny, &maxy, &g.advance) != 0) g.advance = 0;
    g.left = std::min(0, minx);
    auto render = [&](TTF_Font* font, Quad& q) {
        if (SurfacePtr s = Argb(TTF_RenderGlyph32_Blended(font, ch, kWhite))) q = Pack(s.get());  // a space has no picture, only its advance
    };
    render(fill, g.fill);
    if (outline) render(outline, g.outline);
    g.outline.outline = true;
    return &(glyphs_[id] = g);
}

const TextRenderer::Text* TextRenderer::Run(const Key& k) {
    const int ow = k.outlineWidth;
    TTF_Font* fill = Font(k.bold, k.fontSize, 0);
    TTF_Font* outline = ow > 0 ? Font(k.bold, k.fontSize, ow) : nullptr;
    if (!fill) return nullptr;
    struct Placed {
        const Glyph* g;
        int pen;
    };
    // Pointers into glyphs_ survive later insertions, as unordered_map does not move its elements;
    // only erasing or clearing ends them.
    std::vector<Placed> placed;
    int pen = 0, left = 0, right = 0;
    glyphsDropped_ = false;
    for (size_t i = 0; i < k.content.size(); ++i) {
        const char32_t ch = static_cast<unsigned char>(k.content[i]);
        if (i > 0) pen += TTF_GetFontKerningSizeGlyphs32(fill, static_cast<unsigned char>(k.content[i - 1]), ch);
        const Glyph* g = GlyphOf(ch, k, fill, outline);
        if (glyphsDropped_) return Run(k);  // the pages started afresh under the glyphs placed so far
        placed.push_back({g, pen});
        left = std::min(left, pen + g->left);
        right = std::max(right, pen + g->left + g->fill.w);
        pen += g->advance;
    }
    // A trailing space has no picture, but it still widens the box through the pen.
    right = std::max(right, pen);
    run_.quads.clear();
    run_.w = right - left + 2 * ow;
    run_.h = TTF_FontHeight(fill) + 2 * ow;
    // All outlines first: a glyph's outline must never cover its neighbour's fill.
    for (const bool isOutline : {true, false})
        for (const Placed& p : placed) {
            Quad q = isOutline ? p.g->outline : p.g->fill;
            if (!q.tex) continue;
            // Subtracting the smallest left keeps x from going negative. A first glyph with left
            // -2 and an outline of 3 gets its outline at 0 and its fill at 3.
            q.x = p.pen + p.g->left - left + (isOutline ? 0 : ow);
            q.y = isOutline ? 0 : ow;
            run_.quads.push_back(q);
        }
    return &run_;
}

const TextRenderer::Text* TextRenderer::Get(const TextStyle& style) {
    if (style.content.empty()) return nullptr;
    const Key key{style.content, std::clamp(style.fontSize, 1, 512), std::clamp(style.outlineWidth, 0, 64), face_,
                  style.bold, style.align};
    if (IsGlyphRun(style.content)) return Run(key);
    if (Shaped* s = cache_.Get(key)) return &s->text;
    Shaped s;
    if (!Shape(key, s)) return nullptr;
    size_t bytes = 0;
    // The cost counted against the cache's byte limit is 4 bytes per ARGB pixel, so a fill of 200
    // by 50 adds 40000.
    for (const Quad& q : s.text.quads) bytes += static_cast<size_t>(q.w) * q.h * 4;
    return &cache_.Put(key, std::move(s), bytes).text;
}

int TextRenderer::LineWidth(const std::string& line, int fontSize, bool bold) {
    // The size is clamped as in Get, so a line is measured with the same font that draws it.
    TTF_Font* font = Font(bold, std::clamp(fontSize, 1, 512), 0);
    int w = 0, h = 0;
    if (!font || line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace qv::sdl
