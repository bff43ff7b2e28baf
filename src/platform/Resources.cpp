/*
 * Turns extension-less resource paths into files under an ordered list of roots, and reads text,
 * JSON, sounds and PNG sizes from them. Lookups go through Find, which refuses paths that could
 * leave the roots. Sprites are built from the PNG header alone, without decoding pixels; a "#k"
 * path or a folder without numbered pictures goes on to the sheet's grid instead. Sprites, sheets
 * and templates are cached on first request, misses included, so a file added later under a path
 * already asked for stays unseen. Text is read afresh on each call.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace qv {
namespace fs = std::filesystem;

namespace {
// Resource paths come from layouts, tables and saved numbers: refuse anything
// that could step outside the resource roots.
bool SafePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    // Checks each slash-separated part whole, so "a/../b" is refused while "a..b" passes.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view part(path.data() + start, end - start);
        if (part == ".." || part == ".") return false;
        start = end + 1;
    }
    return path.find('\\') == std::string::npos;
}
}  // namespace

FileResources::FileResources(std::vector<fs::path> roots) : roots_(std::move(roots)) {}
FileResources::~FileResources() = default;

fs::path FileResources::Find(const std::string& path, std::initializer_list<const char*> exts) const {
    if (!SafePath(path)) {
        Log::Warn("resource path rejected: {}", path);
        return {};
    }
    // Roots are the outer loop, so an earlier root wins whatever the extension: a .ogg in the
    // first root is chosen over a .wav in the second.
    for (const auto& root : roots_) {
        for (const char* ext : exts) {
            fs::path p = root / (path + ext);
            std::error_code ec;
            if (fs::is_regular_file(p, ec)) return p;
        }
    }
    return {};
}

std::optional<std::string> FileResources::Text(const std::string& path) {
    // The empty extension comes last, so a path that already names its extension still resolves.
    fs::path p = Find(path, {".csv", ".txt", ".json", ".tmj", ".tsj", ""});
    if (p.empty()) {
        Log::Warn("text resource missing: {}", path);
        return std::nullopt;
    }
    auto text = ReadWholeFile(p);
    if (!text) Log::Warn("text resource unreadable: {}", path);
    return text;
}

bool SplitFramePath(const std::string& path, std::string& sheet, int& frame) {
    const size_t hash = path.rfind('#');
    // At most five digits may follow the '#', which keeps k at 99999 or below and the sum below
    // from overflowing. "Mob#12" gives sheet "Mob" and frame 12; "#3" and "Mob#" are refused.
    if (hash == std::string::npos || hash == 0 || hash + 1 >= path.size() || path.size() - hash > 6) return false;
    int k = 0;
    for (size_t i = hash + 1; i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9') return false;
        k = k * 10 + (path[i] - '0');
    }
    sheet = path.substr(0, hash);
    frame = k;
    return true;
}

const std::vector<Sprite>& FileResources::SheetFrames(const std::string& path) {
    if (auto it = sheets_.find(path); it != sheets_.end()) return it->second;
    // The empty entry goes in before any check, so a failed sheet is remembered and not read
    // again. Later insertions leave the reference valid, as std::map never moves its elements.
    std::vector<Sprite>& frames = sheets_[path];
    const fs::path grid = Find(path, {".sheet.json"});
    if (grid.empty()) return frames;
    int w = 0, h = 0;
    const fs::path png = Find(path, {".png"});
    const auto j = ParseJson(ReadWholeFile(grid).value_or(""), path + ".sheet");
    // A missing or non-integer count becomes 0, which the range check below rejects.
    auto count = [&j](const char* key) {
        if (!j || !j->is_object() || !j->contains(key) || !(*j)[key].is_number_integer()) return 0;
        return (*j)[key].get<int>();
    };
    const int columns = count("columns"), rows = count("rows");
    if (png.empty() || !ReadPngSize(png, w, h) || columns < 1 || rows < 1 || columns > 64 || rows > 64 ||
        w % columns != 0 || h % rows != 0) {
        Log::Warn("sprite sheet {} is unusable (grid {}x{} on {}x{})", path, columns, rows, w, h);
        return frames;
    }
    const int fw = w / columns, fh = h / rows;
    // Frames are numbered row by row. A 128x64 picture with 4 columns and 2 rows has 32x32 frames,
    // and frame 5 (r = 1, c = 1) lies at x = 32, y = 32.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            frames.push_back(Sprite{path + "#" + std::to_string(r * columns + c), fw, fh, c * fw, r * fh});
    return frames;
}

Sprite FileResources::LoadSprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    std::string sheet;
    int frame = 0;
    if (SplitFramePath(path, sheet, frame)) {
        const auto& frames = SheetFrames(sheet);
        Sprite sprite = frame < static_cast<int>(frames.size()) ? frames[static_cast<size_t>(frame)] : Sprite{};
        if (!sprite) Log::Warn("sprite frame missing: {}", path);
        sprites_[path] = sprite;
        return sprite;
    }
    Sprite sprite;
    fs::path p = Find(path, {".png"});
    if (p.empty() || !ReadPngSize(p, sprite.width, sprite.height)) {
        Log::Warn("sprite missing: {}", path);
        // A failed header read may already have stored sizes, so they are cleared too.
        sprite = {};
    } else {
        sprite.path = path;
    }
    sprites_[path] = sprite;
    return sprite;
}

std::vector<Sprite> FileResources::LoadFolder(const std::string& folder) {
    if (!SafePath(folder)) return {};
    // Keyed by number because directory order is unspecified and text order would put "10" before
    // "2".
    std::map<int, std::string> numbered;
    for (const auto& root : roots_) {
        std::error_code ec;
        for (fs::directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".png") continue;
            const std::string stem = it->path().stem().string();
            if (stem.empty() || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            // Keeps the first entry for a number, so an earlier root's picture is not replaced by
            // a later one's.
            numbered.try_emplace(std::stoi(stem), folder + "/" + stem);
        }
    }
    if (numbered.empty()) return SheetFrames(folder);
    std::vector<Sprite> out;
    out.reserve(numbered.size());
    for (const auto& [n, path] : numbered) out.push_back(LoadSprite(path));
    return out;
}

const Json* FileResources::Template(const std::string& path) {
    if (auto it = templates_.find(path); it != templates_.end()) return it->second.get();
    std::unique_ptr<Json> parsed;
    fs::path p = Find(path, {".json"});
    if (p.empty()) {
        Log::Warn("template missing: {}", path);
    } else {
        if (auto j = ParseJson(ReadWholeFile(p).value_or(""), path)) parsed = std::make_unique<Json>(std::move(*j));
    }
    // Taken before the move empties `parsed`. The Json stays at its heap address as the map grows,
    // so callers may hold the pointer while this object lives.
    const Json* result = parsed.get();
    templates_[path] = std::move(parsed);
    return result;
}

fs::path FileResources::SoundFile(const std::string& path) { return Find(path, {".wav", ".ogg"}); }

fs::path FileResources::SpriteFile(const std::string& path) {
    std::string sheet;
    int frame = 0;
    return Find(SplitFramePath(path, sheet, frame) ? sheet : path, {".png"});
}

bool ReadPngSize(const fs::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    // Covers the 8-byte signature, the chunk's length and type (at 12), then width (at 16) and
    // height (at 20).
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, h) || std::string_view(reinterpret_cast<char*>(h + 12), 4) != "IHDR") return false;
    // PNG stores numbers high byte first: 00 00 01 40 is 320. A value with the top bit set turns
    // negative and fails the check below.
    auto be32 = [](const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; };
    width = be32(h + 16);
    height = be32(h + 20);
    return width > 0 && height > 0;
}

std::vector<fs::path> DefaultResourceRoots() {
    std::vector<fs::path> roots;
    // A non-empty variable replaces the built-in roots entirely; an empty one counts as unset.
    // "/a:/b" gives /a, then /b.
    if (const char* env = std::getenv("QUORVANE_ASSETS"); env && *env) {
        std::string_view s(env);
        while (!s.empty()) {
            size_t c = s.find(':');
            roots.emplace_back(std::string(s.substr(0, c)));
            if (c == std::string_view::npos) break;
            s.remove_prefix(c + 1);
        }
        return roots;
    }
#ifdef QUORVANE_SOURCE_ASSETS
    roots.emplace_back(QUORVANE_SOURCE_ASSETS);
#endif
#ifdef QUORVANE_GENERATED_ASSETS
    roots.emplace_back(QUORVANE_GENERATED_ASSETS);
#endif
    return roots;
}

}  // namespace qv
