/*
 * Derives the damage and level prices of the hero and the friends from the saved levels, sells
 * level-ups and times the friends' attacks. The record holds levels and gold only; Init replays
 * the growth level by level into the hero's fields and the friend rows. A purchase takes two
 * steps: a Check call writes a quote into a LevelUpContent, and the matching LevelUp call applies
 * that quote as it stands, so the check must come first and be repeated after every change of gold
 * or level. Update runs each frame and passes due attacks to the battle panel.
 */
#include "battle/Characters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "battle/BattleUtil.h"
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "model/Ability.h"
#include "platform/Engine.h"

namespace qv {

using battle::A;
using battle::Item;
using battle::Record;
using DC = DamageCalcMaster;

namespace {
constexpr int kTenseiCap = 10000;

// Null as long as no battle root is registered; callers then do nothing or work with no friends.
MasterTables* Tables() { return CommonCanvas::s_CommonCanvas ? &CommonCanvas::s_CommonCanvas->tables : nullptr; }
}  // namespace

// The cap bounds what preStageCount adds to the rates below: at most 10000 / 1000 = 10 for damage
// and 10000 / 10000 = 1 for the hero's price. A count of 250 adds 0.25 and 0.025.
int Characters::TenseiTerm() { return std::min(Record().preStageCount, kTenseiCap); }

// i is the level being left, counted from 0, so i = 9 is the step to level 10. With BAISU_DAMAGE
// at 8 that step grows by 8e and the step to level 100 by 80e. The test for 99 must come first,
// since 99 also ends in 9.
float Characters::DamageBairitu(int i, float e) {
    if (i % 100 == 99) return e * BAISU_DAMAGE * 10.0f;
    if (i % 10 == 9) return e * BAISU_DAMAGE;
    return e;
}

// Same steps as the damage: with BAISU_GOLD at 3 the price rate is 3g on the way to level 10 and
// 30g on the way to level 100.
float Characters::GoldBairitu(int i, float g) {
    if (i % 100 == 99) return g * BAISU_GOLD * 10.0f;
    if (i % 10 == 9) return g * BAISU_GOLD;
    return g;
}

namespace {
float HeroDamageRate() { return Characters::HERO_DAMAGE_UP_RATE + static_cast<float>(Characters::TenseiTerm()) / 1000.0f; }
float HeroGoldRate() { return Characters::HERO_GOLD_UP_RATE + static_cast<float>(Characters::TenseiTerm()) / 10000.0f; }
float FriendDamageRate(const FriendMaster& f) {
    return f.DamageUpRate + static_cast<float>(Characters::TenseiTerm()) / 1000.0f;
}

// Full blocks of upCount levels; an upCount of 0 gives 0 instead of a division by zero. Level 25
// with upCount 10 gives 2, and the callers add 1, so the skill's power is 3 x SkillUpRate.
int SkillQuotient(int level, int upCount) { return upCount == 0 ? 0 : level / upCount; }
}  // namespace

const FriendMaster* Characters::Friend(int num) const {
    MasterTables* t = Tables();
    return t ? t->friends.Find(num) : nullptr;
}

// The friends come first because their skillPower has to be set before the ability totals are
// worked out, the same order FriendLevelUp keeps. The hero's growth reads no totals.
void Characters::Init() {
    FriendDataInit();
    if (MasterTables* t = Tables()) Ability::SetTotalAbility(*t);
    HeroInit();
}

// Starts from the fixed values each time, so it can be repeated. The rates depend on preStageCount
// and apply to every level, so a changed count takes full effect only after a new replay.
void Characters::HeroInit() {
    heroDamageSet = kHeroStartDamage;
    heroGoldSet = kHeroStartGold;
    const float e = HeroDamageRate(), g = HeroGoldRate();
    // Once per level, as the rules grow it; the cap keeps a damaged record from hanging the start.
    const int level = std::min(Record().heroLevel, SaveBounds::kLevelMax);
    for (int i = 0; i < level; ++i) {
        heroDamageSet = DC::CalcBairitu(heroDamageSet, DamageBairitu(i, e));
        heroGoldSet = DC::CalcBairitu(heroGoldSet, GoldBairitu(i, g));
    }
}

void Characters::FriendDataInit() {
    MasterTables* t = Tables();
    const size_t n = t ? t->friends.Size() : 0;
    // Sizes both lists to the friend table and drops old quotes and timers; without tables they
    // end up empty.
    friendLevelUpContentList.assign(n, LevelUpContent{});
    atkTimerList.assign(n, 0.0f);
    if (!t) return;
    SaveData& sd = Record();
    for (size_t k = 0; k < n; ++k) {
        FriendMaster& f = t->friends.All()[k];
        const int level = std::min(Item(sd.friendDataList, static_cast<int>(k)).friendLevel, SaveBounds::kLevelMax);
        // The loop below multiplies in place, so a repeated call would compound the growth without
        // this reset.
        f.DamageSetInit();
        f.skillPower = f.SkillUpRate * static_cast<float>(SkillQuotient(level, f.SkillUpCount) + 1);
        // preStageCount raises a friend's damage rate only; the price rate comes straight from the
        // row, unlike the hero's.
        const float e = FriendDamageRate(f), g = f.GoldUpRate;
        for (int i = 0; i < level; ++i) {
            f.damageSet = DC::CalcBairitu(f.damageSet, DamageBairitu(i, e));
            f.goldSet = DC::CalcBairitu(f.goldSet, GoldBairitu(i, g));
        }
    }
}

// Buys levels on trial until the gold no longer covers the total or count reaches levelUpTani.
// Example with 25 gold, prices 10, 11 and 12 and levelUpTani above 3: the totals are 10, 21 and
// 33, the third round fails, and the quote is 2 levels for 33 - 12 = 21. Neither the record nor
// the current strength changes.
void Characters::Check(LevelUpContent& out, int savedLevel, const DamageSet& latestGold, const DamageSet& damage,
                       float e, float g) const {
    const SaveData& sd = Record();
    const DamageSet gold = sd.goldSet;
    const int tani = sd.levelUpTani;
    int count = 0;
    DamageSet total{};
    DamageSet lastGold = latestGold;
    DamageSet running = damage;
    DamageSet prevDamage = running, prevGold = lastGold;
    for (;;) {
        // Kept from before the growth, so that dropping the last step needs no division.
        prevDamage = running;
        prevGold = lastGold;
        const int i = savedLevel + count;
        lastGold = DC::CalcBairitu(lastGold, GoldBairitu(i, g));
        running = DC::CalcBairitu(running, DamageBairitu(i, e));
        total = DC::CalcPlus(total, lastGold);
        ++count;
        if (!DC::CalcBool(gold, total)) break;
        if (count >= tani) break;
    }
    // A count of 1 means either that the first level is already too dear or that levelUpTani ended
    // the loop. That level is quoted in both cases, and comparing the gold again tells whether it
    // can be bought.
    if (count != 1) {
        // The last computed step is the one that was not affordable (or one past
        // the step size): drop it.
        out.levelCount = count - 1;
        out.totalNeedGold = DC::CalcMainasu(total, lastGold);
        // The price of the last level bought, not of the whole purchase; it becomes the base from
        // which the next price grows.
        out.nowNeedGold = prevGold;
        out.totalAddDamage = prevDamage;
        // The gain over the present damage, which is what the LevelUp methods add.
        out.nowAddDamage = DC::CalcMainasu(prevDamage, damage);
        out.isEnableLevelUp = true;
    } else {
        out.levelCount = 1;
        out.totalNeedGold = total;
        out.nowNeedGold = lastGold;
        out.totalAddDamage = running;
        out.nowAddDamage = DC::CalcMainasu(running, damage);
        out.isEnableLevelUp = DC::CalcBool(gold, total);
    }
}

void Characters::CheckHeroLevelUp() {
    Check(heroLevelUpContent, Record().heroLevel, heroGoldSet, heroDamageSet, HeroDamageRate(), HeroGoldRate());
}

void Characters::CheckFriendLevelUp(int num) {
    const FriendMaster* f = Friend(num);
    if (!f || num >= static_cast<int>(friendLevelUpContentList.size())) return;
    const int level = Item(Record().friendDataList, num).friendLevel;
    Check(friendLevelUpContentList[static_cast<size_t>(num)], level, f->goldSet, f->damageSet, FriendDamageRate(*f),
          f->GoldUpRate);
}

// Requires a fresh quote from CheckHeroLevelUp with isEnableLevelUp set; neither is tested here.
void Characters::HeroLevelUp() {
    SaveData& sd = Record();
    const LevelUpContent& c = heroLevelUpContent;
    DC::CalcInput(heroGoldSet, c.nowNeedGold);
    heroDamageSet = DC::CalcPlus(heroDamageSet, c.nowAddDamage);
    sd.goldSet = DC::CalcMainasu(sd.goldSet, c.totalNeedGold);
    sd.heroLevel = SaturatingAdd(sd.heroLevel, c.levelCount);
    if (Header::s_header) Header::s_header->SetGold();
}

void Characters::FriendLevelUp(int num) {
    MasterTables* t = Tables();
    if (!t || !t->friends.Find(num) || num >= static_cast<int>(friendLevelUpContentList.size())) return;
    // Find has confirmed num, which then serves as an index: a friend's number must equal its row
    // position, as it does for the timers and quotes.
    FriendMaster& f = t->friends.All()[static_cast<size_t>(num)];
    const LevelUpContent& c = friendLevelUpContentList[static_cast<size_t>(num)];
    SaveData& sd = Record();
    FriendData& fd = Item(sd.friendDataList, num);
    // The old level is needed after the raise, for the first hire and for the skill threshold.
    const int l0 = fd.friendLevel;
    fd.friendLevel = SaturatingAdd(fd.friendLevel, c.levelCount);
    if (l0 == 0 && CommonCanvas::s_CommonCanvas && CommonCanvas::s_CommonCanvas->mainPanel)
        CommonCanvas::s_CommonCanvas->mainPanel->SetFriendImage(num);
    DC::CalcInput(f.goldSet, c.nowNeedGold);
    f.damageSet = DC::CalcPlus(f.damageSet, c.nowAddDamage);
    sd.goldSet = DC::CalcMainasu(sd.goldSet, c.totalNeedGold);
    const int up = f.SkillUpCount;
    // up == 0 comes first and keeps the remainder from dividing by zero. With up = 10 and an old
    // level of 7, the threshold is 10 - 7 = 3 levels away, so buying 3 crosses it and buying 2
    // does not.
    const bool crosses = up == 0 || c.levelCount >= up - (l0 % up) || fd.friendLevel == 1;
    if (crosses) {
        f.skillPower = f.SkillUpRate * static_cast<float>(SkillQuotient(fd.friendLevel, up) + 1);
        Ability::SetTotalAbility(*t);
    }
    if (Header::s_header) Header::s_header->SetGold();
}

DamageSet Characters::CalcHeroDamage() const {
    // Avatars enter both steps: 3 of them give a first rate of 2 and a second of 3 times the
    // summed ability bonus.
    const float avatars = static_cast<float>(Record().getAvatarAmount);
    DamageSet r = DC::CalcBairitu(heroDamageSet, avatars - 1.0f);
    const float bonus = A(kAbilityTapDamage) + A(kAbilityTapByFriends) + A(kAbilityTapByKakera);
    return DC::CalcBairitu(r, bonus * avatars);
}

DamageSet Characters::CalcFriendDamage(int num) const {
    const FriendMaster* f = Friend(num);
    if (!f) return {};
    // kyokaLevel stands where the hero has avatars - 1: level 2 gives a first rate of 2 and a
    // second of 3 times the bonus. The friend's attribute number is itself the number of its
    // ability total.
    const float k = static_cast<float>(Item(Record().friendDataList, num).kyokaLevel);
    DamageSet r = DC::CalcBairitu(f->damageSet, k);
    return DC::CalcBairitu(r, (k + 1.0f) * (A(f->ZokuseiNumber) + A(kAbilityFriendDamageAll)));
}

void Characters::FriendAttack(int num) {
    if (CommonCanvas::s_CommonCanvas && CommonCanvas::s_CommonCanvas->mainPanel)
        CommonCanvas::s_CommonCanvas->mainPanel->FriendDamage(num);
}

namespace {
// Whether a friend's entry attacks: hired and switched on.
bool Attacks(const FriendData& fd) { return fd.friendLevel != 0 && fd.isEnableBoolInt == 0; }
}  // namespace

void Characters::Update(float dt) {
    // While taps are off or a PvP fight runs, the timers stand still without being reset, so each
    // wait resumes where it stopped.
    if (!MainPanel::isTapEnable) return;
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas; cc && cc->PvpFightRunning()) return;
    MasterTables* t = Tables();
    if (!t) return;
    SaveData& sd = Record();
    // Most frames only the attackers' timers change: while the entries read
    // byte for byte as when the attackers were last listed, that list stands.
    size_t i = 0;
    {
        const size_t n = std::min(atkTimerList.size(), t->friends.Size());
        const size_t stop = std::min(n, sd.friendDataList.size());
        const auto* entries = sd.friendDataList.data();
        const size_t bytes = stop * sizeof(*entries);
        if (stop != n) {
            // Friends without entries: the walk over every friend adds them.
            attackersListed_ = false;
            entriesSeen_.clear();
        } else if (bytes != entriesSeen_.size() ||
                   (bytes != 0 && std::memcmp(entries, entriesSeen_.data(), bytes) != 0)) {
            ListAttackers(stop);
        }
        if (attackersListed_) {
            float* timers = atkTimerList.data();
            const FriendMaster* masters = t->friends.All().data();
            size_t a = 0;
            for (; a < attackers_.size(); ++a) {
                const size_t k = attackers_[a];
                timers[k] += dt;
                // Speed is the wait between two attacks, so a larger value means a slower friend.
                if (timers[k] >= masters[k].Speed) [[unlikely]] break;
            }
            if (a == attackers_.size()) return;
            // An attack may change every list: the rest of the frame reads
            // them afresh, and the next one compares the entries again.
            i = attackers_[a];
            FriendAttack(static_cast<int>(i));
            // The time past Speed is dropped, and a friend strikes at most once per frame however
            // long dt is. The size is tested again because the attack may have changed the list.
            if (i < atkTimerList.size()) atkTimerList[i] = 0;
            ++i;
        }
    }
    // Every friend from i on, in order. The inner walk stops at a friend
    // whose entry is missing or whose timer has run out; the lists are read
    // again after either, since a fresh entry or an attack may change them.
    for (;;) {
        const size_t n = std::min(atkTimerList.size(), t->friends.Size());
        const size_t stop = std::min(n, sd.friendDataList.size());
        const auto* entries = sd.friendDataList.data();
        float* timers = atkTimerList.data();
        const FriendMaster* masters = t->friends.All().data();
        // One pointer walks the entries; the index is worked out for an attacker only.
        const auto* e = entries + std::min(i, stop);
        for (const auto* end = entries + stop; e != end; ++e) {
            if (!*e) [[unlikely]] break;
            if (!Attacks(**e)) continue;
            const auto k = static_cast<size_t>(e - entries);
            timers[k] += dt;
            if (timers[k] >= masters[k].Speed) [[unlikely]] break;
        }
        // The walk starts at stop when i already lies beyond it; the maximum keeps i from moving
        // back.
        i = std::max(i, static_cast<size_t>(e - entries));
        if (i >= n) return;
        // Either a gap or the end of a record with fewer entries than friends. No timer has moved
        // for this friend, so the walk can resume at the same i. Adding an entry may move the
        // storage, which is why the pointers are fetched again.
        if (i >= stop || !entries[i]) {
            Item(sd.friendDataList, static_cast<int>(i));  // a damaged record's gap starts fresh, unhired
            continue;
        }
        FriendAttack(static_cast<int>(i));
        if (i < atkTimerList.size()) atkTimerList[i] = 0;
        // Steps past the attacker, whose timer has already had its dt for this frame.
        ++i;
    }
}

void Characters::ListAttackers(size_t count) {
    const auto& list = Record().friendDataList;
    attackers_.clear();
    entriesSeen_.clear();
    // Stays false until the scan has gone through. After an early return the empty entriesSeen_ no
    // longer matches the entries, so the next frame tries again.
    attackersListed_ = false;
    // A gap is filled by the walk over every friend, which then lists afresh.
    if (count > list.size()) return;
    for (size_t k = 0; k < count; ++k) {
        if (!list[k]) return;
        if (Attacks(*list[k])) attackers_.push_back(k);
    }
    // Comparing raw bytes works only while FriendData holds its values inline; a change behind a
    // pointer would go unnoticed and leave a stale list.
    const auto* bytes = reinterpret_cast<const std::byte*>(list.data());
    entriesSeen_.assign(bytes, bytes + count * sizeof(list[0]));
    attackersListed_ = true;
}

}  // namespace qv
