/*
 * Gives the SDL tests a display to draw on and resources to load. EnsureXDisplay asks SDL first;
 * if that fails it forks an Xvfb, reads the chosen display number from a pipe, puts it into
 * DISPLAY and asks SDL again, keeping the answer for the whole process. SdlTestAssets paints its
 * PNGs and computes its WAV into a temporary folder named after the process id, then returns the
 * same path on later calls. The server's pid and the folder's path are globals because the exit
 * handlers that clean up take no arguments.
 */
#include "SdlTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "platform/sdl/SdlBackend.h"

namespace qv::test {
namespace {

// The running Xvfb, or 0 when this process has started none or has stopped it.
pid_t g_xvfb = 0;

namespace fs = std::filesystem;

struct Px {
    std::uint8_t r, g, b, a;
};

template <class F> void WritePng(const fs::path& file, int w, int h, F colour) {
    // RGBA32 means the bytes r, g, b, a in memory order on any machine, which lets the loop store
    // them by index.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px c = colour(x, y);
            // Rows are pitch bytes apart, which may be more than w * 4, so the row offset must use
            // pitch.
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

// Writes a 44-byte header and 16-bit samples. For 0.1 s that is 22050 * 0.1 = 2205 samples, or
// 4410 bytes of data. Numbers go out in the machine's byte order, which must be little-endian for
// WAV.
void WriteWav(const fs::path& file, double seconds) {
    const std::uint32_t rate = 22050;
    const auto samples = static_cast<std::uint32_t>(rate * seconds);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 more header bytes and the samples, 4446 for
    // 0.1 s.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);         // PCM
    u16(1);         // mono
    u32(rate);
    u32(rate * 2);  // bytes per second
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // A sine of about 421 Hz (22050 * 0.12 / 2 pi). The peak of 8000 fits in 16 bits, and the cast
    // keeps the bit pattern of negative samples.
    for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>(std::lround(8000 * std::sin(i * 0.12))));
}

fs::path g_assets;

void RemoveAssets() {
    // With an error code remove_all reports a failure instead of throwing, which at exit would end
    // the process abnormally.
    std::error_code ec;
    if (!g_assets.empty()) fs::remove_all(g_assets, ec);
}


void StopXvfb() {
    if (g_xvfb <= 0) return;
    kill(g_xvfb, SIGTERM);
    waitpid(g_xvfb, nullptr, 0);
    // Makes a second call do nothing, as when a failed start has stopped the server and the exit
    // handler runs later.
    g_xvfb = 0;
}

// Starts Xvfb with -displayfd and returns its display number, or -1.
int StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the test, even when it crashes
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        // Keeps the server's output out of the test's. The pipe's write end stays open through
        // exec, for -displayfd to write to.
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers inherited from the parent,
        // which are not the child's to run.
        _exit(127);
    }
    // While the parent held this end too, a server that died would give no end of file, and the
    // read below would wait out its ten seconds.
    close(fds[1]);
    g_xvfb = pid;
    std::atexit(StopXvfb);
    std::string number;
    // Reading ends at the line break, at end of file or after ten seconds without a byte. The
    // bytes 9, 9 and a line break give display 99.
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) {
        StopXvfb();
        return -1;
    }
    return std::atoi(number.c_str());
}

}  // namespace

std::string EnsureXDisplay() {
    // A static's initializer runs once, so at most one server is started and later calls repeat
    // the first answer, a failure included.
    static std::string answer = [] {
        std::string why = SdlNoDisplayReason();
        if (why.empty()) return why;
        const int display = StartXvfb();
        if (display < 0) return "no X server (" + why + ") and Xvfb could not be started";
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        why = SdlNoDisplayReason();
        return why.empty() ? why : "Xvfb started but SDL cannot use it: " + why;
    }();
    return answer;
}

std::filesystem::path SdlTestAssets() {
    // The path is set only after all files are written, so a path found here means a complete
    // folder.
    if (!g_assets.empty()) return g_assets;
    IMG_Init(IMG_INIT_PNG);
    const fs::path r = fs::temp_directory_path() / ("qv-sdl-assets-" + std::to_string(getpid()));
    fs::create_directories(r / "Sprite");
    fs::create_directories(r / "Sound");
    WritePng(r / "Sprite/white.png", 8, 8, [](int, int) { return Px{255, 255, 255, 255}; });
    WritePng(r / "Sprite/frame.png", 30, 30, [](int x, int y) {
        const bool border = x < 10 || y < 10 || x >= 20 || y >= 20;
        return border ? Px{0, 0, 255, 255} : Px{0, 255, 0, 255};
    });
    WritePng(r / "Sprite/pattern.png", 64, 64, [](int x, int y) {
        // The largest value is 63 * 4 = 252, which fits a byte. Pixels where x + y is a multiple
        // of 16 are fully transparent.
        return Px{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 128,
                  static_cast<std::uint8_t>((x + y) % 16 == 0 ? 0 : 255)};
    });
    WritePng(r / "Sprite/sheet.png", 20, 10, [](int x, int) { return x < 10 ? Px{255, 0, 0, 255} : Px{0, 0, 255, 255}; });
    std::ofstream(r / "Sprite/sheet.sheet.json") << R"({"columns": 2, "rows": 1})";
    WriteWav(r / "Sound/beep.wav", 0.1);
    g_assets = r;
    std::atexit(RemoveAssets);
    return g_assets;
}

void UseDummyAudio() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

}  // namespace qv::test
