#pragma once
// The key-value preference store. Set/Delete change memory only; Flush makes
// every change since the last flush durable before it returns; FlushSoon
// starts that and returns at once when the store writes on a thread of its
// own (the game's store: three syncs a write would stall the frame). A key's
// text is the whole file
// DIR/<key>.json, replaced atomically, so a kill at any moment leaves either
// the old or the new text readable, never a mix or an empty file.
//
// DIR/<key>.json.bak is the previous good copy. "Good" means a text this
// store wrote itself or one its reader vouched for (MarkGood: it loaded as a
// record); the backup never receives a copy of a file nobody checked, so an
// empty or foreign main file can never overwrite the last good backup. A main
// file that is not known good is kept aside (<key>.json.unknown-<time>)
// before it is replaced, never deleted. Every file written here is private to
// the user (mode 0600): the record holds the player's credential.
//
// Get, Set, Delete, MarkGood and the flushes are called from one thread (the
// game's main thread); the writer thread only ever touches the files of keys
// handed to it, and makes the texts of those set to be made later. The static
// helpers act on files directly: a caller must not point them at a key with
// writes in flight (Flush first).
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qv {

class IPreferenceStore {
public:
    // Makes a text on demand. It may run on a thread other than the one that
    // handed it over, so it reads only what it owns (a copy taken when it was
    // handed over), never state that the caller goes on changing.
    using TextMaker = std::function<std::string()>;

    virtual ~IPreferenceStore() = default;
    virtual std::optional<std::string> GetString(const std::string& key) = 0;
    virtual void SetString(const std::string& key, std::string value) = 0;
    // As SetString(key, make()), except that a store may call `make` later:
    // once at most, on the first thread that needs the text (its writer
    // thread, or the caller of GetString or Flush); never when the key is set
    // or deleted again before anyone needed it. This default calls it at once.
    virtual void SetStringLater(const std::string& key, TextMaker make) { SetString(key, make()); }
    virtual void DeleteKey(const std::string& key) = 0;
    virtual bool HasKey(const std::string& key) { return GetString(key).has_value(); }
    // Every change so far is durable on return (writes in flight included).
    // Returns false (and logs) when a write failed; the earlier file then
    // stays in place and the next flush tries again.
    virtual bool Flush() = 0;
    // Every change so far is on its way to the disk: a store with a writer
    // thread hands it over and returns at once (a failure is logged and
    // retried at the next flush of either kind); any other store flushes.
    virtual void FlushSoon() { Flush(); }
    // The reader checked `text`, read under `key`, and it is a valid value: a
    // store with backups may keep it as the previous good copy.
    virtual void MarkGood(const std::string& /*key*/, std::string_view /*text*/) {}
};

// Where a FilePreferenceStore does its file work.
enum class StoreWrites {
    OnCaller,        // Flush and FlushSoon write before they return
    OnWriterThread,  // FlushSoon hands the texts to a thread of the store's own
};

class FilePreferenceStore final : public IPreferenceStore {
public:
    // Creates the folder if needed and finishes a backup a kill interrupted.
    // Keys are restricted to [A-Za-z0-9_.-] so a key can never name a path
    // outside the folder.
    explicit FilePreferenceStore(std::filesystem::path dir, StoreWrites writes = StoreWrites::OnCaller);
    // Writes what is still pending (as Flush), then stops the writer thread.
    ~FilePreferenceStore() override;
    FilePreferenceStore(const FilePreferenceStore&) = delete;
    FilePreferenceStore& operator=(const FilePreferenceStore&) = delete;

    // Makes a text set to be made later if nobody has yet, or waits for the
    // writer making it (see SetStringLater).
    std::optional<std::string> GetString(const std::string& key) override;
    void SetString(const std::string& key, std::string value) override;
    // The text is made by the writer thread as it writes the key, unless a
    // GetString or Flush on the caller needs it first.
    void SetStringLater(const std::string& key, TextMaker make) override;
    void DeleteKey(const std::string& key) override;
    // Never makes a text: a key set to be made later is there.
    bool HasKey(const std::string& key) override;
    // Waits for a write in flight, then writes every pending key on the
    // calling thread, each at most once (making the texts not yet made).
    bool Flush() override;
    // With a writer thread: queues the latest text of each changed key and
    // wakes the writer. A key queued again before the writer took it keeps
    // only the newer text (a text to be made later is then never made), so
    // however often it is asked, a key costs one write in flight and one
    // waiting.
    void FlushSoon() override;
    void MarkGood(const std::string& key, std::string_view text) override;

    const std::filesystem::path& Dir() const { return dir_; }

    // Writes text to path atomically (temp file, fdatasync, rename, fsync
    // folder). When the text at path is one of `good` it becomes path + ".bak"
    // as the new text takes its place: by a hard link renamed onto the backup
    // right after the main file's rename (a copy written first where the file
    // system has no hard links), so the two never share their bytes. Any
    // other text there is kept aside first (KeepAside "unknown"). Exposed for
    // tests.
    static bool AtomicReplace(const std::filesystem::path& path, const std::string& text,
                              const std::vector<std::string>& good);

    // Writes text to path atomically and durably, mode 0600, no backup.
    static bool WriteDurably(const std::filesystem::path& path, const std::string& text);
    // fsync of a folder, so that renames in it are durable.
    static bool SyncFolder(const std::filesystem::path& dir);

    // Renames path to path + "." + tag + "-<its modification time, UTC
    // yyyyMMdd-HHmmss>" (with "-2", "-3"... when taken), mode 0600. Returns
    // the new file name, or "" (logged) when it could not be moved.
    static std::string KeepAside(const std::filesystem::path& path, std::string_view tag);
    // Copies `from` to `base` + "-<from's modification time>" (made unique the
    // same way), durably, mode 0600. Returns the new file name or "".
    static std::string KeepCopy(const std::filesystem::path& from, const std::filesystem::path& base);

    // Called on the writing thread before each key's write; tests hold the
    // writer with it. Set it while no write is in flight.
    std::function<void(const std::string& key)> beforeWrite;

private:
    // A key's text as the cache and the queue share it: given, or made once,
    // by the first thread that asks for it.
    class Text {
    public:
        explicit Text(std::string text) : text_(std::move(text)) {}
        explicit Text(TextMaker make) : make_(std::move(make)) {}
        const std::string& Get();  // any thread; the text stays as it is once made

    private:
        std::once_flag made_;
        TextMaker make_;  // dropped once it has run, with the copy it holds
        std::string text_;
    };
    using TextPtr = std::shared_ptr<Text>;    // nullptr = no text (deleted or never written)
    using Batch = std::map<std::string, TextPtr>;
    static bool ValidKey(const std::string& key);
    std::filesystem::path PathOf(const std::string& key) const;
    // A kill between a replace's two renames leaves the old main file's text
    // linked under a temporary name: it becomes the backup here, at the start.
    void FinishBackups();
    void HandOver();  // dirty_ into queue_; needs mu_
    bool WriteKey(const std::string& key, const TextPtr& value);
    // Writes a batch taken from queue_ (the caller set writing_), then
    // requeues what failed and clears writing_. False when a write failed.
    bool WriteBatch(Batch batch, unsigned requestsAtStart);
    void WriterLoop();

    std::filesystem::path dir_;
    std::map<std::string, TextPtr> cache_;  // the keys read or set so far
    std::set<std::string> dirty_;  // changed since the last hand-over

    std::mutex mu_;  // guards what follows
    Batch queue_;    // the latest text of each key not yet taken for writing
    bool writing_ = false;  // a thread is writing a batch taken from queue_
    bool holding_ = false;  // the last batch failed: the writer waits for the next flush to retry
    bool stop_ = false;
    unsigned requests_ = 0;  // flushes asked for, so a failure knows whether one came since
    std::condition_variable wake_;     // for the writer: work, or stop
    std::condition_variable settled_;  // a batch ended
    // Per key, the texts known good: the last one written or vouched for and,
    // after a failed write, the text that write tried (it may have landed).
    std::map<std::string, std::vector<std::string>> good_;
    std::thread writer_;  // last: started once everything above exists
};

// Default data folder: $XDG_DATA_HOME/quorvane, else ~/.local/share/quorvane.
std::filesystem::path DefaultDataDir();

}  // namespace qv
