// Durable uploads under load, without HTTP: many threads each send one
// upload after another through the blocking SaveUpload (as a server thread
// per request would) into a seeded SQLite file on disk, for a fixed time.
// Prints uploads per second and the latency quantiles of one upload.
//
// Usage: bench_store_uploads [THREADS=256] [SECONDS=5] [PLAYERS=100000]
// The database lives under QV_BENCH_DIR (default: the temporary folder),
// which must be a disk, not tmpfs, for the flushes to mean anything.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../ScratchDir.h"
#include "BenchPlayers.h"
#include "Store.h"

namespace {

using namespace qv::server;
using Clock = std::chrono::steady_clock;

Upload MakeUpload(int i, int tap) { return qv::bench::BenchUpload(i, tap); }

int Arg(int argc, char** argv, int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; }

}  // namespace

int main(int argc, char** argv) {
    const int threads = Arg(argc, argv, 1, 256);
    const int seconds = Arg(argc, argv, 2, 5);
    const int players = Arg(argc, argv, 3, 100000);
    const char* base = std::getenv("QV_BENCH_DIR");
    qv::bench::ScratchDir dir("uploads", base ? std::filesystem::path(base) : std::filesystem::temp_directory_path());
    std::filesystem::create_directories(dir.path());
    std::string why;
    auto store =
        OpenStore("sqlite:" + (dir.path() / "bench.db").string(), AliasKey::FromSecret(std::string(40, 'k')), &why);
    if (!store) {
        std::fprintf(stderr, "bench_store_uploads: %s\n", why.c_str());
        return 1;
    }

    {
        std::atomic<int> next{0};
        std::vector<std::thread> seeders;
        for (int t = 0; t < 64; ++t)
            seeders.emplace_back([&] {
                for (int i = next++; i < players; i = next++) store->SaveUpload(MakeUpload(i, 0));
            });
        for (auto& t : seeders) t.join();
    }

    std::atomic<bool> go{false}, stop{false};
    std::vector<std::vector<std::uint32_t>> latencies(threads);  // microseconds
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::mt19937 gen(static_cast<unsigned>(t) * 7919u + 1u);
            std::uniform_int_distribution<int> pick(0, players - 1);
            auto& mine = latencies[t];
            mine.reserve(1 << 16);
            while (!go) std::this_thread::yield();
            for (int n = 1; !stop; ++n) {
                const Upload u = MakeUpload(pick(gen), n);
                const auto start = Clock::now();
                store->SaveUpload(u);
                mine.push_back(static_cast<std::uint32_t>(
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
            }
        });
    }
    const auto start = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& w : workers) w.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<std::uint32_t> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    const auto q = [&](double f) {
        return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(f * all.size()))] / 1000.0;
    };
    std::printf("uploads: %d threads, %d players, %.1f s: %.0f uploads/s, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                threads, players, elapsed, all.size() / elapsed, q(0.5), q(0.99), q(1.0));
    store.reset();  // closes the database before its folder goes
    return 0;
}
