#pragma once
// Whole-file reads, for the stores and resources that take a file as one text.
#include <filesystem>
#include <optional>
#include <string>

namespace qv {

// The bytes of the file at p, exactly as stored (no newline translation).
// nullopt when it cannot be opened or a read fails part-way (a folder, a
// vanished file, an I/O error): an empty text always means an empty file.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& p);

}  // namespace qv
