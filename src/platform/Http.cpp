/*
 * Percent-encodes text byte by byte and joins the encoded names and values into a form body.
 */
#include "platform/Http.h"

namespace qv {

std::string UrlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    // Unsigned, so that a byte from 0x80 up still gives two indices within 0..15; a space, 0x20,
    // becomes %20.
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string EncodeForm(const FormFields& fields) {
    std::string body;
    for (const auto& [k, v] : fields) {
        if (!body.empty()) body.push_back('&');
        body += UrlEncode(k);
        body.push_back('=');
        body += UrlEncode(v);
    }
    return body;
}

}  // namespace qv
