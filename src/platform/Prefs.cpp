#include "platform/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include "platform/Files.h"
#include "platform/Log.h"

namespace qv {
namespace fs = std::filesystem;

namespace {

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
    // The data and the size that reads it back; the name is made durable by
    // the folder's sync after the rename.
    return ::fdatasync(fd) == 0;
}

bool SyncDir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

constexpr mode_t kPrivate = 0600;

fs::path WithSuffix(fs::path p, const char* suffix) {
    p += suffix;
    return p;
}

// Writes text to tmp, mode 0600, synced. On failure no temp file is left.
bool WriteTemp(const fs::path& tmp, const std::string& text) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivate);
    if (fd < 0) return false;
    // A temp file left by an older build keeps its mode through O_TRUNC.
    bool ok = ::fchmod(fd, kPrivate) == 0;
    ok = WriteAllAndSync(fd, text) && ok;
    ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool WriteFileDurably(const fs::path& path, const std::string& text) {
    const fs::path tmp = WithSuffix(path, ".tmp");
    if (!WriteTemp(tmp, text)) return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

fs::path FolderOf(const fs::path& path) { return path.parent_path().empty() ? fs::path(".") : path.parent_path(); }

// The name under which the good text at `path` waits to become the backup: a
// hard link, made once the new text is synced. Those bytes were synced when
// they were written, and a main file is only ever replaced by a rename, never
// rewritten in place, so the link keeps them without a second write. The
// link becomes the backup right after the main file's rename, so the backup
// never shares its bytes with the main file: a tool that rewrites the main
// file in place cannot damage the backup with it.
constexpr const char* kLinkSuffix = ".bak.link.tmp";

bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The file's own modification time names a kept copy: the time the text was
// written is the useful one, and nothing here reads the clock.
std::string Stamp(const fs::path& p) {
    std::error_code ec;
    const auto ft = fs::last_write_time(p, ec);
    if (ec) return "unknown";
    const auto sys = std::chrono::file_clock::to_sys(ft);
    const std::time_t t = std::chrono::system_clock::to_time_t(sys);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}
}  // namespace

FilePreferenceStore::FilePreferenceStore(fs::path dir, StoreWrites writes) : dir_(std::move(dir)) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) Log::Error("cannot create data folder {}: {}", dir_.string(), ec.message());
    FinishBackups();
    if (writes == StoreWrites::OnWriterThread) writer_ = std::thread([this] { WriterLoop(); });
}

FilePreferenceStore::~FilePreferenceStore() {
    Flush();
    if (!writer_.joinable()) return;
    {
        std::lock_guard lock(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    writer_.join();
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

const std::string& FilePreferenceStore::Text::Get() {
    std::call_once(made_, [this] {
        if (!make_) return;
        text_ = make_();
        make_ = nullptr;
    });
    return text_;
}

std::optional<std::string> FilePreferenceStore::GetString(const std::string& key) {
    if (!ValidKey(key)) {
        Log::Warn("preference key rejected");
        return std::nullopt;
    }
    if (auto it = cache_.find(key); it != cache_.end()) {
        if (!it->second) return std::nullopt;
        return it->second->Get();
    }
    auto text = ReadWholeFile(PathOf(key));
    if (!text) {
        // The main file is missing when a crash hit after a text was kept aside and
        // before its replacement landed (or on a filesystem without atomic rename);
        // the backup is then the last good text.
        fs::path bak = PathOf(key);
        bak += ".bak";
        text = ReadWholeFile(bak);
    }
    cache_[key] = text ? std::make_shared<Text>(*text) : nullptr;
    return text;
}

void FilePreferenceStore::SetString(const std::string& key, std::string value) {
    if (!ValidKey(key)) {
        Log::Warn("preference key rejected");
        return;
    }
    cache_[key] = std::make_shared<Text>(std::move(value));
    dirty_.insert(key);
}

void FilePreferenceStore::SetStringLater(const std::string& key, TextMaker make) {
    if (!ValidKey(key)) {
        Log::Warn("preference key rejected");
        return;
    }
    cache_[key] = std::make_shared<Text>(std::move(make));
    dirty_.insert(key);
}

void FilePreferenceStore::DeleteKey(const std::string& key) {
    if (!ValidKey(key)) return;
    cache_[key] = nullptr;
    dirty_.insert(key);
}

bool FilePreferenceStore::HasKey(const std::string& key) {
    if (auto it = cache_.find(key); it != cache_.end()) return it->second != nullptr;
    return GetString(key).has_value();
}

bool FilePreferenceStore::WriteDurably(const fs::path& path, const std::string& text) {
    return WriteFileDurably(path, text) && SyncDir(FolderOf(path));
}

bool FilePreferenceStore::SyncFolder(const fs::path& dir) { return SyncDir(dir.empty() ? fs::path(".") : dir); }

namespace {
// base + "-<stamp of p>", with "-2", "-3"... when that name is taken.
std::string FreeName(const fs::path& p, const std::string& base) {
    const std::string stamped = base + "-" + Stamp(p);
    std::string target = stamped;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec); ++n) target = stamped + "-" + std::to_string(n);
    return target;
}
}  // namespace

std::string FilePreferenceStore::KeepAside(const fs::path& path, std::string_view tag) {
    const std::string target = FreeName(path, path.string() + "." + std::string(tag));
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        Log::Error("could not keep {} aside: {}", path.filename().string(), ec.message());
        return {};
    }
    ::chmod(target.c_str(), kPrivate);  // it may hold the player's credential
    SyncDir(FolderOf(path));
    return fs::path(target).filename().string();
}

