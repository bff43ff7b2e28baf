#pragma once
// The desktop's own share sheet: the desktop has no system sheet, so a share
// opens this overlay over the game's screen. It shows the shared picture, the
// text and the link, with three controls: copy the text and the link to the
// clipboard, open the picture with the desktop's opener, close. While it is
// open it takes every touch, wheel turn and ESC; the game runs on under it.
// Everything is in design pixels (900 x 1600), drawn into the design screen
// after captures are served, so a capture never shows the sheet.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace qv::sdl {

struct FontFiles;
class TextRenderer;

class ShareSheet {
public:
    // What the controls do outside the sheet; either may be empty (the
    // control then does nothing).
    struct Actions {
        std::function<void(const std::string& text)> copyText;
        std::function<void(const std::string& fileUrl)> openFile;
    };
    enum class Control { None, CopyText, OpenPicture, Close };

    // renderer must outlive the sheet; TTF_Init must have been called.
    ShareSheet(SDL_Renderer* renderer, const FontFiles& fonts, Actions actions);
    ~ShareSheet();
    ShareSheet(const ShareSheet&) = delete;
    ShareSheet& operator=(const ShareSheet&) = delete;

    // Shows the sheet for this share, replacing one that is open. The picture
    // is read now; a missing or unreadable one is logged and the sheet shows
    // the text and link without it.
    void Open(const std::string& text, const std::string& url, const std::string& imageFile);
    void Close();
    bool IsOpen() const { return open_; }
    bool HasPicture() const { return picture_ != nullptr; }
    // The labels' language and font face ("ja", "en", "zh", "ko"; others read as "en").
    void SetLanguage(const std::string& code);

    // Takes an event while open: true when the sheet used it (every touch,
    // wheel and key event), false for the rest (window, quit) and whenever it
    // is closed. toDesign maps window points (the window is windowSize) to
    // design pixels.
    bool HandleEvent(const SDL_Event& e, Vec2 windowSize, const std::function<Vec2(float, float)>& toDesign);
    // Acts on a press released at p (design pixels).
    void Press(Vec2 p);
    // Draws into the renderer's current target (the design screen) when open.
    void Draw();

    // The control under a design point.
    static Control ControlAt(Vec2 p);
    // A file:// URL of an absolute path: bytes other than unreserved ones and
    // '/' are percent-encoded, so spaces, '#', '?' and non-ASCII survive the
    // opener and nothing of the path is read as anything but a path.
    static std::string FileUrl(const std::filesystem::path& absolute);
    // What "copy text" puts on the clipboard: the text followed by the link.
    static std::string ClipboardText(const std::string& text, const std::string& url) { return text + url; }

private:
    void DrawText(const std::string& s, Rect box, int size, bool bold, Color c, bool left = false);
    void FreePicture();
    // Breaks the text into lines that fit the text box (for the current face).
    void Wrap();

    SDL_Renderer* renderer_;
    std::unique_ptr<TextRenderer> textRenderer_;
    Actions actions_;
    bool open_ = false;
    bool copied_ = false;
    int language_ = 1;  // 0 ja, 1 en, 2 zh, 3 ko
    std::string text_, url_, imageFile_;
    std::vector<std::string> lines_;
    SDL_Texture* picture_ = nullptr;
};

}  // namespace qv::sdl
