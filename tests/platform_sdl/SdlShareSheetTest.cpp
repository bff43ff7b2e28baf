// The desktop's share sheet over the game, and the window's turning.
#include <SDL.h>

#include "SdlFixture.h"
#include "platform/sdl/SdlShareSheet.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;
using sdl::ShareSheet;

// SDL_PushEvent returns 1 only when the event was queued; 0 means filtered out and a negative
// value an error, so both fail the test. SDL copies the event, so the address of the parameter
// will do.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
// Queues a press and a release at a window pixel, which is half the design coordinate. Nothing
// reacts until the next PumpEvents.
void Click(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
}
void Escape() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    Push(e);
}

TEST(SdlShareSheetRules, ThePicturesUrlCarriesThePathAndNothingElse) {
    // Slashes and dots stay and the rest is escaped byte by byte: the blank becomes %20, and the
    // one Chinese character becomes its three UTF-8 bytes. A bare # or ? would end the path and
    // start a fragment or a query.
    EXPECT_EQ(ShareSheet::FileUrl("/home/a b/#1?x&y;$(id)/画.png"),
              "file:///home/a%20b/%231%3Fx%26y%3B%24%28id%29/%E7%94%BB.png");
    EXPECT_EQ(ShareSheet::FileUrl("/data/image.png"), "file:///data/image.png");
    // The two parts are joined with nothing between them; the blank comes from the end of the
    // text.
    EXPECT_EQ(ShareSheet::ClipboardText("Clicker&RPG #Quorvane ", "https://s.example/q"),
              "Clicker&RPG #Quorvane https://s.example/q");
}

// Covers the whole game with one green button that counts its presses, so a touch that gets past
// the sheet shows in presses and an uncovered pixel shows as green.
class SdlShare : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before anything is booted.
        if (IsSkipped()) return;
        Boot(450, 800);  // half the design size, no bars
        // Drops what opening the window queued, so the tests handle just the events they push.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Node& screen = Canvas().AddChild("Screen");
        screen.size = {900, 1600};
        screen.image = ImageWidget{};
        screen.image->color = {0, 200, 0, 255};
        screen.button = ButtonWidget{true, [this] { ++presses; }};
    }
    // One turn of the game loop, input before drawing. The result is PumpEvents' own, false when
    // the game should end.
    bool Step() {
        const bool go = backend->PumpEvents(*engine);
        Frame();
        return go;
    }
    // The window pixel at design point (x, y).
    Rgba Seen(int x, int y) {
        const std::string file = (outDir / "window.png").string();
        // This only asks for the picture; the Frame after it presents the window and writes the
        // file, so the PNG can be read only then. Design point (450, 100) is read at pixel (225,
        // 50).
        backend->CaptureWindow(file);
        Frame();
        return Png(file).At(x / 2, y / 2);
    }
    int presses = 0;
};

TEST_F(SdlShare, TheSheetShowsThePictureTakesTheTouchAndCopiesTheText) {
    const std::string image = Capture("image.png");
    ASSERT_TRUE(fs::is_regular_file(image)) << "the capture is written when its frame is presented";
    const Rgba green{0, 200, 0, 255};
    EXPECT_EQ(Seen(450, 100), green);

    backend->device().Share("Clicker&RPG #Quorvane ", "https://s.example/q", image);
    EXPECT_NE(Seen(450, 100), green) << "the sheet's dimmed cover is over the game";
    EXPECT_EQ(Png(Capture("during.png")).At(450, 100), green) << "a capture shows the game, not the sheet";

    Click(100, 610);  // design (200, 1220): copy text
    ASSERT_TRUE(Step());
    EXPECT_EQ(backend->device().GetClipboardText(), "Clicker&RPG #Quorvane https://s.example/q");
    EXPECT_EQ(presses, 0) << "the game under the sheet got nothing";

    Escape();
    ASSERT_TRUE(Step()) << "ESC closes the sheet, not the game";
    EXPECT_EQ(Seen(450, 100), green);
    // The same click as before, now with the sheet gone. That it counts shows that the earlier
    // zero came from the sheet and not from a click that missed the button.
    Click(100, 610);
    Step();
    EXPECT_EQ(presses, 1);
}

TEST_F(SdlShare, TheCloseControlClosesAndAMissingPictureStillOpens) {
    // No file exists at this path, and the sheet's cover must appear all the same.
    backend->device().Share("text ", "https://s.example/q", (outDir / "none.png").string());
    EXPECT_NE(Seen(450, 100), (Rgba{0, 200, 0, 255}));
    Click(347, 610);  // design (694, 1220): close
    Step();
    EXPECT_EQ(Seen(450, 100), (Rgba{0, 200, 0, 255}));
}

TEST_F(SdlShare, PortraitUndoesOnlyTheWideShapeTakenWhileFreeToTurn) {
    // While free to turn the player (or a video) may make the window wide;
    // portrait then gives it its portrait size back. A window made wide
    // before, by the player's own choice, keeps its shape.
    using O = IDevice::Orientation;
    IDevice& dev = backend->device();
    SDL_Window* win = nullptr;  // the fixture's one window
    // SDL numbers windows upwards from 1 and returns null for an unknown id, so the first hit is
    // the window. The bound ends the search when there is none.
    for (Uint32 id = 1; id < 100000 && !win; ++id) win = SDL_GetWindowFromID(id);
    ASSERT_NE(win, nullptr);
    // Takes a step before reading, so that a change of size has gone through the event pump first.
    auto size = [&] {
        Step();
        return dev.ScreenSize();
    };
    dev.SetOrientation(O::AutoRotation);
    EXPECT_EQ(size(), (Vec2{450, 800})) << "free turning alone changes nothing";
    // Made wide while free to turn, so the return to portrait below has to undo it.
    SDL_SetWindowSize(win, 800, 450);
    EXPECT_EQ(size(), (Vec2{800, 450}));
    dev.SetOrientation(O::Portrait);
    EXPECT_EQ(size(), (Vec2{450, 800}));

    // Made wide while portrait is already set: asking for portrait again must leave it alone.
    SDL_SetWindowSize(win, 800, 450);
    dev.SetOrientation(O::Portrait);
    EXPECT_EQ(size(), (Vec2{800, 450}));
    // The window is already wide when free turning begins and does not change during it, so there
    // is nothing for portrait to undo.
    dev.SetOrientation(O::AutoRotation);
    dev.SetOrientation(O::Portrait);
    EXPECT_EQ(size(), (Vec2{800, 450}));
}

}  // namespace
}  // namespace qv::test
