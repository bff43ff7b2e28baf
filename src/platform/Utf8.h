#pragma once
// UTF-8 by code point. Every helper is one pass over the bytes it looks at,
// so a loop over a text built from them stays linear. Malformed means what
// Unicode says: a stray continuation byte, a cut-off sequence, an overlong
// form, a surrogate or a value past U+10FFFF.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv::utf8 {

inline constexpr char32_t kInvalid = 0xFFFFFFFF;  // what Decode gives for a malformed sequence
inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at s[i] (i < s.size()) and moves i past it. A
// malformed sequence gives kInvalid and moves i by one byte only, so that the
// next call resynchronises on the following byte.
constexpr char32_t Decode(std::string_view s, std::size_t& i) {
    const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) len = 2, cp = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) len = 3, cp = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) len = 4, cp = lead & 0x07;
    if (len == 0 || len > s.size() - i) {
        ++i;
        return kInvalid;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return kInvalid;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++i;
        return kInvalid;
    }
    i += len;
    return cp;
}

// Decode, with U+FFFD in place of a malformed byte.
constexpr char32_t Next(std::string_view s, std::size_t& i) {
    const char32_t cp = Decode(s, i);
    return cp == kInvalid ? kReplacement : cp;
}

// Code points in s; a malformed byte counts as one, as Next reads it.
constexpr std::size_t Count(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) Decode(s, i);
    return n;
}

// Whether all of s is well-formed UTF-8.
constexpr bool Valid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (Decode(s, i) == kInvalid) return false;
    return true;
}

// Appends cp in UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
inline void Append(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Removes the last code point of s (Backspace): the whole sequence when the
// text ends in a character, one byte when it ends in a malformed one.
inline void PopBack(std::string& s) {
    if (s.empty()) return;
    // A sequence is at most four bytes: its start is among the last four.
    std::size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t i = start;
    const bool whole = Decode(s, i) != kInvalid && i == s.size();
    s.resize(whole ? start : s.size() - 1);
}

}  // namespace qv::utf8
