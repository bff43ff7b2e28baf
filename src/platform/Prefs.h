#pragma once
// The key-value preference store. Set/Delete change memory only; Flush makes
// every change since the last flush durable. A key's text is the whole file
// DIR/<key>.json, replaced atomically with the previous good copy kept as
// DIR/<key>.json.bak, so a kill at any moment leaves either the old or the new
// text readable, never a mix or an empty file.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace qv {

class IPreferenceStore {
public:
    virtual ~IPreferenceStore() = default;
    virtual std::optional<std::string> GetString(const std::string& key) = 0;
    virtual void SetString(const std::string& key, std::string value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual bool HasKey(const std::string& key) { return GetString(key).has_value(); }
    // Returns false (and logs) when a write failed; the earlier file then stays in place.
    virtual bool Flush() = 0;
};

class FilePreferenceStore final : public IPreferenceStore {
public:
    // Creates the folder if needed. Keys are restricted to [A-Za-z0-9_.-] so a
    // key can never name a path outside the folder.
    explicit FilePreferenceStore(std::filesystem::path dir);

    std::optional<std::string> GetString(const std::string& key) override;
    void SetString(const std::string& key, std::string value) override;
    void DeleteKey(const std::string& key) override;
    bool Flush() override;

    const std::filesystem::path& Dir() const { return dir_; }

    // Writes text to path atomically (temp file, fsync, rename, fsync folder),
    // first copying the current file to path + ".bak". Exposed for tests.
    static bool AtomicReplace(const std::filesystem::path& path, const std::string& text);

private:
    static bool ValidKey(const std::string& key);
    std::filesystem::path PathOf(const std::string& key) const;

    std::filesystem::path dir_;
    std::map<std::string, std::optional<std::string>> cache_;  // nullopt = deleted
    std::set<std::string> dirty_;
};

// Default data folder: $XDG_DATA_HOME/quorvane, else ~/.local/share/quorvane.
std::filesystem::path DefaultDataDir();

}  // namespace qv
