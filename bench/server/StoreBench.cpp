// The store without HTTP: uploads through the group-commit writer (SQLite),
// and the reads the endpoints make, over a seeded population.
#include <benchmark/benchmark.h>

#include <atomic>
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

// Seeding and the random picks share this bound, so each uid the benchmarks ask for is already in
// the store.
constexpr int kPlayers = 100000;

std::string Uid(int i) { return qv::bench::BenchUid(i); }
Upload MakeUpload(int i, int tap) { return qv::bench::BenchUpload(i, tap); }

// One seeded SQLite store for the whole run. Its folder is removed at exit,
// after the store has closed the database.
struct SeededStore {
    // The folder has to be created first, since ScratchDir only clears its path. Without a store
    // no benchmark can run, so a failed open ends the process.
    SeededStore() {
        std::filesystem::create_directories(dir.path());
        std::string why;
        store = OpenStore("sqlite:" + (dir.path() / "bench.db").string(), AliasKey::FromSecret(std::string(40, 'k')),
                          &why);
        if (!store) std::abort();
        std::vector<std::thread> seeders;
        std::atomic<int> next{0};
        // The seeders share one counter, so each player is uploaded exactly once. Many threads are
        // used so that uploads waiting at the same time can share a commit. Each thread stops on
        // its first number past the end, leaving the counter at 100064.
        for (int t = 0; t < 64; ++t)
            seeders.emplace_back([&] {
                for (int i = next++; i < kPlayers; i = next++) store->SaveUpload(MakeUpload(i, i));
            });
        for (auto& t : seeders) t.join();
    }
    // Must stay declared before the store, so that it is destroyed after it.
    qv::bench::ScratchDir dir{"store"};
    std::unique_ptr<IStore> store;
};

IStore& Store() {
    // The first caller seeds while other benchmark threads wait on the static's initialization.
    // This happens before their timed loops. Later benchmarks reuse the same store, including what
    // BM_Upload wrote.
    static SeededStore seeded;
    return *seeded.store;
}

void BM_Upload(benchmark::State& state) {
    IStore& store = Store();
    // Seeded by thread index, so threads draw different players, yet each run repeats the same
    // sequences.
    std::mt19937 gen(static_cast<unsigned>(state.thread_index()) * 7919u + 1u);
    std::uniform_int_distribution<int> pick(0, kPlayers - 1);
    for (auto _ : state) benchmark::DoNotOptimize(store.SaveUpload(MakeUpload(pick(gen), pick(gen))));
    state.SetItemsProcessed(state.iterations());
}
// Wall time is used because an upload mostly waits for its commit, which CPU time would not show.
BENCHMARK(BM_Upload)->Threads(1)->Threads(64)->Threads(256)->UseRealTime();

void BM_FindOwner(benchmark::State& state) {
    IStore& store = Store();
    std::mt19937 gen(static_cast<unsigned>(state.thread_index()) + 3u);
    std::uniform_int_distribution<int> pick(0, kPlayers - 1);
    for (auto _ : state) benchmark::DoNotOptimize(store.FindOwner(Uid(pick(gen))));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindOwner)->Threads(1)->Threads(8)->UseRealTime();

void BM_Ranking(benchmark::State& state) {
    IStore& store = Store();
    for (auto _ : state) benchmark::DoNotOptimize(store.Ranking(100));
}
BENCHMARK(BM_Ranking);

void BM_NearAndRank(benchmark::State& state) {
    IStore& store = Store();
    std::mt19937_64 gen(5);
    for (auto _ : state) {
        // One iteration covers both calls, each with its own draw from 0 to 199, so the figure is
        // their sum.
        benchmark::DoNotOptimize(store.Near(static_cast<std::int64_t>(gen() % 200), 16, gen()));
        benchmark::DoNotOptimize(store.CountAbove(static_cast<std::int64_t>(gen() % 200)));
    }
}
BENCHMARK(BM_NearAndRank);

}  // namespace

BENCHMARK_MAIN();
