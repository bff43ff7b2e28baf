#include "platform/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace qv {
namespace fs = std::filesystem;

namespace {
// Resource paths come from layouts, tables and saved numbers: refuse anything
// that could step outside the resource roots.
bool SafePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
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

fs::path FileResources::Find(const std::string& path, std::initializer_list<const char*> exts) const {
    if (!SafePath(path)) {
        Log::Warn("resource path rejected: {}", path);
        return {};
    }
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
    fs::path p = Find(path, {".csv", ".txt", ".json", ""});
    if (p.empty()) {
        Log::Warn("text resource missing: {}", path);
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Sprite FileResources::LoadSprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    Sprite sprite;
    fs::path p = Find(path, {".png"});
    if (p.empty() || !ReadPngSize(p, sprite.width, sprite.height)) {
        Log::Warn("sprite missing: {}", path);
        sprite = {};
    } else {
        sprite.path = path;
    }
    sprites_[path] = sprite;
    return sprite;
}

std::vector<Sprite> FileResources::LoadFolder(const std::string& folder) {
    if (!SafePath(folder)) return {};
    std::map<int, std::string> numbered;
    for (const auto& root : roots_) {
        std::error_code ec;
        for (fs::directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".png") continue;
            const std::string stem = it->path().stem().string();
            if (stem.empty() || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            numbered.try_emplace(std::stoi(stem), folder + "/" + stem);
        }
    }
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
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        if (auto j = ParseJson(s.str(), path)) parsed = std::make_unique<Json>(std::move(*j));
    }
    const Json* result = parsed.get();
    templates_[path] = std::move(parsed);
    return result;
}

fs::path FileResources::SoundFile(const std::string& path) { return Find(path, {".wav", ".ogg"}); }

fs::path FileResources::SpriteFile(const std::string& path) { return Find(path, {".png"}); }

bool ReadPngSize(const fs::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, h) || std::string_view(reinterpret_cast<char*>(h + 12), 4) != "IHDR") return false;
    auto be32 = [](const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; };
    width = be32(h + 16);
    height = be32(h + 20);
    return width > 0 && height > 0;
}

std::vector<fs::path> DefaultResourceRoots() {
    std::vector<fs::path> roots;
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
