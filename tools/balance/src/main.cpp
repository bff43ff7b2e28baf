// quorvane-balance: projects the shipped tables stage by stage and writes
// balance.tsv and balance.png. A developer tool; see the README's "Balance".
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Report.h"
#include "platform/Log.h"

namespace {
void Usage() { std::fprintf(stderr, "usage: quorvane-balance [--out DIR] [--tables DIR]\n"); }
}  // namespace

int main(int argc, char** argv) {
    try {
        std::filesystem::path out = ".";
        std::optional<std::filesystem::path> tables;
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if ((a == "--out" || a == "--tables") && i + 1 < argc) {
                (a == "--out" ? out : tables.emplace()) = argv[++i];
            } else {
                Usage();
                return 2;
            }
        }
        // The loaders' own warnings matter on success (a table the game would
        // also complain about); on failure the one line below says it all.
        std::vector<std::string> logged;
        qv::Log::SetSink([&](qv::LogLevel, std::string_view line) { logged.emplace_back(line); });
        const auto start = std::chrono::steady_clock::now();
        const qv::balance::RunResult r = qv::balance::Run(out, tables);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        qv::Log::SetSink({});
        if (!r.ok) {
            std::fprintf(stderr, "quorvane-balance: %s\n", r.message.c_str());
            return 1;
        }
        for (const std::string& line : logged) std::fprintf(stderr, "%s\n", line.c_str());
        std::printf("%s (%.0f ms)\n", r.message.c_str(), ms);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvane-balance: %s\n", e.what());
        return 1;
    }
}
