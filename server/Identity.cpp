/*
 * Turns a user id into two one-way forms: a keyed public alias and an unkeyed hash for storage.
 * The alias key comes from a file that is created on first use and then read back, so a new key
 * and an existing one pass through the same trimming and length check. Both derivations are
 * deterministic, so a changed key file changes every alias but leaves the stored hashes as they
 * were.
 */
#include "Identity.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "online/Protocol.h"
#include "platform/Files.h"

namespace qv::server {
namespace {

// Writes the high nibble first, two lowercase digits per byte: 0xAF becomes "af".
std::string Hex(const unsigned char* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[p[i] >> 4];
        out[2 * i + 1] = digits[p[i] & 15];
    }
    return out;
}

std::string Trim(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<AliasKey> AliasKey::LoadOrCreate(const std::string& path, std::string* why) {
    // O_EXCL: two servers starting at once never overwrite each other's key.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1) {
            ::close(fd);
            ::unlink(path.c_str());
            *why = "no secure random source";
            return std::nullopt;
        }
        const std::string text = Hex(bytes, sizeof bytes) + "\n";
        // A short write counts as failure, and fsync puts the key on disk before any alias can
        // depend on it.
        const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        ::close(fd);
        // A partial file left behind would make the next start take the EEXIST path and read it as
        // the key.
        if (!ok) {
            ::unlink(path.c_str());
            *why = "cannot write the alias key file " + path;
            return std::nullopt;
        }
    } else if (errno != EEXIST) {
        *why = "cannot create the alias key file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
        *why = "cannot read the alias key file " + path;
        return std::nullopt;
    }
    // The trimmed text itself is the secret; the hex is not decoded, so a created key is 64
    // characters long.
    std::string secret = Trim(*text);
    if (secret.size() < 32) {
        *why = "the alias key file " + path + " holds fewer than 32 characters";
        return std::nullopt;
    }
    return AliasKey(std::move(secret));
}

std::string AliasKey::Alias(std::string_view uid, int attempt) const {
    // The attempt number is part of the hashed message, so each retry for the same id gives an
    // unrelated alias.
    const std::string message = std::string(uid) + ":" + std::to_string(attempt);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &macLen);
    // 36^12 < 2^64: the first 8 bytes, reduced, give 12 base-36 digits.
    unsigned long long v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | mac[i];
    constexpr unsigned long long kSpace = 4738381338321616896ULL;  // 36^12
    v %= kSpace;
    std::string out(protocol::kIdLength, '0');
    // Fills from the last digit backwards, padding with the alphabet's first character: v = 37
    // ends in kIdAlphabet[1] twice.
    for (std::size_t i = protocol::kIdLength; i-- > 0;) {
        out[i] = protocol::kIdAlphabet[v % 36];
        v /= 36;
    }
    return out;
}

std::string UidHash(std::string_view uid) {
    static constexpr std::string_view kDomain = "quorvane-uid:";
    std::string message(kDomain);
    message += uid;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // Every request hashes its id: the digest is looked up once (a lookup
    // takes a lock every thread shares) and each thread keeps its context.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    struct Context {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        ~Context() { EVP_MD_CTX_free(ctx); }
    };
    thread_local Context context;
    // Initialising again resets the thread's context for reuse; if any step fails, the one-shot
    // call computes the same digest afresh.
    if (!sha256 || !context.ctx || !EVP_DigestInit_ex2(context.ctx, sha256, nullptr) ||
        !EVP_DigestUpdate(context.ctx, message.data(), message.size()) ||
        !EVP_DigestFinal_ex(context.ctx, digest, &len))
        EVP_Digest(message.data(), message.size(), digest, &len, EVP_sha256(), nullptr);
    // Keeps the first 16 of the 32 digest bytes, which gives 32 hex digits.
    return Hex(digest, 16);
}

}  // namespace qv::server
