#pragma once
// A persistent singleton record kept as JSON text in the preference store.
//
// T provides:
//   static constexpr std::string_view kSaveKey;      the store key ("SaveData")
//   static std::optional<T> FromStoredText(std::string_view text, std::string* why);
//   std::string ToStoredText() const;
//
// The game binds the store once at start (Bind). Instance() loads lazily:
// no text (or an empty one) gives a record of defaults and writes nothing; a
// text that is not a valid record is kept aside, the previous good copy is
// loaded when there is one, else defaults, with one log line (RecoverUnreadable).
// Save() writes the shared record and flushes the store; Reset() wipes it.
// Everything runs on the main thread; nothing here is thread-safe.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
}  // namespace detail

template <class T>
class SavableSingleton {
public:
    // The store that Instance, Save and Reset use. Forgets a loaded instance so
    // the next Instance() reads from the new store. nullptr unbinds.
    static void Bind(IPreferenceStore* store) {
        Forget();
        s_store = store;
    }

    // The shared record; loads it on first access. Without a bound store the
    // record has defaults and cannot be saved (logged).
    static T& Instance() {
        if (!s_instance) s_instance = std::make_unique<T>(Load());
        return *s_instance;
    }
    static bool HasInstance() { return s_instance != nullptr; }

    // Writes the whole record under the key and flushes the store. Only the
    // shared instance saves: a record a caller kept across Reset() (or any
    // other copy) is refused, so an old record can never overwrite a newer
    // one. Returns false when nothing durable was written.
    bool Save() const {
        if (this != static_cast<const SavableSingleton*>(s_instance.get())) {
            Log::Warn("{}: only the shared record is saved; this one is stale", GetSaveKey());
            return false;
        }
        if (!s_store) {
            Log::Warn("{}: no preference store bound; not saved", GetSaveKey());
            return false;
        }
        s_store->SetString(GetSaveKey(), static_cast<const T*>(this)->ToStoredText());
        return s_store->Flush();
    }

    // Deletes the stored text (and its backup), flushes, and forgets the shared
    // instance: the next Instance() has all defaults. A record that a caller
    // still holds stays valid until ResetStatics() but is no longer shared.
    static void Reset() {
        if (s_store) {
            s_store->DeleteKey(GetSaveKey());
            s_store->Flush();
        }
        Forget();
    }

    // Back to the state before the game bound its store: no instance, no
    // store. For a new game (tests); references to old records become invalid.
    static void ResetStatics() {
        s_instance.reset();
        s_retired.clear();
        s_store = nullptr;
    }

private:
    static std::string GetSaveKey() { return std::string(T::kSaveKey); }

    static void Forget() {
        if (s_instance) s_retired.push_back(std::move(s_instance));
    }

    static T Load() {
        const std::string key = GetSaveKey();
        if (!s_store) {
            Log::Warn("{}: no preference store bound; starting from defaults", key);
            return T{};
        }
        const std::optional<std::string> text = s_store->GetString(key);
        if (!text || text->empty()) {
            Log::Info("{}: no saved record; starting a new one", key);
            return T{};
        }
        std::string why;
        if (auto record = T::FromStoredText(*text, &why)) return std::move(*record);
        auto good = detail::RecoverUnreadable(*s_store, key, *text, why, [](std::string_view t) {
            return T::FromStoredText(t, nullptr).has_value();
        });
        if (good) {
            if (auto record = T::FromStoredText(*good, nullptr)) return std::move(*record);
        }
        return T{};
    }

    static inline std::unique_ptr<T> s_instance;
    // Records forgotten by Reset or Bind, kept alive for callers that still hold them.
    static inline std::vector<std::unique_ptr<T>> s_retired;
    static inline IPreferenceStore* s_store = nullptr;
};

}  // namespace qv
