#pragma once
// A bare engine on the headless backend with resources from the given roots.
#include <unistd.h>

#include <filesystem>

#include "platform/Engine.h"
#include "platform/headless/Headless.h"

namespace qv::test {

// Physics: the world lent to the engine (a stand-in that records bodies, for
// the field's tests; no contacts by default).
template <class Physics>
struct EngineFixtureWith {
    virtual ~EngineFixtureWith() = default;
    explicit EngineFixtureWith(std::vector<std::filesystem::path> roots = DefaultResourceRoots(),
                           std::filesystem::path prefsDir = std::filesystem::temp_directory_path() /
                                                            ("qv-engine-test-" + std::to_string(::getpid())))
        : resources(std::move(roots)), prefs(std::move(prefsDir)),
          engine(Services{resources, prefs, backend.audioImpl, http, backend.deviceImpl, backend.adsImpl,
                          backend.adsImpl, physics},
                 7) {}

    // Steps n frames of dt game seconds.
    void Step(int n = 1, float dt = 1.0f / 48) {
        for (int i = 0; i < n; ++i) {
            backend.now += dt;
            engine.Frame(dt, backend.now);
        }
    }

    HeadlessBackend backend;
    FakeHttpClient http;
    FileResources resources;
    FilePreferenceStore prefs;
    Physics physics;
    Engine engine;
};

struct EngineFixture : EngineFixtureWith<NullPhysics> {
    using EngineFixtureWith::EngineFixtureWith;
};

}  // namespace qv::test
