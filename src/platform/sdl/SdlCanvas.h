#pragma once
// Draws the engine's node tree into the renderer's current target, which is
// the design screen (900 x 1600). Screen-space nodes are in design pixels.
// World-space top-level nodes and everything under them are in world units
// with y up: a node's rectangle, as WorldRect() gives it and as the engine's
// hit test reads it, has its bottom-left corner at pos, so a sprite centred on
// the point c has pos = c - size / 2. Their font sizes and slice borders stay in
// design pixels times the node's scale; the camera moves and sizes only the
// rectangles, and its viewport clips them. A node with clipChildren clips its
// descendants to its rectangle (within any clip around it).
#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/sdl/SdlText.h"

namespace qv::sdl {

class Canvas {
public:
    // renderer and resources (may be null: no sprites) must outlive the canvas.
    Canvas(SDL_Renderer* renderer, IResources* resources, FontFiles fonts);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void SetFace(int face) { text_.SetFace(face); }
    int Face() const { return text_.Face(); }

    // Draws every active node of the draw list, children after their parent.
    // now (seconds) blinks the caret.
    void Draw(Engine& engine, double now);

    // Where the focused text input was drawn in the last Draw (design pixels).
    const std::optional<Rect>& FocusedInput() const { return focusedInput_; }

    size_t ShapedTexts() const { return text_.CachedTexts(); }
    size_t Glyphs() const { return text_.CachedGlyphs(); }
    size_t SpriteTextures() const { return textures_.size(); }

private:
    struct Place {
        Rect rect;   // design pixels
        Vec2 scale;  // node scale: for borders, fonts and flips
    };
    void DrawNode(const Node& n, const Camera* camera, double now);
    // Where drawing may land now (design pixels), also the renderer's clip rectangle.
    void SetClip(Rect r);
    void DrawImage(const ImageWidget& img, const Place& p);
    void DrawText(const TextStyle& style, const Place& p, float padding);
    void DrawInput(const Node& n, const Place& p, double now);
    // The tiles of a grid that fall inside the clip.
    void DrawTiles(const TileGridWidget& grid, const Place& p);
    // A sprite path's texture (shared by the frames of one sheet) and the
    // part of it that is the picture; tex null when missing (logged once).
    struct Picture {
        SDL_Texture* tex = nullptr;
        SDL_Rect src{};
    };
    const Picture& Sprite(const std::string& path);

    SDL_Renderer* renderer_;
    IResources* resources_;
    TextRenderer text_;
    std::map<std::string, Picture> sprites_;
    std::map<std::filesystem::path, SDL_Texture*> textures_;  // by file; null entries: failed, logged once
    std::optional<Rect> focusedInput_;
    Rect clip_{0, 0, kDesignWidth, kDesignHeight};
    std::vector<SDL_Vertex> vertices_;  // scratch of DrawText
    std::vector<int> indices_;
};

}  // namespace qv::sdl
