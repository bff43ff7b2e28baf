#pragma once
// What the SDL tests and benchmarks share: an X display (the one in $DISPLAY
// when SDL can open it, otherwise a private Xvfb started on a free display
// number, which Xvfb picks and tells us, stopped when the process ends) and a
// folder of made-up resources.
#include <filesystem>
#include <string>

namespace qv::test {

// "" once SDL can open windows; otherwise why not (for GTEST_SKIP).
std::string EnsureXDisplay();

// Plays sound into SDL's dummy driver: the mixer runs, nothing is heard.
void UseDummyAudio();

// Resource root with: Sprite/white (8x8 white), Sprite/frame (30x30: a 10-pixel
// blue border around green), Sprite/pattern (64x64 of colour bands),
// Sprite/sheet (two 10x10 frames side by side, red then blue), Sound/beep
// (0.1 s of a tone, 22050 Hz mono WAV). Written once per process, removed at exit.
std::filesystem::path SdlTestAssets();

}  // namespace qv::test
