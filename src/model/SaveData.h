#pragma once
// The one persistent record of a player, reached through SaveData::Instance().
//
// Stored under the key "SaveData" as one JSON object: keys in the order of the
// fields below, no white space, whole floats written with ".0", every
// character outside 32..126 escaped, firstLoginTime as "MM/dd/yyyy HH:mm:ss",
// goldSet as {"rate":..,"damage":..} and null for an empty per-item entry.
//
// Loading starts from a record of defaults and lets each key overwrite its
// field: missing keys keep their defaults, keys that name no field are
// ignored, an array takes the length found in the text, a null per-item entry
// stays empty. A text is not a valid record (and is recovered from the
// previous copy, see SavableSingleton) when it is not a JSON object (an empty
// text included) or a known key holds a value of the wrong type (a string for
// an int, a number out of 32-bit range, a non-finite float, a malformed date).
//
// After loading, BoundLoaded() pads arrays shorter than their default length
// (the rules index them up to it) and brings every value within what the game
// can reach (the table in SaveData.cpp), one log line per change: a damaged or
// edited record then neither hangs the start-up growth loops nor overflows a
// counter nor makes the server refuse its uploads.
#include <climits>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DamageSet.h"
#include "model/SavableSingleton.h"

namespace qv {

// Bounds of loaded values that other code depends on (the full table is in
// SaveData.cpp). The growth loops run once per level, so the level caps bound
// the start-up time.
struct SaveBounds {
    // Hero and friend levels. The richest opponent (the endless map's last
    // stage) pays gold about 1000^21400; the cheapest level growth (hero, no
    // reincarnation) needs about 932 000 levels to cost that even with a
    // factor of 10^300 to spare, a friend about 526 000.
    static constexpr int kLevelMax = 1000000;
    static constexpr int kSkillLevelMax = 30;   // the largest maxLevel of the skills
    static constexpr int kKyokaLevelMax = 100;  // friend enhancement
    // Treasure levels cost level + bonus stones each: a level past this would
    // have cost more stones than a 32-bit count of all stones ever earned.
    static constexpr int kHihouLevelMax = 65536;
    static constexpr int kStageMax = 999990;     // the endless map's last stage, the highest of all maps
    static constexpr int kTableRowsMax = 100;    // rows of a master table, entries of a per-item array
    static constexpr int kAvatarCount = 50;
    static constexpr int kLevelUpTaniMax = 201;  // the largest step of the level chooser ("MAX")
};

// a + b, held at the int range instead of overflowing (which would be
// undefined and, for a counter, turn progress negative).
constexpr int SaturatingAdd(int a, int b) {
    const long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : static_cast<int>(s);
}

// A local date and time, as stored; the zero date is 01/01/0001 00:00:00.
struct LocalDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    static LocalDateTime FromTm(const std::tm& t);
    // "MM/dd/yyyy HH:mm:ss", two-digit fields, four-digit year, 24-hour clock.
    std::string ToString() const;
    // The stored form above; nullopt unless it names a real date and time.
    static std::optional<LocalDateTime> Parse(std::string_view text);

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Per-item records: every field a 32-bit integer, default 0.
struct FriendData {
    int friendLevel = 0;      // 0 = not yet hired
    int isEnableBoolInt = 0;  // 0 attacks ("ON"), 1 switched off ("OFF")
    int kyokaLevel = 0;       // enhancement level 0..100
    friend bool operator==(const FriendData&, const FriendData&) = default;
};
struct SkillData {
    int skillLevel = 0;  // 0 = not learned
    int usedTime = 0;    // game-clock second at which the cool-down of the last use ends
    friend bool operator==(const SkillData&, const SkillData&) = default;
};
struct SoubiData {
    int showBoolInt = 0;  // new badge: 0 never shown, 1 shown, 2 seen
    int level = 0;        // 0 = not owned
    friend bool operator==(const SoubiData&, const SoubiData&) = default;
};
struct HihouData {
    int showBoolInt = 0;
    int level = 0;  // 0 = not owned
    friend bool operator==(const HihouData&, const HihouData&) = default;
};
struct KakeraData {
    int showBoolInt = 0;
    int kakera = 0;  // fragments collected
    friend bool operator==(const KakeraData&, const KakeraData&) = default;
};

// A fixed-length array of per-item records; an empty entry holds no record
// until the battle root's first-run set-up fills every entry.
template <class R>
using ItemList = std::vector<std::optional<R>>;

class SaveData : public SavableSingleton<SaveData> {
public:
    static constexpr std::string_view kSaveKey = "SaveData";
    // The running game's record slot (ModelState::record).
    static SavableSlot<SaveData>& Slot();

