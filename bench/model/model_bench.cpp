// Costs per call of the model's hot and start-up paths.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../ScratchDir.h"
#include "BenchPairs.h"
#include "model/DamageSet.h"
#include "model/Masters.h"
#include "model/ModelState.h"
#include "model/SaveData.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace qv {
namespace {

template <class Op>
void RunPairs(benchmark::State& state, Op op) {
    const bench::Pairs pool = bench::MakePairs(777);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(pool.a[i & 1023], pool.b[i & 1023]));
        ++i;
    }
}

void BM_CalcPlus(benchmark::State& s) { RunPairs(s, DamageCalcMaster::CalcPlus); }
void BM_CalcMainasu(benchmark::State& s) { RunPairs(s, DamageCalcMaster::CalcMainasu); }
void BM_CalcBairitu(benchmark::State& s) {
    RunPairs(s, [](const DamageSet& a, const DamageSet&) { return DamageCalcMaster::CalcBairitu(a, 0.097f); });
}
void BM_CalcBool(benchmark::State& s) { RunPairs(s, DamageCalcMaster::CalcBool); }
void BM_CalcGage(benchmark::State& s) { RunPairs(s, DamageCalcMaster::CalcGage); }
void BM_CalcTani(benchmark::State& s) {
    RunPairs(s, [](const DamageSet& a, const DamageSet&) { return DamageCalcMaster::CalcTani(a); });
}
BENCHMARK(BM_CalcPlus);
BENCHMARK(BM_CalcMainasu);
BENCHMARK(BM_CalcBairitu);
BENCHMARK(BM_CalcBool);
BENCHMARK(BM_CalcGage);
BENCHMARK(BM_CalcTani);

// Every 100-entry array filled, as after the first-run set-up and long play.
SaveData FullRecord() {
    SaveData s;
    s.firstGameSceneBoolInt = 1;
    s.heroName = "勇者クォーヴェイン";
    s.userId = "aB3dE6gH9jK2";
    s.goldSet = {57, 123.456f};
    for (int i = 0; i < 100; ++i) {
        const auto u = static_cast<std::size_t>(i);
        s.friendDataList[u] = FriendData{1000 + i, i % 2, i};
        s.soubiDataList[u] = SoubiData{2, i};
        s.hihouDataList[u] = HihouData{2, i};
        s.bossKakeraList[u] = KakeraData{2, i * 3};
        s.areaBossKakeraList[u] = KakeraData{2, i * 5};
        s.stageNumberList[u] = 1000 * i;
        s.bossWinList[u] = 1;
        s.dropSoubiList[u] = 1;
    }
    for (int i = 0; i < 10; ++i) s.skillDataList[static_cast<std::size_t>(i)] = SkillData{25, 1700000000 + i};
    for (int i = 0; i < 100; ++i) s.soubiStokList.push_back(i % 40);
    return s;
}

void BM_WriteFullRecordText(benchmark::State& state) {
    const SaveData s = FullRecord();
    std::string out;
    for (auto _ : state) {
        out.clear();
        s.AppendStoredText(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_WriteFullRecordText)->Unit(benchmark::kMicrosecond);

void BM_ReadFullRecordText(benchmark::State& state) {
    const std::string text = FullRecord().ToStoredText();
    for (auto _ : state) benchmark::DoNotOptimize(SaveData::FromStoredText(text, nullptr));
}
BENCHMARK(BM_ReadFullRecordText)->Unit(benchmark::kMicrosecond);

// Save() as the game calls it: text, store, atomic replace with backup, fsync.
// The folder is taken from QV_BENCH_DIR (default the system temp folder), so
// the figure reflects that disk.
void BM_SaveFullRecordToFileStore(benchmark::State& state) {
    const char* env = std::getenv("QV_BENCH_DIR");
    const bench::ScratchDir dir("save", env ? std::filesystem::path(env) : std::filesystem::temp_directory_path());
    ModelState game;
    FilePreferenceStore store(dir.path());
    SaveData::Bind(&store);
    SaveData::Instance() = FullRecord();
    for (auto _ : state) benchmark::DoNotOptimize(SaveData::Instance().Save());
}
BENCHMARK(BM_SaveFullRecordToFileStore)->Unit(benchmark::kMicrosecond);

// The frame's share of an end-of-frame save, as the game asks for one: the
// record is copied and handed to the store, whose writer thread makes the
// text and writes it beside the frames (saves asked for faster than the disk
// takes them are merged there).
void BM_EndOfFrameSaveFullRecord(benchmark::State& state) {
    const char* env = std::getenv("QV_BENCH_DIR");
    const bench::ScratchDir dir("frame-save", env ? std::filesystem::path(env) : std::filesystem::temp_directory_path());
    ModelState game;
    FilePreferenceStore store(dir.path(), StoreWrites::OnWriterThread);
    SaveData::Bind(&store, SaveTiming::EndOfFrame);
    SaveData::Instance() = FullRecord();
    for (auto _ : state) {
        SaveData::Instance().Save();
        benchmark::DoNotOptimize(SaveData::FlushRequested());
    }
}  // the store's last write and its writer's join stay out of the time
BENCHMARK(BM_EndOfFrameSaveFullRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadAllTables(benchmark::State& state) {
    FileResources res(DefaultResourceRoots());
    for (auto _ : state) {
        MasterTables tables;
        if (auto error = tables.LoadAll(res)) {
            state.SkipWithError(error->ToString().c_str());
            break;
        }
        benchmark::DoNotOptimize(tables.enemy.Size());
    }
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
