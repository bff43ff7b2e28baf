#include "platform/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace qv {
namespace fs = std::filesystem;

namespace {
std::optional<std::string> ReadWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteAllAndSync(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0;
}

bool SyncDir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteFileDurably(const fs::path& path, const std::string& text) {
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAllAndSync(fd, text);
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}
}  // namespace

FilePreferenceStore::FilePreferenceStore(fs::path dir) : dir_(std::move(dir)) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) Log::Error("cannot create data folder {}: {}", dir_.string(), ec.message());
}

bool FilePreferenceStore::ValidKey(const std::string& key) {
    if (key.empty() || key == "." || key == "..") return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

fs::path FilePreferenceStore::PathOf(const std::string& key) const { return dir_ / (key + ".json"); }

std::optional<std::string> FilePreferenceStore::GetString(const std::string& key) {
    if (!ValidKey(key)) {
        Log::Warn("preference key rejected");
        return std::nullopt;
    }
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto text = ReadWhole(PathOf(key));
    if (!text) {
        // The main file may be missing only if a crash hit between the .bak copy and the
        // rename on a filesystem without atomic rename; the copy is then the last good text.
        fs::path bak = PathOf(key);
        bak += ".bak";
        text = ReadWhole(bak);
    }
    cache_[key] = text;
    return text;
}

void FilePreferenceStore::SetString(const std::string& key, std::string value) {
    if (!ValidKey(key)) {
        Log::Warn("preference key rejected");
        return;
    }
    cache_[key] = std::move(value);
    dirty_.insert(key);
}

void FilePreferenceStore::DeleteKey(const std::string& key) {
    if (!ValidKey(key)) return;
    cache_[key] = std::nullopt;
    dirty_.insert(key);
}

bool FilePreferenceStore::AtomicReplace(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        // The backup is written the same careful way, so it too is never half a file.
        auto old = ReadWhole(path);
        fs::path bak = path;
        bak += ".bak";
        if (old && !WriteFileDurably(bak, *old)) return false;
    }
    if (!WriteFileDurably(path, text)) return false;
    return SyncDir(path.parent_path().empty() ? fs::path(".") : path.parent_path());
}

bool FilePreferenceStore::Flush() {
    bool all = true;
    for (auto it = dirty_.begin(); it != dirty_.end();) {
        const std::string& key = *it;
        const auto& value = cache_[key];
        bool ok;
        if (value) {
            ok = AtomicReplace(PathOf(key), *value);
        } else {
            std::error_code ec;
            fs::remove(PathOf(key), ec);
            fs::path bak = PathOf(key);
            bak += ".bak";
            fs::remove(bak, ec);
            ok = SyncDir(dir_);
        }
        if (!ok) {
            Log::Error("could not write preference {}: {}", key, std::strerror(errno));
            all = false;
            ++it;  // stays dirty: the next flush tries again
        } else {
            it = dirty_.erase(it);
        }
    }
    return all;
}

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "quorvane";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/quorvane";
    return fs::path(".quorvane");
}

}  // namespace qv
