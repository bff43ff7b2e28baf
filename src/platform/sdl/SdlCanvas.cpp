/*
 * Walks the engine's draw list and turns each visible node into SDL render calls, a parent before
 * its children. DrawNode works out the node's rectangle on the design screen and passes it, with
 * the node's scale, to the methods for images, tile grids, texts and inputs. They share the clip:
 * SetClip keeps clip_ and the renderer's clip in step, culling reads clip_, and code that narrows
 * it puts it back afterwards. Sprites load on first use and stay cached, failures included, until
 * the canvas is destroyed.
 */
#include "platform/sdl/SdlCanvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/TextInput.h"
#include "platform/sdl/SdlHelpers.h"

namespace qv::sdl {

namespace {
SDL_FRect ToF(Rect r) { return {r.x, r.y, r.w, r.h}; }
// Position and size are rounded on their own, so x 10.4 with w 5.4 ends at 15, although the true
// edge, 15.8, rounds to 16. DrawTiles, whose neighbours must meet, rounds edges instead.
SDL_Rect ToI(Rect r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)), static_cast<int>(std::lround(r.w)),
            static_cast<int>(std::lround(r.h))};
}
// Rectangles that only touch do not overlap, but one of zero size inside the other does, so an
// empty node can still show its centred text.
bool Overlaps(Rect a, Rect b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }
Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

constexpr Rect kScreen{0, 0, kDesignWidth, kDesignHeight};
constexpr float kInputPadding = 12;  // design pixels between an input's edge and its text
}  // namespace

Canvas::Canvas(SDL_Renderer* renderer, IResources* resources, FontFiles fonts)
    : renderer_(renderer), resources_(resources), text_(renderer, std::move(fonts)) {}

// sprites_ only borrows these textures, so each is destroyed once, here, and the renderer must
// still exist.
Canvas::~Canvas() {
    for (auto& [file, tex] : textures_)
        if (tex) SDL_DestroyTexture(tex);
}

// Two caches work together: sprites_ maps a path to its picture, textures_ a file to its texture,
// so the frames of one sheet share a texture. The returned reference stays valid because map
// entries do not move on insertion.
const Canvas::Picture& Canvas::Sprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    // The empty entry goes in before anything can fail, so every early return below leaves a
    // remembered miss that is neither retried nor logged again.
    Picture& pic = sprites_[path];
    const auto file = resources_ ? resources_->SpriteFile(path) : std::filesystem::path{};
    if (file.empty()) {
        Log::Warn("sprite not drawn, no file: {}", path);
        return pic;
    }
    // loaded is true only for a file not tried before; a failed file keeps its null entry and is
    // not read again.
    auto [it, loaded] = textures_.try_emplace(file, nullptr);
    if (loaded) {
        if (!(it->second = IMG_LoadTexture(renderer_, file.c_str()))) {
            Log::Warn("sprite {} cannot be loaded: {}", path, IMG_GetError());
        } else {
            SDL_SetTextureBlendMode(it->second, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(it->second, SDL_ScaleModeNearest);  // pixel art stays crisp when scaled up
        }
    }
    if (!(pic.tex = it->second)) return pic;
    int w = 0, h = 0;
    SDL_QueryTexture(pic.tex, nullptr, nullptr, &w, &h);
    pic.src = {0, 0, w, h};
    std::string sheet;
    int frame = 0;
    if (SplitFramePath(path, sheet, frame)) {
        const qv::Sprite f = resources_->LoadSprite(path);
        // A frame that reaches past the sheet is refused. Only this picture loses its pointer; the
        // texture stays in textures_ for the sheet's other frames.
        if (!f || f.x + f.width > w || f.y + f.height > h) {
            Log::Warn("sprite frame not drawn: {}", path);
            pic.tex = nullptr;
            return pic;
        }
        pic.src = {f.x, f.y, f.width, f.height};
    }
    return pic;
}

void Canvas::SetClip(Rect r) {
    clip_ = r;
    const SDL_Rect c = ToI(r);
    // A clip that covers the whole screen is switched off instead of set. clip_ keeps the
    // unrounded rectangle for culling and intersections.
    if (c.x <= 0 && c.y <= 0 && c.x + c.w >= kScreen.w && c.y + c.h >= kScreen.h) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else {
        SDL_RenderSetClipRect(renderer_, &c);
    }
}

