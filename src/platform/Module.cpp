#include "platform/Module.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/Log.h"

namespace qv {

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        Log::Error("modules: cannot tell where the executable is: {}", ec.message());
        return {};
    }
    return exe.parent_path();
}

void* LoadModuleEntry(const std::string& file, const char* entry, std::string& error) {
    std::filesystem::path path(file);
    if (!path.has_parent_path()) {
        const std::filesystem::path dir = ExecutableDir();
        if (dir.empty()) {
            error = "cannot load " + file + ": the executable's folder is unknown";
            return nullptr;
        }
        path = dir / path;
    }
    // Never closed (see the header), and never made global: its symbols stay its own.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The loader's message names the file in most cases; the caller's line must.
        const char* reason = ::dlerror();
        const std::string why = reason ? reason : "unknown error";
        error = why.find(path.string()) == std::string::npos ? path.string() + ": " + why : why;
        return nullptr;
    }
    void* symbol = ::dlsym(handle, entry);
    if (!symbol) {
        error = path.string() + ": no entry point " + entry;
        return nullptr;
    }
    return symbol;
}

}  // namespace qv
