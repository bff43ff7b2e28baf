#pragma once
// An engine on the real SDL backend (hidden window) with a few made-up
// resources: sprites and a short sound written into a temporary folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/headless/Headless.h"
#include "platform/sdl/SdlBackend.h"
#include "SdlTestSupport.h"

namespace qv::test {

// RGBA of one pixel of a PNG file.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
std::ostream& operator<<(std::ostream& os, const Rgba& c);

class Png {
public:
    explicit Png(const std::string& file);
    ~Png();
    bool ok() const { return surface_ != nullptr; }
    int width() const;
    int height() const;
    Rgba At(int x, int y) const;
    // Pixels in the rectangle for which pred holds.
    int Count(int x, int y, int w, int h, bool (*pred)(Rgba)) const;

private:
    SDL_Surface* surface_ = nullptr;
};

class SdlFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates backend and engine; a window of w x h.
    void Boot(int w = 450, int h = 800);
    // Runs one frame, presents it and returns the capture.
    std::string Capture(const std::string& name);
    Node& Canvas();  // a 900 x 1600 screen-space node under the persistent root
    void Frame();

    std::unique_ptr<FileResources> resources;
    std::unique_ptr<FilePreferenceStore> prefs;
    FakeHttpClient http;
    NullPhysics physics;
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<Engine> engine;
    std::filesystem::path outDir;
    Node* canvas_ = nullptr;
};

}  // namespace qv::test
