/*
 * Draws a modal share panel and turns releases on it into actions. Open stores the share, loads
 * its picture as a texture and breaks its text into lines_; Draw paints that stored state without
 * wrapping the text or reading the picture again. HandleEvent maps mouse and finger releases to
 * design pixels for Press, which asks ControlAt for the button and goes through the Actions
 * callbacks. The buttons' rectangles serve both drawing and hit testing, so the two cannot drift
 * apart.
 */
#include "platform/sdl/SdlShareSheet.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>
#include <vector>

#include "platform/Log.h"
#include "platform/Utf8.h"
#include "platform/sdl/SdlText.h"

namespace qv::sdl {

namespace {

// The sheet's layout in design pixels.
constexpr Rect kPanel{60, 200, 780, 1200};
constexpr Rect kTitle{100, 220, 700, 70};
constexpr Rect kPicture{315, 300, 270, 480};  // the 9:16 screen shot, a third of its size
constexpr Rect kText{100, 810, 700, 230};
constexpr Rect kUrl{100, 1050, 700, 60};
// The three buttons are 230 wide with gaps of 15: 90 to 320, 335 to 565 and 580 to 810, which
// leaves 30 to either side of the panel.
constexpr Rect kCopy{90, 1160, 230, 120};
constexpr Rect kOpen{335, 1160, 230, 120};
constexpr Rect kClose{580, 1160, 230, 120};
constexpr int kTextSize = 28;
constexpr float kLineHeight = kTextSize * 1.3f;

struct Labels {
    const char* title;
    const char* copy;
    const char* copied;
    const char* open;
    const char* close;
    const char* noPicture;
};
// The sheet belongs to the desktop, not to a layout of the game: its few
// words live here, in the display language.
constexpr std::array<Labels, 4> kLabels{{
    {"シェア", "テキストをコピー", "コピーしました", "画像を開く", "閉じる", "画像がありません"},
    {"Share", "Copy text", "Copied", "Open picture", "Close", "No picture"},
    {"分享", "复制文字", "已复制", "打开图片", "关闭", "没有图片"},
    {"공유", "텍스트 복사", "복사했습니다", "이미지 열기", "닫기", "이미지가 없습니다"},
}};

// The result indexes kLabels, so it must follow that table's order. It is not the font face:
// Korean is 3 here but 1 in FaceForLanguage.
int LanguageIndex(const std::string& code) {
    if (code == "ja") return 0;
    if (code == "zh") return 2;
    if (code == "ko") return 3;
    return 1;
}

void FillRect(SDL_Renderer* r, Rect box, Color c) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    const SDL_FRect f{box.x, box.y, box.w, box.h};
    SDL_RenderFillRectF(r, &f);
}

}  // namespace

ShareSheet::ShareSheet(SDL_Renderer* renderer, const FontFiles& fonts, Actions actions)
    : renderer_(renderer), textRenderer_(std::make_unique<TextRenderer>(renderer, fonts, 64, 8u << 20)),
      actions_(std::move(actions)) {}

ShareSheet::~ShareSheet() { FreePicture(); }

void ShareSheet::FreePicture() {
    if (picture_) SDL_DestroyTexture(picture_);
    picture_ = nullptr;
}

void ShareSheet::Open(const std::string& text, const std::string& url, const std::string& imageFile) {
    // The old picture goes first: both failure paths below leave picture_ null, and the sheet must
    // not show the previous share's image.
    FreePicture();
    text_ = text;
    url_ = url;
    imageFile_ = imageFile;
    copied_ = false;
    open_ = true;
    Wrap();
    std::error_code ec;
    // The error_code overload reports trouble as false instead of throwing. Returning here leaves
    // the sheet open, with the text already wrapped and Draw showing the placeholder.
    if (imageFile.empty() || !std::filesystem::is_regular_file(imageFile, ec)) {
        Log::Warn("share sheet: no picture at {}", imageFile);
        return;
    }
    picture_ = IMG_LoadTexture(renderer_, imageFile.c_str());
    if (!picture_) Log::Warn("share sheet: picture {} unreadable: {}", imageFile, IMG_GetError());
}

void ShareSheet::Close() {
    open_ = false;
    FreePicture();
}

void ShareSheet::SetLanguage(const std::string& code) {
    language_ = LanguageIndex(code);
    // The face is set before Wrap, which measures with it. A closed sheet needs no wrapping,
    // because Open does it.
    textRenderer_->SetFace(FaceForLanguage(code));
    if (open_) Wrap();
}

// Fills lines_ one character at a time, measuring the current line with the next character added.
// There is always at least one line, empty for an empty text. If no font opens, LineWidth gives 0
// and the text stays on one line.
void ShareSheet::Wrap() {
    // The text is one line as shared; it is broken where it meets the box.
    lines_.assign(1, {});
    for (std::size_t i = 0; i < text_.size();) {
        std::string ch;
        utf8::Append(ch, utf8::Next(text_, i));
        // The empty check lets a character wider than the box stand on a line of its own; without
        // it, a blank line would be left in front.
        if (!lines_.back().empty() &&
            textRenderer_->LineWidth(lines_.back() + ch, kTextSize, false) > static_cast<int>(kText.w))
            lines_.emplace_back();
        lines_.back() += ch;
    }
}

ShareSheet::Control ShareSheet::ControlAt(Vec2 p) {
    if (kCopy.Contains(p)) return Control::CopyText;
    if (kOpen.Contains(p)) return Control::OpenPicture;
    if (kClose.Contains(p)) return Control::Close;
    return Control::None;
}