void Canvas::Draw(Engine& engine, double now) {
    // Cleared first, so a frame that draws no focused input leaves none reported.
    focusedInput_.reset();
    const Camera& cam = engine.camera();
    SetClip(kScreen);
    for (Node* top : engine.DrawList()) {
        if (!top->worldSpace) {
            DrawNode(*top, nullptr, now);
            continue;
        }
        // The viewport is in fractions of the screen: x 0.5 and w 0.5 give the right half, 450 to
        // 900. The clip returns to the full screen after each world node, or the next screen-space
        // node would be cut by it.
        const Rect vp{cam.viewport.x * kDesignWidth, cam.viewport.y * kDesignHeight, cam.viewport.w * kDesignWidth,
                      cam.viewport.h * kDesignHeight};
        SetClip(vp);
        DrawNode(*top, &cam, now);
        SetClip(kScreen);
    }
}

void Canvas::DrawNode(const Node& n, const Camera* camera, double now) {
    // Returning here hides the whole subtree, not just this node.
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    const Transform t = n.WorldTransform();
    // A negative scale swaps the corners, so they are put in order: x 300 and 200 become x 200, w
    // 100. The sign survives in Place::scale, which DrawImage reads for mirroring.
    const Vec2 a = t.Apply({0, 0}), b = t.Apply(n.size);
    Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    if (camera) r = WorldRectToScreen(r, *camera);
    const Place p{r, t.scale};
    // Nodes outside the clip (the screen, a viewport or a clipping ancestor)
    // skip their own drawing; their children may still show.
    if (Overlaps(r, clip_)) {
        if (n.image) DrawImage(*n.image, p);
        if (n.tiles) DrawTiles(*n.tiles, p);
        if (n.input) {
            DrawInput(n, p, now);
        } else if (n.text) {
            const TextWidget& tw = *n.text;
            DrawText({tw.content, tw.fontSize, tw.bold, tw.color, tw.outlineColor, tw.outlineWidth, tw.align}, p, 0);
        }
    }
    if (!n.clipChildren) {
        for (const auto& child : n.children()) DrawNode(*child, camera, now);
        return;
    }
    const Rect outer = clip_;
    const Rect inner = Intersect(outer, r);
    // With nothing left to show, the descendants are skipped before the clip is touched, so there
    // is nothing to restore.
    if (inner.w <= 0 || inner.h <= 0) return;
    SetClip(inner);
    for (const auto& child : n.children()) DrawNode(*child, camera, now);
    SetClip(outer);
}

