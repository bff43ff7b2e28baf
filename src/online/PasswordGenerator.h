#pragma once
// User ids. The id is the player's only credential, so it is drawn from the
// operating system's secure random source, never from a clock-seeded generator.
#include <string>
#include <string_view>

#include "online/Protocol.h"

namespace qv {

class PasswordGenerator {
public:
    static constexpr std::string_view passwordChars = protocol::kIdAlphabet;

    // `length` characters of passwordChars, each uniformly drawn; "" for a
    // length below 1. Reads only the OS random source. Never begins with the
    // prefix the server keeps for its practice opponents.
    static std::string GeneratePassword(int length);

private:
    static std::string Draw(std::size_t length);
};

}  // namespace qv
