/*
 * Packs finished pictures, samples and text into file bytes held in memory, and gathers the job
 * list. A job's callback is handed an Output, and each call on it adds one file; pictures and
 * sounds also leave a record for contact sheets and level figures.
 */
#include "Catalog.h"

#include <algorithm>
#include <cmath>

namespace qv::assetgen {

void Output::Png(const std::string& rel, const Image& art, int scale) {
    files.push_back({rel + ".png", EncodePng(scale > 1 ? art.Upscale(scale) : art)});
    previews.push_back(art);
}

void Output::Wav(const std::string& rel, const std::vector<float>& samples, int rate) {
    std::vector<int16_t> pcm(samples.size());
    double peak = 0, sum = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = std::clamp(samples[i], -1.0f, 1.0f);
        pcm[i] = int16_t(std::lround(v * 32767.0f));
        // Measured after rounding, against 32768, so a sample of 1.0 reports 32767/32768, just
        // under 1.
        peak = std::max(peak, std::fabs(double(pcm[i])) / 32768.0);
        sum += double(pcm[i]) * pcm[i];
    }
    SoundStats st{rel + ".wav", int(samples.size()), rate, peak,
                  samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size())) / 32768.0};
    sounds.push_back(st);
    files.push_back({rel + ".wav", EncodeWav(pcm, rate)});
}

void Output::Text(const std::string& rel, const std::string& text) {
    files.push_back({rel, std::vector<uint8_t>(text.begin(), text.end())});
}

uint64_t JobSeed(const Config& cfg, const std::string& path) {
    // An odd multiplier and the hash steps are all reversible, so for one path two run seeds never
    // give the same h.
    uint64_t h = HashString(path, 1469598103934665603ull ^ (cfg.seed * 0x9E3779B97F4A7C15ull));
    Rng r(h);
    return r.Next();
}

std::vector<Job> BuildCatalog(const Config& cfg) {
    std::vector<Job> jobs;
    AddCreatures(jobs, cfg);
    AddPeople(jobs, cfg);
    AddIcons(jobs, cfg);
    AddInterface(jobs, cfg);
    AddScenery(jobs, cfg);
    AddSounds(jobs, cfg);
    AddMusic(jobs, cfg);
    return jobs;
}

}  // namespace qv::assetgen