void Canvas::DrawImage(const ImageWidget& img, const Place& p) {
    const Color c = img.color;
    if (img.sprite.empty()) {
        // A flat fill uses only the destination, so the 1 x 1 source is arbitrary. A horizontal
        // amount of 0.25 on a 200 wide node paints the left 50.
        const Blit fill = FillBlit(1, 1, p.rect, img.fillMethod, img.fillAmount);
        if (c.a == 0 || fill.dst.w <= 0 || fill.dst.h <= 0) return;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        const SDL_FRect d = ToF(fill.dst);
        SDL_RenderFillRectF(renderer_, &d);
        return;
    }
    const Picture& pic = Sprite(img.sprite);
    SDL_Texture* tex = pic.tex;
    if (!tex || c.a == 0) return;
    const int w = pic.src.w, h = pic.src.h;
    // Colour and alpha stay set on the texture, which other nodes share, so every draw sets both
    // first.
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    auto copy = [&](const Blit& bl, SDL_RendererFlip flip) {
        SDL_Rect s = ToI(bl.src);
        s.x += pic.src.x;  // a sheet's frame: its place in the texture
        s.y += pic.src.y;
        // A small fill can round to no source pixels: 0.01 of 32 is 0.32, which becomes 0, and
        // nothing is drawn.
        if (s.w <= 0 || s.h <= 0 || bl.dst.w <= 0 || bl.dst.h <= 0) return;
        const SDL_FRect d = ToF(bl.dst);
        if (flip == SDL_FLIP_NONE) SDL_RenderCopyF(renderer_, tex, &s, &d);
        else SDL_RenderCopyExF(renderer_, tex, &s, &d, 0, nullptr, flip);
    };
    // Slicing applies only without a fill, and this path ignores both preserveAspect and
    // mirroring. A sliced sprite with a fill is drawn below as one stretched piece.
    if (img.slice > 0 && img.fillMethod == ImageWidget::Fill::None) {
        for (const Blit& piece : NineSlice(static_cast<float>(w), static_cast<float>(h), img.slice, p.rect, p.scale))
            copy(piece, SDL_FLIP_NONE);
        return;
    }
    const Rect dst = img.preserveAspect ? FitAspect(p.rect, static_cast<float>(w), static_cast<float>(h)) : p.rect;
    // A negative scale mirrors the picture (about the node's centre, as the rectangle already is).
    const int flip = (p.scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (p.scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
    copy(FillBlit(static_cast<float>(w), static_cast<float>(h), dst, img.fillMethod, img.fillAmount),
         static_cast<SDL_RendererFlip>(flip));
}

void Canvas::DrawTiles(const TileGridWidget& grid, const Place& p) {
    if (grid.width <= 0 || grid.height <= 0 || grid.columns <= 0 || grid.tilePixels <= 0 || grid.opacity <= 0) return;
    // The loop below indexes tiles without a check, so the count must match exactly.
    if (grid.tiles.size() != static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height)) return;
    const Picture& pic = Sprite(grid.tileset);
    if (!pic.tex || pic.src.w <= 0 || pic.src.h <= 0) return;
    const Rect r = p.rect;
    const float tw = r.w / static_cast<float>(grid.width), th = r.h / static_cast<float>(grid.height);
    if (tw <= 0 || th <= 0) return;
    // Only the columns and rows that meet the clip: a map is far larger than the view.
    const Rect vis = Intersect(r, clip_);
    if (vis.w <= 0 || vis.h <= 0) return;
    // The first column is rounded down and the end, which is exclusive, up, so partly visible
    // tiles are kept. With the grid at x -100, tiles 50 wide and a clip from 0 to 900, c0 is 2 and
    // c1 is 20.
    const int c0 = std::max(0, static_cast<int>(std::floor((vis.x - r.x) / tw)));
    const int c1 = std::min(grid.width, static_cast<int>(std::ceil((vis.x + vis.w - r.x) / tw)));
    const int r0 = std::max(0, static_cast<int>(std::floor((vis.y - r.y) / th)));
    const int r1 = std::min(grid.height, static_cast<int>(std::ceil((vis.y + vis.h - r.y) / th)));
    // Only whole tiles count: a 130 x 64 picture with 32 pixel tiles holds 4 * 2 = 8. Ids outside
    // 0 to 7 then leave their cell empty.
    const int pictureTiles = (pic.src.w / grid.tilePixels) * (pic.src.h / grid.tilePixels);
    // Clears a tint that DrawImage may have left on the same texture.
    SDL_SetTextureColorMod(pic.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(pic.tex, static_cast<Uint8>(std::lround(std::clamp(grid.opacity, 0.0f, 1.0f) * 255)));
    // Whole-pixel edges taken from the grid's origin, so neighbours share them
    // exactly and no seam opens between tiles at any zoom. The renderer
    // batches the copies of one texture.
    auto edge = [](float v) { return static_cast<int>(std::lround(v)); };
    for (int row = r0; row < r1; ++row) {
        const int y0 = edge(r.y + static_cast<float>(row) * th), y1 = edge(r.y + static_cast<float>(row + 1) * th);
        for (int col = c0; col < c1; ++col) {
            const int id = grid.tiles[static_cast<size_t>(row) * static_cast<size_t>(grid.width) + static_cast<size_t>(col)];
            if (id < 0 || id >= pictureTiles) continue;
            // With tiles 33.3 wide from x 0 the edges fall at 33, 67 and 100, so widths vary
            // between 33 and 34 but no gap appears.
            const int x0 = edge(r.x + static_cast<float>(col) * tw), x1 = edge(r.x + static_cast<float>(col + 1) * tw);
            if (x1 <= x0 || y1 <= y0) continue;
            // Ids run row by row: with 4 columns and 16 pixel tiles, id 10 is column 2, row 2, at
            // (32, 32).
            const SDL_Rect src{pic.src.x + (id % grid.columns) * grid.tilePixels,
                               pic.src.y + (id / grid.columns) * grid.tilePixels, grid.tilePixels, grid.tilePixels};
            const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderCopy(renderer_, pic.tex, &src, &dst);
        }
    }
}

void Canvas::DrawText(const TextStyle& style, const Place& p, float padding) {
    const TextRenderer::Text* t = text_.Get(style);
    if (!t || style.color.a == 0) return;
    // The sign is dropped, so text on a mirrored node still reads forwards.
    const float sx = std::abs(p.scale.x), sy = std::abs(p.scale.y);
    const float w = t->w * sx, h = t->h * sy;
    // Centred text ignores the padding, and when too wide it sticks out equally on both sides.
    float x = p.rect.x + (p.rect.w - w) * 0.5f;
    if (style.align == TextWidget::Align::Left) x = p.rect.x + padding * sx;
    else if (style.align == TextWidget::Align::Right) x = p.rect.x + p.rect.w - w - padding * sx;
    const float y = p.rect.y + (p.rect.h - h) * 0.5f;
    // The outline fades with the text, as it belongs to it.
    const SDL_Color fill{style.color.r, style.color.g, style.color.b, style.color.a};
    // An outline alpha of 200 under a text alpha of 128 becomes 100.
    const SDL_Color outline{style.outlineColor.r, style.outlineColor.g, style.outlineColor.b,
                            static_cast<Uint8>(style.outlineColor.a * style.color.a / 255)};
    // Quads on the same texture go in one call: a glyph run is one draw.
    SDL_Texture* batch = nullptr;
    // Clearing keeps the vectors' capacity, so later texts reuse the memory. The loop flushes only
    // when the texture changes, so the last batch needs the call after it.
    auto flush = [&] {
        if (batch && !vertices_.empty())
            SDL_RenderGeometry(renderer_, batch, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                               static_cast<int>(indices_.size()));
        vertices_.clear();
        indices_.clear();
    };
    for (const TextRenderer::Quad& q : t->quads) {
        if (q.tex != batch) {
            flush();
            batch = q.tex;
        }
        const SDL_Color c = q.outline ? outline : fill;
        const float x0 = x + q.x * sx, y0 = y + q.y * sy, x1 = x0 + q.w * sx, y1 = y0 + q.h * sy;
        const int base = static_cast<int>(vertices_.size());
        vertices_.push_back({{x0, y0}, c, {q.u0, q.v0}});
        vertices_.push_back({{x1, y0}, c, {q.u1, q.v0}});
        vertices_.push_back({{x1, y1}, c, {q.u1, q.v1}});
        vertices_.push_back({{x0, y1}, c, {q.u0, q.v1}});
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    }
    flush();
}

void Canvas::DrawInput(const Node& n, const Place& p, double now) {
    const TextInputWidget& in = *n.input;
    // The node's text widget, if any, styles the input; its own content is not drawn.
    TextStyle style;
    style.color = {40, 40, 40, 255};
    if (n.text) {
        style.fontSize = n.text->fontSize;
        style.bold = n.text->bold;
        style.color = n.text->color;
        style.outlineColor = n.text->outlineColor;
        style.outlineWidth = n.text->outlineWidth;
    }
    // The underline and caret are measured from the left edge, so the text widget's own alignment
    // is not taken over.
    style.align = TextWidget::Align::Left;
    const float sx = std::abs(p.scale.x), sy = std::abs(p.scale.y);
    const auto widthOf = [&](const std::string& s) {
        return static_cast<float>(text_.LineWidth(s, style.fontSize, style.bold));
    };
    // The input method's composition follows the text, underlined, with its own caret.
    std::string caretAt = in.text;
    if (!in.text.empty() || !in.composition.empty()) {
        style.content = in.text + in.composition;
        DrawText(style, p, kInputPadding);
    }
    if (!in.composition.empty()) {
        // Widths are unscaled here; sx is applied once, when the rectangle is built.
        const float x0 = widthOf(in.text), x1 = widthOf(style.content);
        const float lineH = std::max(2.0f, 2 * sy);
        // The line sits at the foot of a band one font size high, centred in the node: height 60
        // and size 40 at scale 1 put it 50 below the top.
        const SDL_FRect line{p.rect.x + (kInputPadding + style.outlineWidth + x0) * sx,
                             p.rect.y + (p.rect.h + style.fontSize * sy) * 0.5f, (x1 - x0) * sx, lineH};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, style.color.r, style.color.g, style.color.b, style.color.a);
        SDL_RenderFillRectF(renderer_, &line);
        caretAt += in.composition.substr(0, CompositionCaretBytes(in));
    } else if (in.text.empty() && !in.placeholder.empty()) {
        TextStyle ph = style;
        ph.content = in.placeholder;
        ph.color.a = static_cast<std::uint8_t>(style.color.a / 2);
        DrawText(ph, p, kInputPadding);
    }
    if (!in.focused) return;
    // Recorded before the blink test, so the rectangle is also reported while the caret is dark.
    focusedInput_ = p.rect;
    if (std::fmod(now, 1.0) >= 0.6) return;  // the caret blinks
    const float textW = widthOf(caretAt);
    const float caretH = style.fontSize * sy;
    // The caret is at least 2 pixels wide, so it does not vanish on a small scale: 3 * 0.5 would
    // be 1.5.
    const SDL_FRect caret{p.rect.x + (kInputPadding + style.outlineWidth + textW + 2) * sx,
                          p.rect.y + (p.rect.h - caretH) * 0.5f, std::max(2.0f, 3 * sx), caretH};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, style.color.r, style.color.g, style.color.b, style.color.a);
    SDL_RenderFillRectF(renderer_, &caret);
}

}  // namespace qv::sdl