    // Fields in their stored order. Map numbers index stageNumberList and
    // bossKakeraList (map 14 is the endless map); friend, equipment and
    // treasure numbers are table rows; times are game-clock seconds.
    int firstGameSceneBoolInt = 0;
    int bgmVolume = 5;
    int seVolume = 5;
    int friendImageBoolInt = 1;
    int levelUpTani = 1;
    std::vector<int> tutorialBoolIntList = std::vector<int>(10, 0);
    int reviewBoolInt = 0;
    int koukokuAmount = 0;
    int beforeDougaKoukokuCount = -4;
    int dougaGetBoolInt = 0;
    int crystal = 0;
    int stone = 0;
    int whiteBall = 0;
    int preStageStone = 0;
    std::string userId;
    int oldPlayTime = 0;
    int taisenPlayTime = 0;
    int setBossNumber = 0;
    int isTaisenEndBoolInt = 0;
    LocalDateTime firstLoginTime;
    int isAreaBossKakeraEnabled = 0;
    int isTaisenEnableBoolInt = 0;
    int totalPlayTime = 0;
    int zakoGekihaCount = 0;
    int rareGekihaCount = 0;
    int superRareGekihaCount = 0;
    int ultraRareGekihaCount = 0;
    int bossGekihaCount = 0;
    int areaBossGekihaCount = 0;
    std::vector<int> pvpResultList = std::vector<int>(3, 0);  // fights, wins, time-out losses
    int totalDragonStone = 0;
    int preStageCount = 0;  // reincarnations
    std::string heroName = "HERO";
    int heroAvatarNumber = 0;
    int getAvatarAmount = 1;
    std::vector<int> heroAvatarGetBoolIntList = std::vector<int>(50, 0);
    std::vector<int> dropAvatorItemList = std::vector<int>(50, 0);
    std::vector<int> dropSoubiList = std::vector<int>(100, 0);
    ItemList<SoubiData> soubiDataList = ItemList<SoubiData>(100);
    std::vector<int> soubiSlotList = {-1, -10, -10, -10, -10};  // -10 locked, -1 empty, else worn item
    ItemList<HihouData> hihouDataList = ItemList<HihouData>(100);
    ItemList<KakeraData> bossKakeraList = ItemList<KakeraData>(100);      // by map number
    ItemList<KakeraData> areaBossKakeraList = ItemList<KakeraData>(100);  // by boss-table row
    int tapCount = 0;
    int totalTapCount = 0;
    int crystalGetCount = 500;
    int mugenStageMax = 0;
    DamageSet goldSet{0.0f, 100.0f};
    int heroLevel = 1;
    ItemList<FriendData> friendDataList = ItemList<FriendData>(100);
    ItemList<SkillData> skillDataList = ItemList<SkillData>(10);
    int nowMapNumber = 0;
    std::vector<int> stageNumberList = std::vector<int>(100, 0);
    std::vector<int> bossWinList = std::vector<int>(100, 0);  // by BossNumber; entry 3 opens reincarnation
    std::vector<int> soubiStokList;  // dropped equipment waiting to be collected

    // Test seed: map 15, stage 1 on every map, every boss-win entry 2 (not 1:
    // reincarnation opens while the map bosses stay). No game flow calls it.
    void AddData();

