#pragma once
// Texts through SDL_ttf: one font file for regular and one for bold weight,
// each a collection whose face is picked by the display language. Textures
// are white and tinted when drawn, so colour changes and fades cost nothing.
//
// Two paths. A single line of plain ASCII (numbers with unit suffixes, timers,
// button words) is laid out glyph by glyph from glyphs rendered once per
// style into shared atlas textures: damage numbers that change every frame
// render nothing new, and a whole text is one draw call. Anything else (CJK,
// several lines) is shaped by SDL_ttf as a whole and cached, the least
// recently used render dropped first, so changing texts never pile up.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Node.h"
#include "platform/sdl/LruCache.h"

namespace qv::sdl {

struct FontFiles {
    std::string regular;
    std::string bold;
};

// The face of the font collection for a display language: ja 0, ko 1, zh 2
// (simplified Chinese), anything else 0.
int FaceForLanguage(const std::string& code);

struct TextStyle {
    std::string content;  // may hold '\n' between lines
    int fontSize = 36;
    bool bold = false;
    Color color{};
    Color outlineColor{};
    int outlineWidth = 0;
    TextWidget::Align align = TextWidget::Align::Center;
};

// True when a text takes the glyph-by-glyph path: one line of printable ASCII.
bool IsGlyphRun(const std::string& content);

class TextRenderer {
public:
    using TexturePtr = std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)>;
    // One white picture of a text: the part (u0, v0)-(u1, v1) of tex, placed
    // at (x, y) of the text's box.
    struct Quad {
        SDL_Texture* tex = nullptr;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        int x = 0, y = 0, w = 0, h = 0;
        bool outline = false;  // drawn in the outline colour
    };
    // A laid-out text: outline quads first, then the fill quads over them.
    struct Text {
        std::vector<Quad> quads;
        int w = 0, h = 0;  // the box: lines and outline
    };

    // Needs TTF_Init to have been called; the renderer must outlive this.
    TextRenderer(SDL_Renderer* renderer, FontFiles files, size_t maxTexts = 512, size_t maxBytes = 64u << 20);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    void SetFace(int face) { face_ = face; }
    int Face() const { return face_; }

    // The text laid out, lines aligned within its box; colours play no part.
    // nullptr for empty content or when the font cannot be opened (logged
    // once). Valid until the next call of Get.
    const Text* Get(const TextStyle& style);
    // Width of one line in pixels, without outline (for carets).
    int LineWidth(const std::string& line, int fontSize, bool bold);

    size_t CachedTexts() const { return cache_.Size(); }
    size_t CachedGlyphs() const { return glyphs_.size(); }

private:
    struct Key {
        std::string content;
        int fontSize, outlineWidth, face;
        bool bold;
        TextWidget::Align align;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    // A shaped text owns its textures.
    struct Shaped {
        Text text;
        TexturePtr fill{nullptr, SDL_DestroyTexture};
        TexturePtr outline{nullptr, SDL_DestroyTexture};
    };
    struct Glyph {
        Quad fill, outline;  // tex null: no picture (a space)
        int advance = 0;
        int left = 0;  // where its picture starts, from the pen (negative: it reaches back)
    };
    // A texture that glyphs are packed into, row by row.
    struct Page {
        TexturePtr tex{nullptr, SDL_DestroyTexture};
        int x = 0, y = 0, rowH = 0;
    };

    TTF_Font* Font(bool bold, int size, int outline);
    TexturePtr Upload(SDL_Surface* s);
    bool Shape(const Key& key, Shaped& out);
    const Text* Run(const Key& key);
    const Glyph* GlyphOf(char32_t ch, const Key& key, TTF_Font* fill, TTF_Font* outline);
    Quad Pack(SDL_Surface* s);
    void DropGlyphs();

    SDL_Renderer* renderer_;
    FontFiles files_;
    int face_ = 0;
    std::map<std::tuple<bool, int, int, int>, TTF_Font*> fonts_;  // (bold, size, outline, face)
    std::set<std::string> failed_;
    LruCache<Key, Shaped, KeyHash> cache_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<Page> pages_;
    bool glyphsDropped_ = false;
    Text run_;  // the last glyph run laid out
};

}  // namespace qv::sdl
