#pragma once
// A bare headless engine for the field's tests, with a physics world that
// remembers every body made and destroyed, and the field's session state.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "field/FieldState.h"
#include "platform/Engine.h"
#include "platform/headless/Headless.h"
#include "../platform/EngineFixture.h"

namespace qv::test {

// NullPhysics's movement, plus a record of the bodies.
class RecordingPhysics final : public IPhysics2D {
public:
    BodyId Create(const BodyDef& def) override {
        const BodyId id = inner.Create(def);
        live[id] = def;
        ++created;
        return id;
    }
    void Destroy(BodyId id) override {
        inner.Destroy(id);
        live.erase(id);
    }
    void SetVelocity(BodyId id, Vec2 v) override { inner.SetVelocity(id, v); }
    void SetPosition(BodyId id, Vec2 p) override { inner.SetPosition(id, p); }
    Vec2 Position(BodyId id) const override { return inner.Position(id); }
    void OnContact(BodyId id, ContactFn fn) override { contacts[id] = std::move(fn); }
    void Step(float dt) override { inner.Step(dt); }
    void Clear() override {
        inner.Clear();
        live.clear();
    }
    std::uint64_t Revision() const override { return inner.Revision(); }

    std::vector<BodyDef> LiveWithTag(const std::string& tag) const {
        std::vector<BodyDef> out;
        for (const auto& [id, def] : live)
            if (def.tag == tag) out.push_back(def);
        return out;
    }

    NullPhysics inner;
    std::map<BodyId, BodyDef> live;
    std::map<BodyId, ContactFn> contacts;
    int created = 0;
};

// The field's session slice lives before the engine and ends after it: the
// engine's teardown destroys field components that clear their statics.
struct FieldSlice {
    FieldState field;
};

struct FieldFixture : FieldSlice, EngineFixtureWith<RecordingPhysics> {
    explicit FieldFixture(std::vector<std::filesystem::path> roots = DefaultResourceRoots())
        : EngineFixtureWith(std::move(roots),
                            std::filesystem::temp_directory_path() / ("qv-field-test-" + std::to_string(::getpid()))) {}
};

}  // namespace qv::test
