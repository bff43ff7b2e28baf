#pragma once
// The list of everything the generator makes. Each job owns one resource path
// (and the files behind it) and draws from its own seed, derived from the run's
// seed and the path, so that jobs can run in any order or in parallel and still
// give the same bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Core.h"

namespace qv::assetgen {

struct OutFile {
    std::string rel;  // path below the output folder, with extension
    std::vector<uint8_t> bytes;
};

struct SoundStats {
    std::string rel;
    int samples = 0;
    int rate = 0;
    double peak = 0;  // of full scale
    double rms = 0;   // of full scale
};

class Output {
public:
    // Writes the art-size picture enlarged by `scale` as "<rel>.png".
    void Png(const std::string& rel, const Image& art, int scale);
    // Float samples in [-1, 1]; they are clamped and rounded to 16 bits.
    void Wav(const std::string& rel, const std::vector<float>& samples, int rate);
    void Text(const std::string& rel, const std::string& text);

    std::vector<OutFile> files;
    std::vector<Image> previews;  // art-size pictures for contact sheets
    std::vector<SoundStats> sounds;
};

struct Config {
    uint64_t seed = 1;
    std::string tablesDir;  // shipped tables; picture kinds follow row names when present
};

struct Job {
    std::string path;    // resource path, e.g. "Enemy/3/2", "Sound/SE/5"
    std::string family;  // group for listings and contact sheets
    std::function<void(Output&, uint64_t seed)> run;
};

std::vector<Job> BuildCatalog(const Config& cfg);

// Seed of one job.
uint64_t JobSeed(const Config& cfg, const std::string& path);

// The families of the catalogue, each a separate source file.
void AddCreatures(std::vector<Job>& jobs, const Config& cfg);
void AddPeople(std::vector<Job>& jobs, const Config& cfg);
void AddIcons(std::vector<Job>& jobs, const Config& cfg);
void AddInterface(std::vector<Job>& jobs, const Config& cfg);
void AddScenery(std::vector<Job>& jobs, const Config& cfg);
void AddSounds(std::vector<Job>& jobs, const Config& cfg);
void AddMusic(std::vector<Job>& jobs, const Config& cfg);

}  // namespace qv::assetgen
