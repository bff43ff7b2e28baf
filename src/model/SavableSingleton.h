#pragma once
// A persistent singleton record kept as JSON text in the preference store.
//
// T provides:
//   static constexpr std::string_view kSaveKey;      the store key ("SaveData")
//   static std::optional<T> FromStoredText(std::string_view text, std::string* why);
//   std::string ToStoredText() const;   reads the record alone: the store
//                                may call it on its own thread, on a copy
//   std::size_t BoundLoaded();   brings a loaded record within what the game
//                                can reach (logs each change, returns their count)
//   static bool Continues(const T& earlier, const T& later);   later can have
//                                grown out of earlier by play
//
// The game binds the store once at start (Bind). Instance() loads lazily:
// no text gives a record of defaults and writes nothing; a text that is not a
// valid record (an empty or blank one included) is kept aside, the previous
// good copy is loaded when there is one, else defaults, with one log line
// (RecoverUnreadable). A text that loads is vouched for to the store
// (MarkGood), so that only such texts ever become its backup.
// Save() stores the shared record: at once, or, bound with
// SaveTiming::EndOfFrame (the game), as a request that FlushRequested serves
// once at the end of the frame, however many saves the frame asked for.
// Reset() wipes it. RotateStartHistory keeps the record of the last three
// starts beside it. Everything runs on the main thread; nothing here is
// thread-safe. The store may write on a thread of its own, and make the text
// there too, from a copy of the record taken when FlushRequested runs.
// The shared record and its binding live in a SavableSlot<T> of the running
// game (T::Slot()), so a new game starts with no record and no store.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace qv {

namespace detail {
// A stored text under `key` did not load (`why`). Keeps it aside: with the
// file store the file <key>.json is renamed <key>.json.corrupt-<its time>
// (UTC, yyyyMMdd-HHmmss) and <key>.json.bak is tried; with another store the
// text is copied to the key <key>.corrupt. Returns the good text to load, if
// any (it is also written back under `key`). Never deletes anything.
std::optional<std::string> RecoverUnreadable(IPreferenceStore& store, const std::string& key,
                                             std::string_view badText, std::string_view why,
                                             const std::function<bool(std::string_view)>& loads);

// The start-up history of the file store in `dir`: <key>.json.1, .2 and .3
// hold the record as it was at each of the last three starts, newest first.
// The record of this start is the main file if it loads, else the backup if
// it loads (what loading will use); when it equals .1 nothing moves, so
// starts on an unchanged bad record never push the good copies out. When the
// main file loads but does not continue the backup (`continues` false: another
// player's record, an empty one, one restored by hand), the backup is pushed
// first unless the history already holds it, and is also copied once to
// <key>.json.replaced-<time>, which no later start moves: a clean-loading bad
// record never costs the last good one. Returns true when the history changed.
bool RotateStartHistory(const std::filesystem::path& dir, const std::string& key,
                        const std::function<bool(std::string_view)>& loads,
                        const std::function<bool(std::string_view earlier, std::string_view later)>& continues);
}  // namespace detail

// When Save() reaches the store.
enum class SaveTiming {
    AtOnce,      // Save() writes the text and flushes the store before it returns
    EndOfFrame,  // Save() asks; FlushRequested() hands a copy of the record on
};

// What one game holds of a singleton record: the shared instance, the records
// forgotten by Reset or Bind (kept alive for callers that still hold them),
// the store binding and whether a save was asked for.
template <class T>
struct SavableSlot {
    std::unique_ptr<T> instance;
    std::vector<std::unique_ptr<T>> retired;
    IPreferenceStore* store = nullptr;
    SaveTiming timing = SaveTiming::AtOnce;
    bool requested = false;
};

template <class T>
class SavableSingleton {
public:
    // The store that Instance, Save and Reset use, and when Save reaches it.
    // A save still asked for goes to the old store first; then the loaded
    // instance is forgotten, so the next Instance() reads from the new store.
    // nullptr unbinds.
    static void Bind(IPreferenceStore* store, SaveTiming timing = SaveTiming::AtOnce) {
        FlushRequested();
        Forget();
        Held().store = store;
        Held().timing = timing;
    }

    // The shared record; loads it on first access. Without a bound store the
    // record has defaults and cannot be saved (logged).
    static T& Instance() {
        // One look-up of the slot, and the load out of line: the rules ask
        // for the record many times a frame.
        SavableSlot<T>& held = Held();
        if (!held.instance) [[unlikely]] LoadInto(held);
        return *held.instance;
    }
    static bool HasInstance() { return Held().instance != nullptr; }

