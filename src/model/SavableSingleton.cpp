#include "model/SavableSingleton.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv::detail {
namespace {
namespace fs = std::filesystem;

std::optional<std::string> ReadWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's own modification time names the kept copy: the rules never read
// the clock, and the time the bad text was written is the useful one anyway.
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

// Renames p to p + ".corrupt-<stamp>" (with "-2", "-3"... if taken); returns the new name or "".
std::string KeepAside(const fs::path& p) {
    const std::string base = p.string() + ".corrupt-" + Stamp(p);
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(p, target, ec);
    if (ec) {
        Log::Error("could not keep {} aside: {}", p.string(), ec.message());
        return {};
    }
    return fs::path(target).filename().string();
}

}  // namespace

std::optional<std::string> RecoverUnreadable(IPreferenceStore& store, const std::string& key,
                                             std::string_view badText, std::string_view why,
                                             const std::function<bool(std::string_view)>& loads) {
    auto* files = dynamic_cast<FilePreferenceStore*>(&store);
    if (!files) {
        // A store without files: keep the text under a side key, start afresh.
        store.SetString(key + ".corrupt", std::string(badText));
        store.Flush();
        Log::Error("saved record {} is unreadable ({}); kept it under {}.corrupt and started from defaults", key,
                   why, key);
        return std::nullopt;
    }

    const fs::path main = files->Dir() / (key + ".json");
    fs::path bak = main;
    bak += ".bak";
    std::error_code ec;
    // When the main file is missing the store read the backup, so the backup is the bad text.
    std::string keptMain = fs::exists(main, ec) ? KeepAside(main) : std::string();

    const std::optional<std::string> bakText = ReadWhole(bak);
    if (bakText && !bakText->empty() && loads(*bakText)) {
        // Write the good copy back as the record; the main file is gone, so the
        // store's atomic replace copies nothing over the backup.
        store.SetString(key, *bakText);
        store.Flush();
        Log::Error("saved record {} is unreadable ({}); kept it as {} and restored the previous copy {}", key, why,
                   keptMain.empty() ? std::string("-") : keptMain, bak.filename().string());
        return bakText;
    }
    const std::string keptBak = bakText ? KeepAside(bak) : std::string();
    Log::Error("saved record {} is unreadable ({}); kept it as {}{}{}; no readable previous copy, starting from defaults",
               key, why, keptMain.empty() ? std::string("-") : keptMain, keptBak.empty() ? "" : " and ", keptBak);
    return std::nullopt;
}

}  // namespace qv::detail
