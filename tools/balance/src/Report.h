#pragma once
// What the balance tool writes: the projection as a tab-separated table and
// as a chart, and the whole run (tables in, two files out) for main and tests.
#include <filesystem>
#include <optional>
#include <string>

#include "Core.h"
#include "Projection.h"

namespace qv::balance {

// The table text: '#' comment lines (what was cut, what the columns mean),
// one header line, one line per row. Numbers in plain scientific form.
std::string Tsv(const Projection& p);

// The chart: big numbers on a log axis over the road, the hero level and
// the defeats that pay for it in two panels below.
inline constexpr int kChartWidth = 1600, kChartHeight = 1000;
assetgen::Image Chart(const Projection& p);

struct RunResult {
    bool ok = false;
    std::string message;  // the paths written, or what went wrong (one line)
};

// Loads the six tables (from `tablesDir`, a folder holding the tables' CSV
// files, or the game's own resource roots when empty), projects, and writes
// balance.tsv and balance.png into outDir (made when missing). Never throws.
RunResult Run(const std::filesystem::path& outDir, const std::optional<std::filesystem::path>& tablesDir,
              int endlessCap = kDefaultEndlessCap);

}  // namespace qv::balance
