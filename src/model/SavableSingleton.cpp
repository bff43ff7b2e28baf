#include "model/SavableSingleton.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "platform/Files.h"

namespace qv::detail {
namespace {
namespace fs = std::filesystem;

fs::path WithSuffix(fs::path p, std::string_view suffix) {
    p += std::string(suffix);
    return p;
}

std::string KeepAside(const fs::path& p) { return FilePreferenceStore::KeepAside(p, "corrupt"); }

constexpr std::size_t kHistoryLength = 3;

// Makes `text` entry .1 of the history, moving .1 to .2 and .2 to .3 (the
// oldest drops out). The new text is durable before anything moves and each
// move is one rename onto the next slot, so a kill at any step loses at most
// the oldest entry; a slot left empty by such a kill is filled, not skipped.
bool PushHistory(const fs::path& main, const std::string& text) {
    std::array<fs::path, kHistoryLength> slot;
    for (std::size_t i = 0; i < kHistoryLength; ++i) slot[i] = WithSuffix(main, "." + std::to_string(i + 1));
    const fs::path fresh = WithSuffix(main, ".1.new");
    if (!FilePreferenceStore::WriteDurably(fresh, text)) return false;
    std::error_code ec;
    if (fs::exists(slot[0], ec)) {
        std::size_t gap = 1;
        while (gap + 1 < kHistoryLength && fs::exists(slot[gap], ec)) ++gap;
        for (std::size_t j = gap; j >= 1; --j) {
            fs::rename(slot[j - 1], slot[j], ec);
            if (ec) return false;
        }
    }
    fs::rename(fresh, slot[0], ec);
    return !ec && FilePreferenceStore::SyncFolder(main.parent_path());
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
    const fs::path bak = WithSuffix(main, ".bak");
    std::error_code ec;
    // When the main file is missing the store read the backup, so the backup is the bad text.
    std::string keptMain = fs::exists(main, ec) ? KeepAside(main) : std::string();

    const std::optional<std::string> bakText = ReadWholeFile(bak);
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

bool RotateStartHistory(const fs::path& dir, const std::string& key,
                        const std::function<bool(std::string_view)>& loads,
                        const std::function<bool(std::string_view earlier, std::string_view later)>& continues) {
    const fs::path main = dir / (key + ".json");
    const auto mainText = ReadWholeFile(main);
    const auto bakText = ReadWholeFile(WithSuffix(main, ".bak"));
    const bool mainLoads = mainText && loads(*mainText);
    const bool bakLoads = bakText && loads(*bakText);

    std::vector<std::string> history;
    for (std::size_t i = 1; i <= kHistoryLength; ++i)
        if (auto t = ReadWholeFile(WithSuffix(main, "." + std::to_string(i)))) history.push_back(std::move(*t));
        else history.emplace_back();
    const auto held = [&](const std::string& t) { return std::find(history.begin(), history.end(), t) != history.end(); };

    std::vector<const std::string*> push;  // oldest first
    if (mainLoads) {
        if (bakLoads && *bakText != *mainText && !continues(*bakText, *mainText)) {
            // Another record took this one's place. Its last good copy is kept
            // for good (the history moves on with every start), once.
            const std::string base = main.string() + ".replaced";
            bool kept = false;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dir, ec))
                if (e.path().string().rfind(base, 0) == 0 && ReadWholeFile(e.path()) == *bakText) kept = true;
            if (!kept) {
                const std::string name = FilePreferenceStore::KeepCopy(WithSuffix(main, ".bak"), base);
                if (!name.empty())
                    Log::Warn("{} does not continue the previous record; kept that one as {}", main.filename().string(),
                              name);
            }
            if (!held(*bakText)) push.push_back(&*bakText);
        }
        push.push_back(&*mainText);
    } else if (bakLoads) {
        push.push_back(&*bakText);
    }
    bool changed = false;
    for (const std::string* t : push) {
        if (ReadWholeFile(WithSuffix(main, ".1")) == *t) continue;
        if (!PushHistory(main, *t)) {
            Log::Error("could not keep the start-up copy of {} in its history", key);
            return changed;
        }
        changed = true;
    }
    return changed;
}

}  // namespace qv::detail
