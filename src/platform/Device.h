#pragma once
// Device services.
#include <string>

#include "platform/Math.h"

namespace qv {

class IDevice {
public:
    // AutoRotation: the screen may turn either way as the player holds it (a
    // window may take any shape); Portrait locks it upright again.
    enum class Orientation { Portrait, Landscape, AutoRotation };
    virtual ~IDevice() = default;
    // The system language as the OS gives it ("ja_JP.UTF-8", "en", "zh_TW", ...).
    virtual std::string SystemLanguage() = 0;
    virtual void SetOrientation(Orientation o) = 0;
    virtual Vec2 ScreenSize() = 0;  // real pixels of the window or screen
    virtual void OpenUrl(const std::string& url) = 0;
    virtual std::string PersistentDataPath() = 0;
    // Writes the next finished frame to a PNG file.
    virtual void CaptureScreen(const std::string& file) = 0;
    virtual void Share(const std::string& text, const std::string& url, const std::string& imageFile) = 0;
    // The display language ("ja", "en", "zh", "ko"): renderers pick the font face by it.
    virtual void SetDisplayLanguage(const std::string& /*code*/) {}
    // The system clipboard's text ("" when it holds none or there is no
    // clipboard); setting replaces what it holds. A device without one keeps nothing.
    virtual std::string GetClipboardText() { return {}; }
    virtual void SetClipboardText(const std::string& /*text*/) {}
};

}  // namespace qv
