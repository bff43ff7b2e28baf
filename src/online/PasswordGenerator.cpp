#include "online/PasswordGenerator.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

#include "platform/Log.h"

namespace qv {
namespace {

// Fills buf from getrandom(2); std::random_device (also the OS source on
// Linux) only if the system call is missing.
void SecureBytes(unsigned char* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = getrandom(buf + got, n - got, 0);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (got < n) {
        Log::Warn("getrandom unavailable; using std::random_device");
        std::random_device rd;
        for (; got < n; ++got) buf[got] = static_cast<unsigned char>(rd());
    }
}

}  // namespace

std::string PasswordGenerator::GeneratePassword(int length) {
    std::string out;
    if (length < 1) return out;
    do {
        out = Draw(static_cast<std::size_t>(length));
        // The server reserves this prefix for its practice opponents.
    } while (protocol::IsPracticeId(out));
    return out;
}

std::string PasswordGenerator::Draw(std::size_t length) {
    std::string out;
    out.reserve(length);
    constexpr unsigned kChars = passwordChars.size();   // 36
    constexpr unsigned kLimit = 256 / kChars * kChars;  // 252: bytes above are redrawn, so every index is equally likely
    unsigned char buf[64];
    while (out.size() < length) {
        SecureBytes(buf, sizeof buf);
        for (unsigned char b : buf) {
            if (b >= kLimit) continue;
            out.push_back(passwordChars[b % kChars]);
            if (out.size() == length) break;
        }
    }
    return out;
}

}  // namespace qv