std::string FilePreferenceStore::KeepCopy(const fs::path& from, const fs::path& base) {
    const auto text = ReadWholeFile(from);
    const std::string target = FreeName(from, base.string());
    if (!text || !WriteDurably(target, *text)) {
        Log::Error("could not keep a copy of {}", from.filename().string());
        return {};
    }
    return fs::path(target).filename().string();
}

bool FilePreferenceStore::AtomicReplace(const fs::path& path, const std::string& text,
                                        const std::vector<std::string>& good) {
    std::error_code ec;
    std::optional<std::string> backup;  // the good text now at path, to become the backup
    if (fs::exists(path, ec)) {
        auto old = ReadWholeFile(path);
        if (old && std::find(good.begin(), good.end(), *old) != good.end()) {
            backup = std::move(old);
        } else if (!old || *old != text) {
            // Nobody vouched for this text (changed behind the game's back,
            // never loaded, or unreadable): it must not become the backup, and
            // it is not ours to delete.
            const std::string kept = KeepAside(path, "unknown");
            if (kept.empty()) return false;
            Log::Warn("{} changed outside the game; kept that text as {}", path.filename().string(), kept);
        }
    }
    const fs::path tmp = WithSuffix(path, ".tmp");
    if (!WriteTemp(tmp, text)) return false;
    const fs::path bak = WithSuffix(path, ".bak");
    const fs::path link = WithSuffix(path, kLinkSuffix);
    bool linked = false;
    if (backup) {
        ::unlink(link.c_str());  // left by a kill; the store's start has dealt with it
        linked = ::link(path.c_str(), link.c_str()) == 0;
        if (linked) {
            ::chmod(link.c_str(), kPrivate);  // a vouched-for file of an older build may be 0644
        } else if (!WriteFileDurably(bak, *backup)) {
            // No hard links on this file system (FAT, some network shares),
            // or the link's name is taken: the backup is a copy, written as
            // carefully, before the main file moves on.
            ::unlink(tmp.c_str());
            return false;
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        if (linked) ::unlink(link.c_str());
        return false;
    }
    // One folder sync makes both renames durable. A crash that keeps the new
    // main file but not the backup's rename leaves the link, which the next
    // start makes the backup (FinishBackups).
    if (linked && ::rename(link.c_str(), bak.c_str()) != 0) return false;
    return SyncDir(FolderOf(path));
}

void FilePreferenceStore::FinishBackups() {
    std::error_code ec;
    bool moved = false;
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.ends_with(kLinkSuffix)) continue;
        const fs::path main = dir_ / name.substr(0, name.size() - std::string_view(kLinkSuffix).size());
        if (SameFile(e.path(), main)) {
            ::unlink(e.path().c_str());  // the kill came before the main file moved on: it still holds this text
        } else {
            // The main file moved on: this is the good text it held just before, newer than the backup.
            moved = ::rename(e.path().c_str(), WithSuffix(main, ".bak").c_str()) == 0 || moved;
        }
    }
    if (moved) SyncDir(dir_);
}