std::string ShareSheet::FileUrl(const std::filesystem::path& absolute) {
    std::string out = "file://";
    for (const unsigned char c : absolute.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

void ShareSheet::Press(Vec2 p) {
    if (!open_) return;
    switch (ControlAt(p)) {
        case Control::CopyText:
            if (actions_.copyText) actions_.copyText(ClipboardText(text_, url_));
            copied_ = true;
            break;
        case Control::OpenPicture: {
            // Only the picture this share wrote is handed over, as a file URL:
            // the opener gets one argument and no text of the share.
            std::error_code ec;
            // The picture may have gone since Open, so it is checked again; a relative path is
            // resolved first because FileUrl needs an absolute one.
            const auto file = std::filesystem::absolute(imageFile_, ec);
            if (ec || !std::filesystem::is_regular_file(file, ec)) {
                Log::Warn("share sheet: no picture to open at {}", imageFile_);
                break;
            }
            if (actions_.openFile) actions_.openFile(FileUrl(file));
            break;
        }
        case Control::Close: Close(); break;
        case Control::None: break;
    }
}

bool ShareSheet::HandleEvent(const SDL_Event& e, Vec2 windowSize,
                             const std::function<Vec2(float, float)>& toDesign) {
    if (!open_) return false;
    switch (e.type) {
        case SDL_MOUSEBUTTONUP:
            // SDL can also send touches as mouse events marked SDL_TOUCH_MOUSEID. Those are
            // swallowed here, since SDL_FINGERUP already presses for them and the button would act
            // twice.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Press(toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_FINGERUP:
            // Finger positions are 0..1 of the window.
            Press(toDesign(e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y));
            return true;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE) Close();
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING: return true;
        default: return false;
    }
}

void ShareSheet::DrawText(const std::string& s, Rect box, int size, bool bold, Color c, bool left) {
    TextStyle style;
    style.content = s;
    style.fontSize = size;
    style.bold = bold;
    style.color = c;
    style.align = left ? TextWidget::Align::Left : TextWidget::Align::Center;
    const TextRenderer::Text* t = textRenderer_->Get(style);
    if (!t) return;
    // Nothing clips to the box: a centred text of 250 in a box of 230 starts 10 to the left of it.
    const float x = left ? box.x : box.x + (box.w - static_cast<float>(t->w)) * 0.5f;
    const float y = box.y + (box.h - static_cast<float>(t->h)) * 0.5f;
    for (const TextRenderer::Quad& q : t->quads) {
        if (!q.tex || q.outline) continue;
        int tw = 0, th = 0;
        SDL_QueryTexture(q.tex, nullptr, nullptr, &tw, &th);
        // Texture coordinates go back to whole pixels; adding 0.5 rounds to the nearest, so a
        // product of 31.9999 gives 32 and not 31.
        const SDL_Rect src{static_cast<int>(q.u0 * tw + 0.5f), static_cast<int>(q.v0 * th + 0.5f),
                           static_cast<int>((q.u1 - q.u0) * tw + 0.5f), static_cast<int>((q.v1 - q.v0) * th + 0.5f)};
        const SDL_FRect dst{x + q.x, y + q.y, static_cast<float>(q.w), static_cast<float>(q.h)};
        SDL_SetTextureColorMod(q.tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(q.tex, c.a);
        SDL_RenderCopyF(renderer_, q.tex, &src, &dst);
    }
}

void ShareSheet::Draw() {
    if (!open_) return;
    const Labels& l = kLabels[static_cast<size_t>(language_)];
    FillRect(renderer_, {0, 0, kDesignWidth, kDesignHeight}, {0, 0, 0, 170});
    FillRect(renderer_, kPanel, {246, 242, 234, 255});
    DrawText(l.title, kTitle, 40, true, {40, 36, 30, 255});
    if (picture_) {
        const SDL_FRect dst{kPicture.x, kPicture.y, kPicture.w, kPicture.h};
        SDL_RenderCopyF(renderer_, picture_, nullptr, &dst);
    } else {
        FillRect(renderer_, kPicture, {200, 196, 188, 255});
        DrawText(l.noPicture, kPicture, 24, false, {90, 84, 76, 255});
    }
    // 230 / 36.4 is about 6.3, cut to 6: lines past the sixth are not drawn, since they would run
    // into the link below.
    const auto shown = std::min<std::size_t>(lines_.size(), static_cast<std::size_t>(kText.h / kLineHeight));
    for (std::size_t i = 0; i < shown; ++i)
        DrawText(lines_[i], {kText.x, kText.y + static_cast<float>(i) * kLineHeight, kText.w, kLineHeight}, kTextSize,
                 false, {40, 36, 30, 255}, true);
    DrawText(url_, kUrl, 24, false, {20, 80, 170, 255}, true);
    FillRect(renderer_, kCopy, {60, 140, 70, 255});
    FillRect(renderer_, kOpen, {40, 100, 180, 255});
    FillRect(renderer_, kClose, {120, 110, 100, 255});
    // The changed label stays until the next Open resets copied_.
    DrawText(copied_ ? l.copied : l.copy, kCopy, 26, true, {255, 255, 255, 255});
    DrawText(l.open, kOpen, 26, true, {255, 255, 255, 255});
    DrawText(l.close, kClose, 26, true, {255, 255, 255, 255});
}

}  // namespace qv::sdl
