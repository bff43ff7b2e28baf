#include "platform/Files.h"

#include <fstream>
#include <system_error>

namespace qv {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    std::error_code ec;
    // Only a hint: the file may grow or shrink while it is read.
    if (const auto size = std::filesystem::file_size(p, ec); !ec) text.reserve(static_cast<std::size_t>(size));
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace qv
