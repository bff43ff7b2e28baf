#pragma once
// User ids are credentials: the server keeps only their hash and shows every
// other player a public alias of the same shape, derived with a secret key
// that lives in a file beside the database (never built in, never logged).
#include <optional>
#include <string>
#include <string_view>

namespace qv::server {

class AliasKey {
public:
    // Reads the key from `path`, creating it (32 random bytes as hex, mode
    // 0600) when the file does not exist. nullopt with *why on failure: an
    // unreadable file or a key shorter than 32 characters. The key itself is
    // never put into *why.
    static std::optional<AliasKey> LoadOrCreate(const std::string& path, std::string* why);
    // For tests.
    static AliasKey FromSecret(std::string secret) { return AliasKey(std::move(secret)); }

    // The public alias of a user id: 12 characters of 0-9a-z, a keyed hash
    // of the id and `attempt` (the next attempt is used when one is taken).
    std::string Alias(std::string_view uid, int attempt) const;

private:
    explicit AliasKey(std::string secret) : secret_(std::move(secret)) {}
    std::string secret_;
};

// The stored form of a user id (32 hex digits of SHA-256), so that a copy of
// the database holds no credential.
std::string UidHash(std::string_view uid);

}  // namespace qv::server