void FilePreferenceStore::MarkGood(const std::string& key, std::string_view text) {
    if (!ValidKey(key)) return;
    std::lock_guard lock(mu_);
    good_[key] = {std::string(text)};
}

void FilePreferenceStore::HandOver() {
    for (const std::string& key : dirty_) queue_[key] = cache_[key];
    dirty_.clear();
    ++requests_;
}

bool FilePreferenceStore::WriteKey(const std::string& key, const TextPtr& value) {
    bool ok;
    int err = 0;
    if (value) {
        const std::string& text = value->Get();
        std::vector<std::string> good;
        {
            std::lock_guard lock(mu_);
            good = good_[key];
        }
        ok = AtomicReplace(PathOf(key), text, good);
        err = errno;
        std::lock_guard lock(mu_);
        auto& known = good_[key];
        if (ok) {
            known = {text};
        } else {
            // The new text may have landed before the failure: it is ours
            // either way, so the next write may back it up.
            if (known.size() > 1) known.pop_back();
            known.push_back(text);
        }
    } else {
        std::error_code ec;
        fs::remove(PathOf(key), ec);
        fs::remove(WithSuffix(PathOf(key), ".bak"), ec);
        fs::remove(WithSuffix(PathOf(key), kLinkSuffix), ec);
        ok = SyncDir(dir_);
        err = errno;
        std::lock_guard lock(mu_);
        good_.erase(key);
    }
    if (!ok) Log::Error("could not write preference {}: {}", key, std::generic_category().message(err));
    return ok;
}

bool FilePreferenceStore::WriteBatch(Batch batch, unsigned requestsAtStart) {
    bool all = true;
    Batch failed;
    for (auto& [key, value] : batch) {
        if (beforeWrite) beforeWrite(key);
        if (!WriteKey(key, value)) {
            all = false;
            failed.emplace(key, std::move(value));
        }
    }
    std::lock_guard lock(mu_);
    // A failed text waits for the next flush, unless a newer one already does.
    for (auto& [key, value] : failed) queue_.try_emplace(key, std::move(value));
    writing_ = false;
    // A flush asked for while this batch was being written retries at once.
    holding_ = !all && requests_ == requestsAtStart;
    settled_.notify_all();
    if (!holding_ && !queue_.empty()) wake_.notify_one();
    return all;
}

void FilePreferenceStore::WriterLoop() {
    std::unique_lock lock(mu_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (!queue_.empty() && !holding_ && !writing_); });
        if (stop_) return;  // the destructor has flushed what was left
        Batch batch = std::exchange(queue_, {});
        writing_ = true;
        const unsigned requests = requests_;
        lock.unlock();
        WriteBatch(std::move(batch), requests);
        lock.lock();
    }
}

void FilePreferenceStore::FlushSoon() {
    if (!writer_.joinable()) {
        Flush();
        return;
    }
    {
        std::lock_guard lock(mu_);
        HandOver();
        if (queue_.empty()) return;
        holding_ = false;
    }
    wake_.notify_one();
}

bool FilePreferenceStore::Flush() {
    std::unique_lock lock(mu_);
    HandOver();
    settled_.wait(lock, [this] { return !writing_; });
    if (queue_.empty()) return true;
    Batch batch = std::exchange(queue_, {});
    writing_ = true;
    holding_ = false;
    const unsigned requests = requests_;
    lock.unlock();
    return WriteBatch(std::move(batch), requests);
}

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "quorvane";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/quorvane";
    return fs::path(".quorvane");
}

}  // namespace qv
