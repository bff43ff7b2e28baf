/*
 * Builds and fills the achievements card, a popup of play time and lifetime counts.
 * CreateJissekiPrefab instantiates the layout and binds it, and the caller then calls Init, which
 * places, fills and shows the card. The figures are read from the record when the card is filled
 * and do not change while it is open. Closing destroys the card, so the next opening builds a new
 * one.
 */
#include "ui/JissekiPrefab.h"

#include <algorithm>
#include <climits>

#include "battle/CommonCanvas.h"
#include "battle/Popups.h"
#include "model/GameClock.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr NodeField<JissekiPrefab> kFields[] = {
    {"Card/TweetButton", &JissekiPrefab::tweetButton},
    {"Card/Lines/PlayTime", &JissekiPrefab::playTime},
    {"Card/Lines/Zako", &JissekiPrefab::zako},
    {"Card/Lines/Rare", &JissekiPrefab::rare},
    {"Card/Lines/SuperRare", &JissekiPrefab::superRare},
    {"Card/Lines/UltraRare", &JissekiPrefab::ultraRare},
    {"Card/Lines/Boss", &JissekiPrefab::boss},
    {"Card/Lines/AreaBoss", &JissekiPrefab::areaBoss},
    {"Card/Lines/Mugen", &JissekiPrefab::mugen},
    {"Card/Lines/Pvp", &JissekiPrefab::pvp},
    {"Card/Lines/DragonStone", &JissekiPrefab::dragonStone},
    {"Card/Lines/MaxFriend", &JissekiPrefab::maxFriend},
    {"Card/Lines/Tensei", &JissekiPrefab::tensei},
};
constexpr ButtonField<JissekiPrefab> kButtons[] = {
    {"Card/TweetButton", &JissekiPrefab::PressTweet},
    {"Card/CloseButton", &JissekiPrefab::SelfDestroy},
    {"Card/CloseCross", &JissekiPrefab::SelfDestroy},
    {"Background", &JissekiPrefab::SelfDestroy},
};
// The same level at which the friend dialog shows "+MAX"; if the two differed, the count of
// maxFriend would contradict that dialog.
constexpr int kFullKyoka = 100;

// Entry i of a saved list, 0 when the record has none (a read never grows it).
int Entry(const std::vector<int>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : 0;
}
std::string N(long long v) { return std::to_string(v); }
}  // namespace

std::string JissekiPlayTime(long long t, const JissekiPrefab& j, int lang) {
    // Negative times count as zero. For 3725 seconds the parts are 3725 / 3600 = 1, 3725 % 3600 /
    // 60 = 2 and 3725 % 60 = 5.
    t = std::max(0LL, t);
    return N(t / 3600) + Localize::Pick(j.s1, lang) + N(t % 3600 / 60) + Localize::Pick(j.s2, lang) + N(t % 60) +
           Localize::Pick(j.s3, lang);
}

int JissekiTotalSeconds(const SaveData& sd, int secondsThisRun) {
    // The saved total and this run's seconds are added without wrapping round at the top of int,
    // and a negative run time adds nothing.
    return SaturatingAdd(sd.totalPlayTime, std::max(0, secondsThisRun));
}

// The texts are set before the node is activated, so the card does not appear with the layout's
// placeholder contents.
void JissekiPrefab::Init() {
    PlacePopup(node());
    SetContent();
    node().SetActive(true);
}

void JissekiPrefab::SetContent() {
    const SaveData& sd = Record();
    SetText(playTime, JissekiPlayTime(JissekiTotalSeconds(sd, GameClock::SecondsSinceStart(engine())), *this,
                                      Localize::LOCALIZE_NUMBER.get()));
    SetText(zako, N(sd.zakoGekihaCount) + L(s4));
    SetText(rare, N(sd.rareGekihaCount) + L(s4));
    SetText(superRare, N(sd.superRareGekihaCount) + L(s4));
    SetText(ultraRare, N(sd.ultraRareGekihaCount) + L(s4));
    SetText(boss, N(sd.bossGekihaCount) + L(s5));
    SetText(areaBoss, N(sd.areaBossGekihaCount) + L(s5));
    // Takes the higher of the endless map's current stage and the saved best: 12 now and 30 before
    // shows 30.
    SetText(mugen, N(std::max(Entry(sd.stageNumberList, MasterTables::kEndlessMap), sd.mugenStageMax)) + L(s6));
    SetText(pvp, N(Entry(sd.pvpResultList, 0)) + L(s7) + N(Entry(sd.pvpResultList, 1)) + L(s8) +
                     N(Entry(sd.pvpResultList, 2)) + L(s9));
    SetText(dragonStone, N(sd.totalDragonStone) + L(s10));
    int friends = 0;
    // Bounded by both sizes, so the loop stays inside the saved list and skips entries beyond the
    // friends table. Entries may also be empty, hence the test of f before its level is read.
    const auto rows = std::min(Tables().friends.Size(), sd.friendDataList.size());
    for (size_t i = 0; i < rows; ++i)
        if (const auto& f = sd.friendDataList[i]; f && f->kyokaLevel >= kFullKyoka) ++friends;
    SetText(maxFriend, N(friends) + L(s11));
    SetText(tensei, N(sd.preStageCount) + L(s12));
}

void JissekiPrefab::PressTweet() {
    if (CommonCanvas* cc = Canvas())
        cc->PressTweet();
    else
        Log::Warn("achievements card: no battle screen to share");
}

void JissekiPrefab::SelfDestroy() {
    PlaySE(1);
    // Destroys the node that owns this component, so no member should be used after this call.
    node().Destroy();
}

// Returns the card bound but not filled; the caller still has to call Init. The result is null
// when there is no popup parent, which is not logged, or when the layout cannot be instantiated,
// which is.
JissekiPrefab* CreateJissekiPrefab(Engine& engine) {
    Node* parent = PopupParent();
    if (!parent) return nullptr;
    Node* n = InstantiateLocalized(engine, "Effect/JissekiPrefab", *parent);
    if (!n) {
        Log::Warn("Effect/JissekiPrefab is missing");
        return nullptr;
    }
    auto& j = n->AddComponent<JissekiPrefab>();
    BindFields(*n, j, kFields, kButtons, "JissekiPrefab");
    return &j;
}

}  // namespace qv