    // The stored text (see the top of this file). Reads this record and
    // nothing else (no table, no locale, no log): the store's writer thread
    // makes it from a copy while the game goes on.
    std::string ToStoredText() const;
    void AppendStoredText(std::string& out) const;
    // A record from a stored text; nullopt (with the reason in *why) when the
    // text is not a valid record. Values are as stored: see BoundLoaded.
    static std::optional<SaveData> FromStoredText(std::string_view text, std::string* why);

    // Pads short arrays to their default length and clamps every value to
    // what the game can reach (logging one line for each change, never the
    // user id). Returns the number of changes.
    std::size_t BoundLoaded();

    // True when `later` can have grown out of `earlier` by play: the same
    // player (or `earlier` had no id yet) and no fewer taps or seconds played.
    static bool Continues(const SaveData& earlier, const SaveData& later);

    // Every field in stored order, for the writer and the reader:
    // v(name, field) once per field.
    template <class Self, class V>
    static void VisitFields(Self& s, V&& v);
};

template <class Self, class V>
void SaveData::VisitFields(Self& s, V&& v) {
    v("firstGameSceneBoolInt", s.firstGameSceneBoolInt);
    v("bgmVolume", s.bgmVolume);
    v("seVolume", s.seVolume);
    v("friendImageBoolInt", s.friendImageBoolInt);
    v("levelUpTani", s.levelUpTani);
    v("tutorialBoolIntList", s.tutorialBoolIntList);
    v("reviewBoolInt", s.reviewBoolInt);
    v("koukokuAmount", s.koukokuAmount);
    v("beforeDougaKoukokuCount", s.beforeDougaKoukokuCount);
    v("dougaGetBoolInt", s.dougaGetBoolInt);
    v("crystal", s.crystal);
    v("stone", s.stone);
    v("whiteBall", s.whiteBall);
    v("preStageStone", s.preStageStone);
    v("userId", s.userId);
    v("oldPlayTime", s.oldPlayTime);
    v("taisenPlayTime", s.taisenPlayTime);
    v("setBossNumber", s.setBossNumber);
    v("isTaisenEndBoolInt", s.isTaisenEndBoolInt);
    v("firstLoginTime", s.firstLoginTime);
    v("isAreaBossKakeraEnabled", s.isAreaBossKakeraEnabled);
    v("isTaisenEnableBoolInt", s.isTaisenEnableBoolInt);
    v("totalPlayTime", s.totalPlayTime);
    v("zakoGekihaCount", s.zakoGekihaCount);
    v("rareGekihaCount", s.rareGekihaCount);
    v("superRareGekihaCount", s.superRareGekihaCount);
    v("ultraRareGekihaCount", s.ultraRareGekihaCount);
    v("bossGekihaCount", s.bossGekihaCount);
    v("areaBossGekihaCount", s.areaBossGekihaCount);
    v("pvpResultList", s.pvpResultList);
    v("totalDragonStone", s.totalDragonStone);
    v("preStageCount", s.preStageCount);
    v("heroName", s.heroName);
    v("heroAvatarNumber", s.heroAvatarNumber);
    v("getAvatarAmount", s.getAvatarAmount);
    v("heroAvatarGetBoolIntList", s.heroAvatarGetBoolIntList);
    v("dropAvatorItemList", s.dropAvatorItemList);
    v("dropSoubiList", s.dropSoubiList);
    v("soubiDataList", s.soubiDataList);
    v("soubiSlotList", s.soubiSlotList);
    v("hihouDataList", s.hihouDataList);
    v("bossKakeraList", s.bossKakeraList);
    v("areaBossKakeraList", s.areaBossKakeraList);
    v("tapCount", s.tapCount);
    v("totalTapCount", s.totalTapCount);
    v("crystalGetCount", s.crystalGetCount);
    v("mugenStageMax", s.mugenStageMax);
    v("goldSet", s.goldSet);
    v("heroLevel", s.heroLevel);
    v("friendDataList", s.friendDataList);
    v("skillDataList", s.skillDataList);
    v("nowMapNumber", s.nowMapNumber);
    v("stageNumberList", s.stageNumberList);
    v("bossWinList", s.bossWinList);
    v("soubiStokList", s.soubiStokList);
}

}  // namespace qv
