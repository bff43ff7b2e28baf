#pragma once
// A benchmark's scratch folder, base/qv-bench-NAME-PID: cleared when this is
// made (whoever writes creates it), removed when this goes, whichever way the
// benchmark leaves its scope. The process id keeps two runs side by side (two
// builds, two people) out of each other's folders. Declare it before what
// writes into it, so it outlives the writer.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qv::bench {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& name,
                        const std::filesystem::path& base = std::filesystem::temp_directory_path())
        : path_(base / ("qv-bench-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
    }
    ~ScratchDir() {
        std::error_code ec;  // a destructor must not throw; a leftover folder is the lesser harm
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qv::bench
