// libFuzzer target: the saved-record reader on arbitrary text. Whatever it
// accepts must save, and the saved text must read back to the same text; the
// ability totals must rebuild from it without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/Ability.h"
#include "model/SaveData.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qv::MasterTables* tables = [] {
        qv::Log::SetSink([](qv::LogLevel, std::string_view) {});
        auto* t = new qv::MasterTables;
        // Tiny tables whose rows the record's numbers may or may not reach.
        (void)t->friends.LoadText("FriendNumber,SkillNumber\n0,5\n1,49\n", "f");
        (void)t->soubi.LoadText("SoubiNumber,AbilityNumber,Amount,AmountRate\n0,8,1,1\n", "s");
        (void)t->enemy.LoadText("AbilityNumber,AbilityAmount\n6,1\n", "e");
        (void)t->boss.LoadText("BossNumber,AbilityNumber,AbilityAmount\n0,10,1\n", "b");
        (void)t->hihou.LoadText("HihouNumber,AbilityNumber,HihouBonus,Amount,AmountRate\n0,7,0.5,1,1\n", "h");
        return t;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto record = qv::SaveData::FromStoredText(text, &why);
    if (!record) {
        if (why.empty()) __builtin_trap();  // every rejection says why
        return 0;
    }
    const std::string saved = record->ToStoredText();
    auto again = qv::SaveData::FromStoredText(saved, &why);
    if (!again || again->ToStoredText() != saved) __builtin_trap();
    qv::Ability::SetTotalAbility(*tables, *record);
    return 0;
}