    // Rotates the start-up history of the record in the data folder (see
    // detail::RotateStartHistory). The game calls it once at start, before the
    // first Instance(). Returns true when the history changed.
    static bool RotateStartHistory(const std::filesystem::path& dataDir) {
        return detail::RotateStartHistory(
            dataDir, GetSaveKey(), [](std::string_view t) { return T::FromStoredText(t, nullptr).has_value(); },
            [](std::string_view earlier, std::string_view later) {
                const auto a = T::FromStoredText(earlier, nullptr);
                const auto b = T::FromStoredText(later, nullptr);
                return a && b && T::Continues(*a, *b);
            });
    }

    // Stores the whole record under the key. Only the shared instance saves:
    // a record a caller kept across Reset() (or any other copy) is refused,
    // so an old record can never overwrite a newer one. AtOnce: writes the
    // text and flushes; returns false when nothing durable was written.
    // EndOfFrame: only marks the record; true means asked for, and the text
    // is the record as it stands when FlushRequested() runs. False (logged)
    // for a stale record or without a store, in either timing.
    bool Save() const {
        if (this != static_cast<const SavableSingleton*>(Held().instance.get())) {
            Log::Warn("{}: only the shared record is saved; this one is stale", GetSaveKey());
            return false;
        }
        if (!Held().store) {
            Log::Warn("{}: no preference store bound; not saved", GetSaveKey());
            return false;
        }
        if (Held().timing == SaveTiming::EndOfFrame) {
            Held().requested = true;
            return true;
        }
        Held().store->SetString(GetSaveKey(), static_cast<const T*>(this)->ToStoredText());
        return Held().store->Flush();
    }

    // Whether a save was asked for since the last FlushRequested().
    static bool SaveRequested() { return Held().requested; }

    // Serves the saves asked for since the last call: the record as it
    // stands now is stored once and the store starts flushing it (FlushSoon),
    // without waiting. The text is made from a copy, when and where the store
    // needs it (SetStringLater): changes to the record after this call never
    // reach that text. Returns true when a record was handed on. Changes
    // nothing when no save was asked for; a caller that needs the text
    // durable flushes the store after it.
    static bool FlushRequested() {
        // Called every frame and most frames asked for nothing: that test
        // stays inline, the hand-over out of line.
        SavableSlot<T>& held = Held();
        return held.requested && ServeRequest(held);
    }

    // Deletes the stored text (and its backup), flushes, and forgets the shared
    // instance: the next Instance() has all defaults. A save still asked for
    // is dropped: the wipe comes after it. A record that a caller still holds
    // stays valid while its game lives but is no longer shared.
    static void Reset() {
        Held().requested = false;
        if (Held().store) {
            Held().store->DeleteKey(GetSaveKey());
            Held().store->Flush();
        }
        Forget();
    }

private:
    static std::string GetSaveKey() { return std::string(T::kSaveKey); }

    static void Forget() {
        if (Held().instance) Held().retired.push_back(std::move(Held().instance));
    }

    [[gnu::noinline]] static bool ServeRequest(SavableSlot<T>& held) {
        held.requested = false;
        if (!held.instance || !held.store) return false;
        // Copying the record costs a small part of writing it as text, and a
        // store with a writer thread makes the text there.
        held.store->SetStringLater(GetSaveKey(), [record = T(*held.instance)] { return record.ToStoredText(); });
        held.store->FlushSoon();
        return true;
    }

    [[gnu::noinline]] static void LoadInto(SavableSlot<T>& held) { held.instance = std::make_unique<T>(Load()); }
    static T Load() {
        const std::string key = GetSaveKey();
        if (!Held().store) {
            Log::Warn("{}: no preference store bound; starting from defaults", key);
            return T{};
        }
        const std::optional<std::string> text = Held().store->GetString(key);
        if (!text) {
            Log::Info("{}: no saved record; starting a new one", key);
            return T{};
        }
        std::string why;
        if (auto record = T::FromStoredText(*text, &why)) {
            Held().store->MarkGood(key, *text);
            record->BoundLoaded();
            return std::move(*record);
        }
        // An empty file is a record that lost its text (a full disk, a sync
        // tool), not a new game: it is recovered like any other damage.
        if (text->find_first_not_of(" \t\r\n") == std::string::npos) why = text->empty() ? "empty" : "blank";
        auto good = detail::RecoverUnreadable(*Held().store, key, *text, why, [](std::string_view t) {
            return T::FromStoredText(t, nullptr).has_value();
        });
        if (good) {
            if (auto record = T::FromStoredText(*good, nullptr)) {
                record->BoundLoaded();
                return std::move(*record);
            }
        }
        return T{};
    }

    static SavableSlot<T>& Held() { return T::Slot(); }
};

}  // namespace qv
