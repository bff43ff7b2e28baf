/*
 * Holds the backend's geometry, which maps between window, design screen, world and sprite pixels,
 * and its small dealings with the system: locale, web addresses, child processes, WAV lengths and
 * standard error. The geometry functions depend only on their arguments. SpawnDetached and
 * ReapChildren share one list of process ids, so the second must be called regularly after the
 * first.
 */
#include "platform/sdl/SdlHelpers.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/Log.h"

extern char** environ;

namespace qv::sdl {

Rect FitDesign(float outW, float outH) {
    // The tighter side sets the scale: an output of 1000 x 1600 gives 1, so the picture is 900
    // wide with bars of 50.
    const float s = std::min(outW / kDesignWidth, outH / kDesignHeight);
    // Written this way round, the test also catches NaN.
    if (!(s > 0)) return {0, 0, 0, 0};
    const float w = kDesignWidth * s, h = kDesignHeight * s;
    return {(outW - w) * 0.5f, (outH - h) * 0.5f, w, h};
}

Vec2 WindowToDesign(Vec2 p, float winW, float winH) {
    const Rect r = FitDesign(winW, winH);
    // A window without area would divide by zero; this point lies outside the design screen.
    if (r.w <= 0 || r.h <= 0) return {-1, -1};
    return {(p.x - r.x) * kDesignWidth / r.w, (p.y - r.y) * kDesignHeight / r.h};
}

Blit FillBlit(float srcW, float srcH, Rect dst, ImageWidget::Fill fill, float amount) {
    const float a = std::clamp(amount, 0.0f, 1.0f);
    switch (fill) {
        case ImageWidget::Fill::Horizontal:
            return {{0, 0, srcW * a, srcH}, {dst.x, dst.y, dst.w * a, dst.h}};
        case ImageWidget::Fill::Vertical:
            // Source and destination are cut by the same share, so the picture is uncovered, not
            // squeezed. An amount of 0.25 takes rows 30 to 40 of a 40 high sprite and the lowest
            // quarter of dst.
            return {{0, srcH * (1 - a), srcW, srcH * a}, {dst.x, dst.y + dst.h * (1 - a), dst.w, dst.h * a}};
        case ImageWidget::Fill::None: break;
    }
    return {{0, 0, srcW, srcH}, dst};
}

Rect FitAspect(Rect dst, float srcW, float srcH) {
    if (srcW <= 0 || srcH <= 0) return dst;
    const float s = std::min(dst.w / srcW, dst.h / srcH);
    const float w = srcW * s, h = srcH * s;
    return {dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h};
}

std::array<Blit, 9> NineSlice(float srcW, float srcH, int border, Rect dst, Vec2 scale) {
    // At most half the shorter side, so opposite corners never overlap in the source.
    const float b = std::clamp(static_cast<float>(border), 0.0f, std::min(srcW, srcH) * 0.5f);
    // A border of 10 at scale 2 wants 20, but a dst 30 wide allows 15 a side and leaves the middle
    // column empty.
    const float bx = std::min(b * std::abs(scale.x), dst.w * 0.5f);
    const float by = std::min(b * std::abs(scale.y), dst.h * 0.5f);
    const float sx[4] = {0, b, srcW - b, srcW};
    const float sy[4] = {0, b, srcH - b, srcH};
    const float dx[4] = {dst.x, dst.x + bx, dst.x + dst.w - bx, dst.x + dst.w};
    const float dy[4] = {dst.y, dst.y + by, dst.y + dst.h - by, dst.y + dst.h};
    std::array<Blit, 9> out{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out[row * 3 + col] = {{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
                                  {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]}};
    return out;
}

Rect WorldRectToScreen(Rect r, const Camera& camera) {
    const float ppu = camera.PixelsPerUnit();
    // With y up, the top edge is r.y + r.h; that corner becomes the origin on the screen, where y
    // runs down.
    const Vec2 topLeft = camera.WorldToScreen({r.x, r.y + r.h});
    return {topLeft.x, topLeft.y, r.w * ppu, r.h * ppu};
}

std::string LanguageFromEnv(const std::function<const char*(const char*)>& getenv) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(name);
        if (!v || !*v) continue;
        const std::string s = v;
        if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) continue;  // set, but no language
        return s;
    }
    return {};
}

bool IsWebUrl(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t prefix = 0;
    if (head.rfind("https://", 0) == 0) prefix = 8;
    else if (head.rfind("http://", 0) == 0) prefix = 7;
    if (prefix == 0 || url.size() <= prefix) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

namespace {
// Nothing locks this list, so starting and reaping must happen on the same thread.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> pids;
    return pids;
}
}  // namespace

bool SpawnDetached(const std::string& program, const std::string& arg) {
    // posix_spawnp rather than fork: the process has audio threads, and a
    // forked copy of them may hold locks the child would need before exec.
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()), nullptr};
    pid_t pid = 0;
    // The error comes back as the return value, not through errno. The child gets this process's
    // environment.
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        Log::Warn("cannot start {}: {}", program, std::strerror(err));
        return false;
    }
    Children().push_back(pid);
    return true;
}

void ReapChildren() {
    auto& pids = Children();
    // Zero means still running, so the id stays. A finished child is dropped, and so is one
    // waitpid reports an error for, which would otherwise stay forever.
    std::erase_if(pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

double WavSeconds(const std::string& file, double fallback) {
    std::ifstream in(file, std::ios::binary);
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return fallback;
    auto le32 = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    };
    std::uint32_t byteRate = 0;
    unsigned char head[8];
    while (in.read(reinterpret_cast<char*>(head), 8)) {
        const std::uint32_t size = le32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), 16)) return fallback;
            byteRate = le32(fmt + 8);
            // Skips the rest of the chunk and the pad byte after an odd size: a size of 18 leaves
            // 2 to skip.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(head, "data", 4) == 0) {
            // The length is the data size over the byte rate: 176400 at 88200 is 2 seconds. Data
            // before any format chunk gives the fallback.
            return byteRate > 0 ? static_cast<double>(size) / byteRate : fallback;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return fallback;
}

QuietStderr::QuietStderr() {
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    // The copy is numbered 3 or higher, clear of the standard descriptors, and closes on exec so
    // that started programs do not inherit it. If copying fails, standard error is left alone.
    saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) ::dup2(null, 2);
    ::close(null);
}

QuietStderr::~QuietStderr() {
    if (saved_ < 0) return;
    // Flushed while descriptor 2 still leads to /dev/null, so leftover buffered output does not
    // appear after the restore.
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
}

}  // namespace qv::sdl
