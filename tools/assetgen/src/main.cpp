// quorvane-assetgen: draws every picture and synthesises every sound of the
// game into one folder. Same seed, same bytes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Catalog.h"

namespace fs = std::filesystem;
using namespace qv::assetgen;

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: quorvane-assetgen --out DIR [--seed N] [--tables DIR] [--only PREFIX]... [--jobs N]\n"
                 "                         [--stamp FILE] [--list] [--report] [--contact DIR]\n");
}

// Creates missing parent folders, then replaces any existing file. The folder error is not looked
// at, because opening the file fails in that case and reports it.
bool WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

// A sheet of many pictures at twice their art size, for looking at a family at once.
Image Contact(const std::vector<Image>& pics) {
    // Works in two passes: the first places each picture and finds the sheet's size, the second
    // draws, since the sheet cannot be created before its size is known.
    const int k = 2, maxW = 2400, pad = 4;
    int x = pad, y = pad, rowH = 0, w = 0;
    std::vector<std::pair<int, int>> at;
    for (const Image& p : pics) {
        int pw = p.W() * k, ph = p.H() * k;
        // Pictures fill a row until the next would pass maxW. Art 400 wide takes 800 here, so x
        // runs 4, 808, 1612 and the third picture starts a new row. The x > pad test keeps an
        // overwide picture from leaving an empty row before it.
        if (x + pw + pad > maxW && x > pad) x = pad, y += rowH + pad, rowH = 0;
        at.push_back({x, y});
        x += pw + pad;
        rowH = std::max(rowH, ph);
        w = std::max(w, x);
    }
    // The sheet is as wide as its widest row, not maxW. An empty list still gives a valid 1 by 8
    // image.
    Image sheet(std::max(w, 1), y + rowH + pad, Rgba{96, 104, 112, 255});
    for (size_t i = 0; i < pics.size(); ++i) sheet.Blit(pics[i].Upscale(k), at[i].first, at[i].second);
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    Config cfg;
    std::string out, stamp, contact;
    std::vector<std::string> only;
    bool list = false, report = false;
    // hardware_concurrency may return 0 when the count is unknown; the bounds turn that into 1 and
    // cap large machines at 8. --jobs can go past the cap.
    int jobsN = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the option's value and moves i past it, so the loop does not read it as an option.
        // At the end of the line it yields an empty string, which makes --jobs 1 and --only a
        // prefix that matches every path.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--out") out = next();
        else if (a == "--seed") cfg.seed = std::strtoull(next().c_str(), nullptr, 10);
        else if (a == "--tables") cfg.tablesDir = next();
        else if (a == "--only") only.push_back(next());
        else if (a == "--jobs") jobsN = std::max(1, std::atoi(next().c_str()));
        else if (a == "--stamp") stamp = next();
        else if (a == "--contact") contact = next();
        else if (a == "--list") list = true;
        else if (a == "--report") report = true;
        else {
            Usage();
            return 2;
        }
    }
    std::vector<Job> all = BuildCatalog(cfg), jobs;
    for (auto& j : all) {
        bool keep = only.empty();
        // rfind with position 0 can match only at the start, so this is a prefix test. Several
        // --only options add up: one match is enough.
        for (auto& o : only) keep |= j.path.rfind(o, 0) == 0;
        if (keep) jobs.push_back(std::move(j));
    }
    // Comes before the check for --out, so listing needs no output folder, and it shows the jobs
    // left after --only.
    if (list) {
        for (auto& j : jobs) std::printf("%s\t%s\n", j.family.c_str(), j.path.c_str());
        return 0;
    }
    if (out.empty()) {
        Usage();
        return 2;
    }

    auto t0 = std::chrono::steady_clock::now();
    // The shared counter hands out each job index once, so threads that finish early simply take
    // more jobs.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<uint64_t> bytes{0};
    std::mutex mu;
    // Sized before the threads start and not resized while they run: each worker writes only the
    // slot of its own job, which needs no lock.
    std::vector<std::vector<Image>> previews(contact.empty() ? 0 : jobs.size());
    std::vector<SoundStats> sounds;
    auto worker = [&]() {
        for (size_t i; (i = next++) < jobs.size();) {
            Output o;
            // The seed depends on the configuration and the job's path, not on its index or
            // thread, so --only and --jobs do not alter it.
            jobs[i].run(o, JobSeed(cfg, jobs[i].path));
            for (auto& f : o.files) {
                bytes += f.bytes.size();
                // A failed write is reported and remembered, but the remaining files and jobs
                // still run; the exit code is settled after the join.
                if (!WriteFile(fs::path(out) / f.rel, f.bytes)) {
                    std::fprintf(stderr, "assetgen: cannot write %s\n", (fs::path(out) / f.rel).c_str());
                    failed = true;
                }
            }
            if (!contact.empty()) previews[i] = std::move(o.previews);
            // The sound list is shared by the workers and grows, so appending needs the lock.
            // Entries arrive in finishing order, which is why the report sorts them by name.
            std::lock_guard<std::mutex> lock(mu);
            for (auto& s : o.sounds) sounds.push_back(s);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < jobsN; ++t) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    // Leaves before the report, the contact sheets and the stamp, so a stamp is not written for a
    // run in which a resource failed.
    if (failed) return 1;

    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "assetgen: %zu resources, %.1f MB in %.2f s\n", jobs.size(), double(bytes) / 1e6, secs);
    if (report) {
        std::sort(sounds.begin(), sounds.end(), [](auto& a, auto& b) { return a.rel < b.rel; });
        std::printf("%-24s %8s %8s %8s\n", "sound", "seconds", "peak dB", "rms dB");
        // Levels are decibels relative to 1.0: a peak of 0.5 prints as -6.02. The 1e-9 floor keeps
        // silence finite, at -180.
        for (auto& s : sounds)
            std::printf("%-24s %8.2f %8.2f %8.2f\n", s.rel.c_str(), double(s.samples) / s.rate,
                        20 * std::log10(std::max(1e-9, s.peak)), 20 * std::log10(std::max(1e-9, s.rms)));
    }
    if (!contact.empty()) {
        // In job order, whatever order the threads finished in.
        std::map<std::string, std::vector<Image>> sheets;
        for (size_t i = 0; i < jobs.size(); ++i)
            for (auto& p : previews[i]) sheets[jobs[i].family].push_back(std::move(p));
        // One sheet per family, named after it. The previews were moved into the sheets, so the
        // slots cannot be used again after this.
        for (auto& [fam, pics] : sheets) WriteFile(fs::path(contact) / (fam + ".png"), EncodePng(Contact(pics)));
    }
    if (!stamp.empty()) {
        std::string text = std::to_string(jobs.size()) + " resources\n";
        if (!WriteFile(stamp, std::vector<uint8_t>(text.begin(), text.end()))) return 1;
    }
    return 0;
}
