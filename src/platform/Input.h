#pragma once
// Touch input and the camera. The backends feed the first touch (the mouse on
// the desktop) in design pixels; the engine routes presses to buttons by hit
// test, topmost first. A desktop backend also feeds the mouse wheel
// (Engine::PushWheel), which the engine routes to the scroll list under the
// pointer; on a phone a list scrolls by dragging the touch.
#include "platform/Math.h"

namespace qv {

struct TouchState {
    bool down = false;          // held now
    bool began = false;         // went down this frame
    bool ended = false;         // went up this frame
    bool overInterface = false; // the touch began on a button or raycast target
    Vec2 position{};            // design pixels
};

// The keys the game gives a meaning of its own. A desktop backend maps the
// keyboard onto them (Engine::PushKey); a phone's back gesture would be Back.
enum class Key {
    Back,     // Esc: what the topmost close control does, else the quit question
    Confirm,  // Space or Enter while no text input is focused: a tap on the opponent
};
struct KeyPress {
    Key key = Key::Back;
    bool repeat = false;  // made by the system's key repeat while the key is held
};

// Orthographic camera for world-space (field map) roots. One world unit is
// 1600 / (2 * orthographicSize) design pixels; position is the centre of view.
struct Camera {
    Vec2 position{};
    float orthographicSize = 8.0f;
    Rect viewport{0, 0, 1, 1};  // normalised, of the design screen

    float PixelsPerUnit() const { return kDesignHeight * viewport.h / (2 * orthographicSize); }
    Vec2 WorldToScreen(Vec2 w) const {
        const float ppu = PixelsPerUnit();
        return {kDesignWidth * (viewport.x + viewport.w * 0.5f) + (w.x - position.x) * ppu,
                kDesignHeight * (viewport.y + viewport.h * 0.5f) - (w.y - position.y) * ppu};
    }
    Vec2 ScreenToWorld(Vec2 s) const {
        const float ppu = PixelsPerUnit();
        return {position.x + (s.x - kDesignWidth * (viewport.x + viewport.w * 0.5f)) / ppu,
                position.y - (s.y - kDesignHeight * (viewport.y + viewport.h * 0.5f)) / ppu};
    }
};

}  // namespace qv
