// libFuzzer target: the master-table loader on arbitrary text, for every row
// type. A load either fails with a located error or yields rows whose
// derived fields can be completed and checked without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/Masters.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        qv::Log::SetSink([](qv::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qv::MasterTables t;
    auto check = [](auto& table, std::string_view csv) {
        if (auto error = table.LoadText(csv, "fuzz")) {
            if (!table.All().empty()) __builtin_trap();  // a failed table is never half used
            (void)error->ToString();
        }
    };
    check(t.enemy, text);
    check(t.boss, text);
    check(t.friends, text);
    check(t.soubi, text);
    check(t.hihou, text);
    check(t.ability, text);
    for (auto& r : t.enemy.All()) r.SetNames();
    for (auto& r : t.boss.All()) {
        r.SetBoss();
        r.SetNames();
    }
    for (auto& r : t.friends.All()) r.DamageSetInit();
    (void)t.CheckRules();
    return 0;
}
