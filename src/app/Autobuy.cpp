/*
 * Plays the game through its own controls: finds nodes by path, checks that they can be pressed,
 * and presses them or walks the hero to them. Update tries the moves in a fixed order of priority,
 * at most one round per kTick; a move that returns true has used the round, and the later ones
 * wait. A move that needs a menu opens it and finishes in a later round, choosing again from the
 * save record rather than remembering a plan. Track and TrackProgress note milestones, lost fights
 * and stalls, which decide when a boss is tried again and when to reincarnate.
 */
#include "app/Autobuy.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "battle/Characters.h"
#include "field/GameMaster.h"
#include "field/MapActors.h"
#include "battle/CommonCanvas.h"
#include "battle/MainPanel.h"
#include "battle/Popups.h"
#include "battle/SkillMaster.h"
#include "battle/TaisenPanel.h"
#include "field/TaisenField.h"
#include "model/GameClock.h"
#include "model/Masters.h"
#include "model/SaveData.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "ui/BossPanels.h"
#include "ui/DialogPanel.h"
#include "ui/FooterMenus.h"
#include "ui/FooterPanel.h"
#include "ui/MenuRules.h"
#include "ui/RankingPanel.h"
#include "ui/Menus.h"
#include "ui/ScrollList.h"

namespace qv {


namespace {
using DC = DamageCalcMaster;

const std::string kCanvas = "BattleCanvas";
const std::string kHeaderPath = kCanvas + "/Header";
const std::string kDialogs = kCanvas + "/DialogPanel";
const std::string kMenus = kCanvas + "/Footer/FooterBar/MenuParent";
const std::string kEntry = kDialogs + "/TaisenKakuninPanel";
const std::string kRanking = kDialogs + "/RankingPanel";
const std::string kCard = kCanvas + "/BossStatusPrefab";
const std::string kFightClose = kCanvas + "/TaisenPanel/ResultPanel/Card/CloseButton";
const std::string kPvpField = "Taisen";
const std::string kBossObject = "BossObject", kSoubiDropItem = "SoubiDropItem", kAvatarDropItem = "AvatarDropItem";
constexpr int kEndlessMap = MasterTables::kEndlessMap;
constexpr double kTapsPerSecond = 8;  // the tap rate the power estimate assumes
constexpr int kTapsAttribute = 5;

std::string Tab(int i) { return fmt::format("{}/Footer/FooterBar/Tabs/Tab{}/Button", kCanvas, i); }
std::string MenuPath(int i) { return fmt::format("{}/Menu{}", kMenus, i); }

SaveData& Rec() { return SaveData::Instance(); }
CommonCanvas* Cc() { return CommonCanvas::s_CommonCanvas; }
// Gives null for a negative index, an index past the end and an empty entry alike, so callers need
// one test. The pointer is borrowed from the list and lasts no longer than the entry.
template <class R> const R* ItemAt(const ItemList<R>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() && list[static_cast<size_t>(i)]
               ? &*list[static_cast<size_t>(i)]
               : nullptr;
}
// Outside the list the answer is 0, which the callers read as a boss not beaten or a stage not
// reached; a short list from the record therefore needs no special case.
int IntAt(const std::vector<int>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : 0;
}
int FriendLevel(int i) {
    const FriendData* f = ItemAt(Rec().friendDataList, i);
    return f ? f->friendLevel : 0;
}
// A DamageSet stands for damage times 1000 to the power of rate: damage 5 with rate 2 gives 6 +
// 0.699 = 6.699. Zero or less has no logarithm and becomes -1e9, which LogAdd treats as nothing.
double Log10(const DamageSet& d) {
    return d.damage > 0 ? static_cast<double>(d.rate) * 3 + std::log10(static_cast<double>(d.damage)) : -1e9;
}
// The logarithm of the sum of two numbers given as logarithms: 3 and 3 (1000 + 1000) give 3 +
// log10(2) = 3.301. Taking out the larger one keeps the power at 1 or below, so huge values cannot
// overflow.
double LogAdd(double a, double b) {
    const double hi = std::max(a, b), lo = std::min(a, b);
    return lo < -1e8 ? hi : hi + std::log10(1 + std::pow(10.0, lo - hi));
}

}  // namespace

// Each value is an index into spots_, so Count has to stay last. A new control also needs its path
// in the constructor's table; one without it is logged there at startup.
enum class Autobuy::Spot : std::uint8_t {
    Canvas, TenseiEffect, Transition, TitleStart, TitleLoad,
    ReviewClose, HouseAdClose, HouseAdSkip,
    TutorialBackground, SoubiGetBackground, BossStatusBackground, TaisenPlayerBackground,
    TenseiPanel, TenseiButton, BossPanel, BossStart, BossClose,
    FriendStatus, FriendStatusKyoka, FriendStatusClose, BossWin, BossWinClose, HihouGet, HihouGetClose,
    Entry, EntryError, EntryClose, EntryLoading, EntryCoolDown, EntryCoolButton, EntryFree,
    Ranking, RankingClose,
    GoldGet, SoubiStok, BossRetry, TaisenButton, RankingButton,
    Card, CardStart, FightClose, MenuClose,
    SelectLevel, SelectLevelStep1, TreasureDraw,
    Count
};

Autobuy::Autobuy(Engine& engine) : walker_(engine) {
    using S = Spot;
    std::pair<Spot, std::string> paths[] = {
        {S::Canvas, kCanvas},
        {S::TenseiEffect, kCanvas + "/TenseiEffect"},
        {S::Transition, kCanvas + "/TranditionPanel"},
        {S::TitleStart, "TitleCanvas/StartButton"},
        {S::TitleLoad, "TitleCanvas/LoadCanvas"},
        {S::ReviewClose, kCanvas + "/ReviewPanel/Child/CloseButton"},
        {S::HouseAdClose, "HouseAd/CloseButton"},
        {S::HouseAdSkip, "HouseAd/SkipButton"},
        {S::TutorialBackground, kCanvas + "/TutorialPrefab/Background"},
        {S::SoubiGetBackground, kCanvas + "/SoubiGetPrefab/Background"},
        {S::BossStatusBackground, kCanvas + "/BossStatusPrefab/Background"},
        {S::TaisenPlayerBackground, kCanvas + "/TaisenPlayerPrefab/Background"},
        {S::TenseiPanel, kDialogs + "/TenseiPanel"},
        {S::TenseiButton, kDialogs + "/TenseiPanel/TenseiButton"},
        {S::BossPanel, kDialogs + "/BossPanel"},
        {S::BossStart, kDialogs + "/BossPanel/StartButton"},
        {S::BossClose, kDialogs + "/BossPanel/CloseButton"},
        {S::FriendStatus, kDialogs + "/FriendStatusPanel"},
        {S::FriendStatusKyoka, kDialogs + "/FriendStatusPanel/KyokaBG/KyokaButton"},
        {S::FriendStatusClose, kDialogs + "/FriendStatusPanel/CloseButton"},
        {S::BossWin, kDialogs + "/BossWinPanel"},
        {S::BossWinClose, kDialogs + "/BossWinPanel/CloseButton"},
        {S::HihouGet, kDialogs + "/HihouGetPanel"},
        {S::HihouGetClose, kDialogs + "/HihouGetPanel/CloseButton"},
        {S::Entry, kEntry},
        {S::EntryError, kEntry + "/ErrorPanel"},
        {S::EntryClose, kEntry + "/CloseButton"},
        {S::EntryLoading, kEntry + "/LoadingPanel"},
        {S::EntryCoolDown, kEntry + "/CoolDownBG"},
        {S::EntryCoolButton, kEntry + "/CoolDownBG/CoolButton"},
        {S::EntryFree, kEntry + "/FreeButton"},
        {S::Ranking, kRanking},
        {S::RankingClose, kRanking + "/CloseButton"},
        {S::GoldGet, kHeaderPath + "/GoldGetButton"},
        {S::SoubiStok, kHeaderPath + "/SoubiStok"},
        {S::BossRetry, kHeaderPath + "/BossBattleButton"},
        {S::TaisenButton, kHeaderPath + "/TaisenButton"},
        {S::RankingButton, kHeaderPath + "/RankingButton"},
        {S::Card, kCard},
        {S::CardStart, kCard + "/Card/TaisenStartButton"},
        {S::FightClose, kFightClose},
        {S::MenuClose, kMenus + "/TopBar/CloseButton"},
        {S::SelectLevel, MenuPath(0) + "/SelectLevelPanel"},
        {S::SelectLevelStep1, MenuPath(0) + "/SelectLevelPanel/Step1"},
        {S::TreasureDraw, MenuPath(4) + "/Top/GetButton"},
    };
    spots_.assign(static_cast<size_t>(Spot::Count), CachedPath(""));
    std::vector<bool> spelled(spots_.size(), false);
    for (auto& [spot, path] : paths) {
        // The slot comes from the Spot value, not from the position in the table, so the table may
        // be in any order.
        spots_[static_cast<size_t>(spot)] = CachedPath(std::move(path));
        spelled[static_cast<size_t>(spot)] = true;
    }
    for (size_t i = 0; i < spelled.size(); ++i)
        if (!spelled[i]) Log::Error("autobuy: control {} has no path", i);
    // The position in menus_ is the footer menu's number, the same that OpenMenu compares with
    // nowOpenMenuNumber and that the moves pass as a literal.
    for (int i = 0; i < FooterPanel::kMenus; ++i)
        menus_.push_back({CachedPath(MenuPath(i)), CachedPath(Tab(i)), CachedPath(MenuPath(i) + "/List")});
}

// The component hangs under the persistent node because it has to carry its state through scene
// changes: the title, the maps and the PvP field are all played by one instance.
void Autobuy::Attach(Engine& engine) { engine.scenes().Persistent().AddChild("Autobuy").AddComponent<Autobuy>(engine); }

// ---- moves ----

namespace {
constexpr auto Live = &FieldWalker::Live;
bool Pressable(const Node* n) { return Live(n) && n->button && n->button->pressable; }
}  // namespace

// Fixed controls are found by index through a CachedPath of their own; the overload for strings
// further down serves paths put together at run time, such as list rows.
Node* Autobuy::Find(Spot spot) { return spots_[static_cast<size_t>(spot)].Find(engine()); }
bool Autobuy::IsActive(Spot spot) { return Live(Find(spot)); }
bool Autobuy::IsPressable(Spot spot) { return Pressable(Find(spot)); }
bool Autobuy::Press(Spot spot) { return Press(Find(spot)); }

Node* Autobuy::Find(const std::string& path) { return paths_.Find(engine(), path); }
bool Autobuy::IsActive(const std::string& path) { return Live(Find(path)); }
bool Autobuy::IsPressable(const std::string& path) { return Pressable(Find(path)); }
bool Autobuy::Press(const std::string& path) { return Press(Find(path)); }
// A node that was not found counts as a press that failed, so the result of Find can be passed on
// unchecked.
bool Autobuy::Press(Node* n) { return n && engine().Press(*n); }

// True means the menu is already open and can be used now. Otherwise the tab is pressed and the
// answer is false: the caller ends its move with true and gets here again in a later round, when
// the menu may be up.
bool Autobuy::OpenMenu(int menu) {
    MenuPaths& m = menus_[static_cast<size_t>(menu)];
    if (FooterPanel::nowOpenMenuNumber == menu && Live(m.menu.Find(engine()))) return true;
    Press(m.tab.Find(engine()));
    return false;
}

// Presses a button inside a list row, or the row itself when button is empty, as WearBest does to
// choose an item. False when the row or its list does not exist or the press fails.
bool Autobuy::PressRow(int menu, const std::string& row, const std::string& button) {
    CachedPath& list = menus_[static_cast<size_t>(menu)].list;
    std::string path = list.path() + "/Content/" + row;
    Node* r = Find(path);
    Node* l = list.Find(engine());
    if (!r || !l) return false;
    // The finger drags the list until the row is in the window.
    if (auto* s = l->GetComponent<ScrollList>()) {
        s->Relayout();
        s->Reveal(*r);
    }
    if (!button.empty()) path.append("/").append(button);
    return Press(path);
}

// One friend's share of the power: log10 of damage divided by speed, so speed acts as the time
// between blows. Damage 1000 at speed 2 gives 3 - 0.301 = 2.699. The speed must be above zero,
// which the callers check. The result is kept per row until damage or speed changes.
double Autobuy::FriendPower(size_t row, const DamageSet& damage, float speed) {
    if (row >= friendTerms_.size()) friendTerms_.resize(row + 1);
    Term& t = friendTerms_[row];
    if (!t.known || !(t.damage == damage) || t.speed != speed) {
        t = {damage, speed, Log10(damage) - std::log10(speed), true};
    }
    return t.value;
}

// The logarithm of the estimated damage per second of the hero and the hired friends. Comparisons
// with it therefore add log10 of a factor where plain numbers would be multiplied. Before the
// canvas exists it is -1e9, the same mark as no damage.
double Autobuy::Power() {
    CommonCanvas* cc = Cc();
    if (!cc || !cc->characters) return -1e9;
    const DamageSet hero = cc->characters->CalcHeroDamage();
    const auto& friends = cc->friendMasterTable.All();
    const auto& hired = Rec().friendDataList;
    // A member rather than a local, so its storage is used again from call to call.
    termsNow_.clear();
    for (size_t i = 0; i < friends.size(); ++i) {
        const FriendData* f = ItemAt(hired, static_cast<int>(i));
        // Switched-off friends count too: this measures growth, and the switches
        // change around every area-boss fight.
        if (!f || f->friendLevel == 0 || friends[i].Speed <= 0) continue;
        termsNow_.push_back(FriendPower(i, cc->characters->CalcFriendDamage(static_cast<int>(i)), friends[i].Speed));
    }
    // Exact comparison of doubles works here, since FriendPower hands back the stored value while
    // its inputs are unchanged. The slower sum of powers is then skipped.
    if (power_.known && power_.hero == hero && power_.terms == termsNow_) return power_.value;
    // Eight taps a second multiply the hero's damage by 8, which adds 0.903 to the logarithm.
    double p = Log10(hero) + std::log10(kTapsPerSecond);
    for (const double term : termsNow_) p = LogAdd(p, term);
    power_.hero = hero;
    power_.terms = termsNow_;
    power_.value = p;
    power_.known = true;
    return p;
}

// True while the title is being left, so that no other move runs; the loading canvas is tested to
// keep the start button from being pressed twice.
bool Autobuy::Title() {
    if (engine().scenes().ActiveScene() != "Title" || !IsPressable(Spot::TitleStart)) return false;
    if (IsActive(Spot::TitleLoad)) return true;  // already on its way
    Press(Spot::TitleStart);
    return true;
}

bool Autobuy::Popups() {
    // The popups are made when they show, which changes the tree's shape, and
    // their names are their templates': while the shape stays as it was when
    // a move found none of them, none is there, and the move skips the look.
    if (engine().ShapeVersion() == popupsAbsentAt_) return false;
    // The review request and a house advertisement are closed with their own
    // controls as soon as they may be.
    static constexpr Spot kClosers[] = {Spot::ReviewClose, Spot::HouseAdClose, Spot::HouseAdSkip};
    // Notes whether a popup's node exists at all, shown or not. A hidden node could be shown again
    // without changing the tree's shape, so the version is remembered only when none of them was
    // found.
    bool anyMade = false;
    for (const Spot close : kClosers) {
        anyMade = anyMade || Find(close);
        // A popup that is up but cannot be closed yet still uses the round, so nothing beneath it
        // is pressed in the meantime.
        if (IsActive(close)) {
            if (IsPressable(close)) Press(close);
            return true;
        }
    }
    static constexpr Spot kPopupBackgrounds[] = {Spot::TutorialBackground, Spot::SoubiGetBackground,
                                                 Spot::BossStatusBackground, Spot::TaisenPlayerBackground};
    for (const Spot bg : kPopupBackgrounds) {
        anyMade = anyMade || Find(bg);
        if (!IsActive(bg)) continue;
        if (IsPressable(bg)) Press(bg);
        return true;  // wait until it may be closed
    }
    if (!anyMade) popupsAbsentAt_ = engine().ShapeVersion();
    return false;
}

// Handles whatever dialog is open and returns true for as long as one is, so the moves after it
// never act behind a dialog. The PvP dialogs come first, as they have waits of their own.
bool Autobuy::Dialogs() {
    DialogPanel* d = DialogPanel::s_dialogPanel;
    if (!d || !d->node().ActiveSelf()) return false;
    const bool bgReady = d->BackgroundPressable();
    if (EntryDialog() || RankingDialog()) return true;
    if (IsActive(Spot::TenseiPanel)) {
        if (IsPressable(Spot::TenseiButton)) Press(Spot::TenseiButton);
        return true;
    }
    if (IsActive(Spot::BossPanel)) {
        if (IsPressable(Spot::BossStart)) {
            // Track follows the fight from this row number: it must be set, and sawFight_ reset,
            // when the fight is started, or the loss could not be told from a fight that has not
            // begun.
            areaBossFought_ = BossPanel::bossTableNumber;
            sawFight_ = false;
            Press(Spot::BossStart);
        } else {
            Press(Spot::BossClose);
        }
        return true;
    }
    if (IsActive(Spot::FriendStatus)) {
        // Enhance sets the flag before it opens this dialog. Taking it back before the press
        // allows one enhancement per request; the next look at the dialog closes it.
        if (IsPressable(Spot::FriendStatusKyoka) && enhanceWanted_) {
            enhanceWanted_ = false;
            Press(Spot::FriendStatusKyoka);
        } else {
            Press(Spot::FriendStatusClose);
        }
        return true;
    }
    // These two show a reward and have nothing to choose: they are closed once the background
    // accepts a press, and waited for until then.
    for (const auto& [dialog, close] : {std::pair{Spot::BossWin, Spot::BossWinClose}, std::pair{Spot::HihouGet, Spot::HihouGetClose}}) {
        if (!IsActive(dialog)) continue;
        if (bgReady) Press(close);
        return true;
    }
    if (bgReady) d->CloseDialogPanel();  // a dialog this player does not know: leave it
    return true;
}

// Collects what the header offers, one button a round, and decides when the stage boss is tried
// again. While the power is still too low it returns false, so that the buying moves can run and
// raise it.
bool Autobuy::Header() {
    for (const Spot collect : {Spot::GoldGet, Spot::SoubiStok}) {
        if (IsPressable(collect)) {
            Press(collect);
            return true;
        }
    }
    // Without the retry button there is no lost stage boss to make up for, so the next loss is
    // measured afresh.
    if (!IsPressable(Spot::BossRetry)) {
        stageBossLoss_ = kNoLoss;
        return false;
    }
    const double power = Power();
    // The first round that sees the button takes the current power as the power of the loss. The
    // boss is then tried once the power has grown by the factor kRetryGrowth: a factor of 2, say,
    // would turn 6.0 into a threshold of 6.301.
    if (stageBossLoss_ == kNoLoss) stageBossLoss_ = power;
    if (power < stageBossLoss_ + std::log10(kRetryGrowth)) return false;
    stageBossLoss_ = kNoLoss;
    Press(Spot::BossRetry);
    return true;
}

// Goes through the reincarnation row of the first menu; the dialog that follows is confirmed by
// Dialogs in a later round. Nothing happens before the boss with number 3 is beaten.
bool Autobuy::Reincarnate() {
    const SaveData& sd = Rec();
    if (IntAt(sd.bossWinList, 3) == 0) return false;
    // The first time at once; later runs push on until they stall, as a player would.
    if (sd.preStageCount > 0 && engine().time().time - lastProgress_ < kTenseiStall) return false;
    if (!OpenMenu(0)) return true;
    PressRow(0, "TenseiContent", "TenseiButton");
    return true;
}

// Brings the on/off switches into line with the coming fight, one friend a round, and returns true
// until all are right. With a row of -1 there is no boss, heals is false for everyone, and every
// hired friend ends up switched on.
bool Autobuy::SwitchFriends(int bossRow) {
    CommonCanvas* cc = Cc();
    if (!cc) return false;
    const BossMaster* boss = bossRow >= 0 ? cc->bossMasterTable.Find(bossRow) : nullptr;
    const auto& friends = cc->friendMasterTable.All();
    const auto& hired = Rec().friendDataList;
    const size_t rows = std::min(friends.size(), hired.size());  // a row past the record has no friend
    for (size_t i = 0; i < rows; ++i) {
        const auto& f = hired[i];
        if (!f || f->friendLevel == 0) continue;
        const int z = friends[i].ZokuseiNumber;
        const bool heals = boss && z >= 0 && z < 6 && boss->ZokuseiList[static_cast<size_t>(z)] != 0;
        // A friend should be on exactly when heals is false. Equal values therefore mean a wrong
        // switch: on although it heals the boss, or off although it does not.
        if ((f->isEnableBoolInt != 0) == heals) continue;
        if (!OpenMenu(1)) return true;
        PressRow(1, fmt::format("Row{}", i), "OnOffButton");
        return true;
    }
    return false;
}

// Takes the road forward once the current map has reached its last stage: first the area boss that
// still stands, then the exit to the next map. False leaves the round to the moves that make the
// player stronger.
bool Autobuy::AreaBoss() {
    CommonCanvas* cc = Cc();
    if (!cc || MainPanel::isBossBattle || MainPanel::isAreaBossBattle) return false;
    SaveData& sd = Rec();
    const int map = sd.nowMapNumber;
    const EnemyMaster* row = cc->enemyMasterTable.Find(map);
    if (!row || IntAt(sd.stageNumberList, map) < row->MaxStage) return false;
    // The area boss that stands nearest on the way, if one still stands: the
    // hero walks into it, which opens its dialog.
    Node* bossNode = walker_.FirstObject(kBossObject, [&](Node& n) {
        const BossObject* b = n.GetComponent<BossObject>();
        return b && IntAt(sd.bossWinList, b->bossTableNumber) == 0;
    });
    if (bossNode) {
        const int bossRow = bossNode->GetComponent<BossObject>()->bossTableNumber;
        // Holds the power at the time of the last loss, written by Track; 0 means no loss so far,
        // and the fight is tried at once.
        const double lost = areaBossLoss_[static_cast<size_t>(bossRow) % areaBossLoss_.size()];
        if (lost != 0 && Power() < lost + std::log10(kRetryGrowth)) return false;  // grow first
        // The switches have to be right before the walk, because reaching the boss opens the
        // dialog that starts the fight.
        if (SwitchFriends(bossRow)) return true;
        return Walk(*bossNode);
    }
    // None stands: on through the exit to the next map of the road.
    int next = map + 1;
    // The endless map is not part of the road, so its number is stepped over.
    if (next == kEndlessMap) ++next;
    const std::string scene = fmt::format("Map{}", next);
    // The road ends where the next number has no enemy row or no scene.
    if (!cc->enemyMasterTable.Find(next) || !engine().scenes().Has(scene)) return false;
    if (SwitchFriends(-1)) return true;
    if (Explore()) return true;  // what the fallen boss guarded first
    for (Node* n : walker_.Objects("MoveFloor"))
        if (const MoveFloor* m = n->GetComponent<MoveFloor>(); m && m->nextFloorName == scene) return Walk(*n);
    return false;
}

// True when the round was used, either to close a menu or to start walking; false when the target
// cannot be reached now, so that callers can try another one.
bool Autobuy::Walk(Node& target) {
    // The finger must come down on the field, not on an open menu.
    if (FooterPanel::nowOpenMenuNumber >= 0) {
        Press(Spot::MenuClose);
        return true;
    }
    const double now = engine().time().time;
    if (auto it = unreachable_.find(&target); it != unreachable_.end() && now < it->second) return false;
    if (!walker_.WalkTo(target)) {
        // The target is left alone for kRetryWalk game seconds, which keeps the path search from
        // being repeated every round. The map is keyed by node address, so Update empties it when
        // the scene changes.
        unreachable_[&target] = now + kRetryWalk;  // a boss may stand in the way until it falls
        return false;
    }
    return true;
}

bool Autobuy::Explore() {
    // Closed chests and avatar pickups on this map, as a player picks them up
    // while waiting for gold.
    const auto walkTo = [this](Node& n) { return Walk(n); };
    // The test starts the walk itself: an opened chest or one out of reach answers false, and the
    // search moves on to the next object.
    const auto closedChest = [&](Node& n) {
        const SoubiDropItem* chest = n.GetComponent<SoubiDropItem>();
        return chest && !chest->isGotDropItem && Walk(n);
    };
    return walker_.FirstObject(kSoubiDropItem, closedChest) || walker_.FirstObject(kAvatarDropItem, walkTo);
}

// Spends gold on the cheapest thing it can pay for. The choice is made anew every round, so
// opening the menu and pressing the button may take several rounds, and a cheaper offer that turns
// up in between wins.
bool Autobuy::Buy() {
    CommonCanvas* cc = Cc();
    if (!cc || !cc->characters || !cc->skillMaster) return false;
    SaveData& sd = Rec();
    // The prices compared below depend on how many levels one press buys, so the step is set
    // first: open the menu, open the step panel, then press the step, one action a round.
    if (sd.levelUpTani != kLevelStep) {
        if (!OpenMenu(0)) return true;
        if (IsActive(Spot::SelectLevel)) Press(Spot::SelectLevelStep1);
        else PressRow(0, "HeroContent", "SelectLevelButton");
        return true;
    }
    // The cheapest offer that the gold affords: the hero, a friend or a skill.
    enum Kind { None, Hero, Friend, SkillRow } kind = None;
    int which = -1;
    DamageSet best;
    auto consider = [&](Kind k, int i, const DamageSet& cost) {
        // CalcBool(a, b) asks whether a covers b, as in the test of the gold against a skill's
        // price below. The test for None is needed because best holds no offer at the start.
        if (kind == None || DC::CalcBool(best, cost)) {
            kind = k;
            which = i;
            best = cost;
        }
    };
    Characters& ch = *cc->characters;
    if (ch.heroLevelUpContent.isEnableLevelUp) consider(Hero, 0, ch.heroLevelUpContent.totalNeedGold);
    const int rows = static_cast<int>(std::min(cc->friendMasterTable.Size(), ch.friendLevelUpContentList.size()));
    // A closed friends menu keeps only the next friend's offer current, as
    // its badge needs; a player looking at the prices opens the menu.
    const bool friendsShown = FooterPanel::nowOpenMenuNumber == 1;
    for (int i = 0; i < rows; ++i) {
        const bool next = FriendLevel(i) == 0;
        // With the menu closed, a hired friend's offer may be out of date, so it is worked out
        // again before it is read.
        if (!next && !friendsShown) ch.CheckFriendLevelUp(i);
        const auto& offer = ch.friendLevelUpContentList[static_cast<size_t>(i)];
        if (offer.isEnableLevelUp) consider(Friend, i, offer.totalNeedGold);
        if (next) break;  // friends are hired in table order
    }
    const auto& skills = cc->skillMaster->skillList;
    for (size_t i = 0; i < skills.size(); ++i) {
        const Skill& s = skills[i];
        const SkillData* d = ItemAt(sd.skillDataList, static_cast<int>(i));
        const int level = d ? d->skillLevel : 0;
        // Skips skills at their highest level and those still locked. The hero's level matters
        // just for the first purchase: a skill already at level 1 or more stays on offer whatever
        // the hero's level is.
        if (level >= s.maxLevel || (level == 0 && sd.heroLevel < s.unlockLevel)) continue;
        if (DC::CalcBool(sd.goldSet, s.needGoldSet)) consider(SkillRow, static_cast<int>(i), s.needGoldSet);
    }
    switch (kind) {
        case None: return false;
        case Hero:
            if (OpenMenu(0)) PressRow(0, "HeroContent", "LevelUpButton");
            return true;
        case Friend:
            if (OpenMenu(1)) PressRow(1, fmt::format("Row{}", which), "LevelUpButton");
            return true;
        case SkillRow:
            if (OpenMenu(0)) PressRow(0, fmt::format("Skill{}", which), "LevelUpButton");
            return true;
    }
    return false;
}

// Uses the first skill in table order that is ready. It takes several rounds: open the menu, bring
// the row into the window, press.
bool Autobuy::UseSkills() {
    CommonCanvas* cc = Cc();
    if (!cc || !cc->skillMaster) return false;
    const auto& skills = cc->skillMaster->skillList;
    for (size_t i = 0; i < skills.size(); ++i) {
        const SkillData* d = ItemAt(Rec().skillDataList, static_cast<int>(i));
        if (!d || !skills[i].IsReady(d->skillLevel)) continue;
        // The barrier breaker only matters against an area boss.
        if (i == 5 && !MainPanel::isAreaBossBattle) continue;
        // No skill is used while taps are disabled; false lets the other moves have the round.
        if (!MainPanel::isTapEnable) return false;
        if (!OpenMenu(0)) return true;
        const std::string row = fmt::format("Skill{}", i);
        // The row's timers enable its button on the frame after it comes into
        // the window: bring it there first, press on a later move.
        const std::string rowPath = menus_[0].list.path() + "/Content/" + row;
        Node* r = Find(rowPath);
        if (r && !r->ActiveSelf()) {
            if (Node* list = menus_[0].list.Find(engine()))
                if (auto* s = list->GetComponent<ScrollList>()) s->Reveal(*r);
            return true;
        }
        if (!IsPressable(rowPath + "/UseButton")) continue;
        PressRow(0, row, "UseButton");
        return true;
    }
    return false;
}

// Puts the best owned items into the open slots, one change a round. A slot with -10 is closed and
// is neither counted nor filled.
bool Autobuy::WearBest() {
    CommonCanvas* cc = Cc();
    if (!cc) return false;
    SaveData& sd = Rec();
    const auto& table = cc->soubiMasterTable.All();
    const std::vector<int>& slots = sd.soubiSlotList;
    const size_t open = static_cast<size_t>(std::count_if(slots.begin(), slots.end(), [](int s) { return s != -10; }));
    if (open == 0) return false;
    // Best: the rarest, then the most levelled, then the first in the table;
    // as many of them as there are open slots, best first.
    const auto better = [&](int a, int b) {
        // Reads the record of both items without a test, so it may be given only rows that passed
        // the checks for null and level in the loop below.
        const int ra = table[static_cast<size_t>(a)].RareRate, rb = table[static_cast<size_t>(b)].RareRate;
        if (ra != rb) return ra > rb;
        return sd.soubiDataList[static_cast<size_t>(a)]->level > sd.soubiDataList[static_cast<size_t>(b)]->level;
    };
    std::vector<int>& owned = bestItems_;
    owned.clear();
    const size_t rows = std::min(table.size(), sd.soubiDataList.size());  // a row past the record is not owned
    for (size_t i = 0; i < rows; ++i) {
        const auto& d = sd.soubiDataList[i];
        if (!d || d->level <= 0) continue;
        const int item = static_cast<int>(i);
        // Keeps a sorted list no longer than the number of open slots. With two slots, equal
        // levels and rarities 3, 5, 3, 4 for rows 0 to 3, it goes from 0 to 1, 0; row 2 only ties
        // with the last and is skipped; row 3 goes in the middle and pushes out row 0, leaving 1,
        // 3.
        if (owned.size() == open && !better(item, owned.back())) continue;
        // After the ones as good: an earlier row wins a tie.
        owned.insert(std::upper_bound(owned.begin(), owned.end(), item, better), item);
        if (owned.size() > open) owned.pop_back();
    }
    if (owned.empty()) return false;
    auto worn = [&](int item) { return std::find(slots.begin(), slots.end(), item) != slots.end(); };
    for (size_t s = 0; s < slots.size(); ++s) {
        if (slots[s] == -10) continue;
        const int slot = static_cast<int>(s), now = slots[s];
        // An item from the best set stays in whatever slot it is in. Ordering the slots as well
        // would cost extra moves and change nothing about what is worn.
        if (std::find(owned.begin(), owned.end(), now) != owned.end()) continue;
        auto pick = std::find_if(owned.begin(), owned.end(), [&](int item) { return !worn(item); });
        if (pick == owned.end()) return false;
        if (!OpenMenu(2)) return true;
        // A row press applies to the selected slot, so the slot is selected in one round and the
        // item pressed in a later one.
        if (SoubiSlot::nowSelectSlotNumber != slot) Press(fmt::format("{}/Slots/Slot{}", MenuPath(2), slot));
        else PressRow(2, fmt::format("Row{}", *pick), "");
        return true;
    }
    return false;
}

// Spends stones on the cheaper of two things: drawing a new treasure or levelling the owned one
// with the lowest price.
bool Autobuy::Treasures() {
    CommonCanvas* cc = Cc();
    if (!cc) return false;
    SaveData& sd = Rec();
    const auto& table = cc->hihouMasterTable.All();
    int owned = 0, cheapest = -1, cheapestPrice = 0;
    const size_t rows = std::min(table.size(), sd.hihouDataList.size());  // a row past the record is not owned
    for (size_t i = 0; i < rows; ++i) {
        const auto& d = sd.hihouDataList[i];
        if (!d || d->level == 0) continue;
        ++owned;
        const int price = rules::HihouLevelUpPrice(d->level, rules::HihouBonusPercent(table[i].HihouBonus, d->level));
        if (cheapest < 0 || price < cheapestPrice) {
            cheapest = static_cast<int>(i);
            cheapestPrice = price;
        }
    }
    // The price of a draw grows with the number owned: 1 stone for the first, 10 when three are
    // owned.
    const int drawPrice = owned * owned + 1;
    const bool canDraw = owned < static_cast<int>(table.size()) && sd.stone >= drawPrice;
    const bool canLevel = cheapest >= 0 && sd.stone >= cheapestPrice;
    if (!canDraw && !canLevel) return false;
    if (!OpenMenu(4)) return true;
    // The draw wins a tie. Without the test of canLevel, a player who owns nothing would have the
    // draw compared with a price of 0 and be sent to row -1.
    if (canDraw && (!canLevel || drawPrice <= cheapestPrice)) Press(Spot::TreasureDraw);
    else PressRow(4, fmt::format("Row{}", cheapest), "LevelUpButton");
    return true;
}

// Opens the strongest friend's status dialog when the crystals suffice; the enhancement itself is
// pressed by Dialogs.
bool Autobuy::Enhance() {
    CommonCanvas* cc = Cc();
    if (!cc || !cc->characters) return false;
    SaveData& sd = Rec();
    const auto& friends = cc->friendMasterTable.All();
    // Only the strongest is enhanced: crystals that would do for no friend
    // would not do for it, and most moves have too few.
    bool affordable = false;
    for (size_t i = 0; i < friends.size() && !affordable; ++i) {
        const FriendData* f = ItemAt(sd.friendDataList, static_cast<int>(i));
        affordable = f && f->friendLevel != 0 && !(friends[i].Speed <= 0) && rules::CanKyoka(f->kyokaLevel, sd.crystal);
    }
    if (!affordable) return false;
    int best = -1;
    double bestPower = -1e9;
    for (size_t i = 0; i < friends.size(); ++i) {
        const FriendData* f = ItemAt(sd.friendDataList, static_cast<int>(i));
        if (!f || f->friendLevel == 0 || friends[i].Speed <= 0) continue;
        // Friends that cannot be afforded are ranked too: if the strongest is one of them, the
        // crystals are saved instead of being spent on a weaker friend.
        const double p = FriendPower(i, cc->characters->CalcFriendDamage(static_cast<int>(i)), friends[i].Speed);
        if (p > bestPower) {
            bestPower = p;
            best = static_cast<int>(i);
        }
    }
    if (best < 0) return false;
    const FriendData& f = *sd.friendDataList[static_cast<size_t>(best)];
    if (!rules::CanKyoka(f.kyokaLevel, sd.crystal)) return false;
    if (!OpenMenu(1)) return true;
    // Set before the press, since it is how Dialogs tells a dialog opened for enhancing from one
    // that should just be closed.
    enhanceWanted_ = true;
    PressRow(1, fmt::format("Row{}", best), "FriendImage");
    return true;
}

// ---- PvP ----

bool Autobuy::PvpEntry() {
    SaveData& sd = Rec();
    if (sd.isTaisenEnableBoolInt == 0 || engine().scenes().ActiveScene() == kPvpField) return false;
    if (MainPanel::isBossBattle || MainPanel::isAreaBossBattle) return false;
    // The ranking is looked at once per run, before the first entry. The -1 makes RankingDialog
    // start its clock when it first sees the panel.
    if (!pvp_.rankingAsked && IsPressable(Spot::RankingButton)) {
        pvp_.rankingAsked = true;
        pvp_.rankingOpenedAt = -1;
        Press(Spot::RankingButton);
        return true;
    }
    const std::string& target = AppState::Current().pvpOpponent;
    // After a failed or refused entry the button is left alone until retryAt; with a named
    // opponent, no further entry is made once that fight is over.
    if (engine().time().time < pvp_.retryAt || (!target.empty() && pvp_.targetFought)) return false;
    const bool free = sd.taisenPlayTime <= GameClock::Now(engine());
    // Crystals are spent just to reach a named opponent; otherwise the free entry is waited for.
    // EntryDialog repeats this test before it pays.
    const bool paid = !target.empty() && sd.crystal >= 10;
    if ((!free && !paid) || !IsPressable(Spot::TaisenButton)) return false;
    Press(Spot::TaisenButton);
    return true;
}

bool Autobuy::EntryDialog() {
    if (!IsActive(Spot::Entry)) return false;
    const double now = engine().time().time;
    // The error is tested first, then loading, then the cool-down, so the free button is
    // considered only when none of these panels is in front.
    if (IsActive(Spot::EntryError)) {
        ++pvp_.entryErrors;
        pvp_.retryAt = now + kPvpRetry;
        Press(Spot::EntryClose);
        return true;
    }
    if (IsActive(Spot::EntryLoading)) return true;  // the list is on its way
    const bool paid = !AppState::Current().pvpOpponent.empty() && Rec().crystal >= 10;
    if (IsActive(Spot::EntryCoolDown)) {
        if (paid && IsPressable(Spot::EntryCoolButton)) {
            ++pvp_.entries;
            Press(Spot::EntryCoolButton);
        } else {
            // Closing without an entry sets the retry time, or PvpEntry could open the same dialog
            // again in the next round.
            pvp_.retryAt = now + kPvpRetry;
            Press(Spot::EntryClose);
        }
        return true;
    }
    if (IsPressable(Spot::EntryFree)) {
        ++pvp_.entries;
        Press(Spot::EntryFree);
    }
    return true;
}

bool Autobuy::RankingDialog() {
    if (!IsActive(Spot::Ranking)) return false;
    const double now = engine().time().time;
    if (pvp_.rankingOpenedAt < 0) pvp_.rankingOpenedAt = now;
    // The rows are on their way while the server is still answering: the
    // game seconds of a headless run say nothing about the network's time.
    if (!RankingPanel::isGotContent && (engine().http().InFlight() > 0 || now - pvp_.rankingOpenedAt < 1)) return true;
    // Reached with the rows in place, or once no answer is pending and at least one game second
    // has passed; in that second case ReadRanking finds nothing and the panel is closed all the
    // same.
    ReadRanking();
    Press(Spot::RankingClose);
    return true;
}

void Autobuy::ReadRanking() {
    auto* panel = DialogPanel::s_dialogPanel ? DialogPanel::s_dialogPanel->rankingPanel : nullptr;
    if (!panel || !RankingPanel::isGotContent) return;
    // Emptied before it is filled, so reading twice does not list a player twice. Rows that are
    // switched off are passed over below.
    pvp_.ranking.clear();
    for (const RankingContent* row : panel->rankList)
        if (row && row->node().ActiveSelf())
            pvp_.ranking.push_back({row->rankText->text->content, row->nameText->text->content,
                                    row->tenseiText->text->content});
}

// Starts the fight from an opponent's card. A card that belongs to someone other than the named
// opponent, or that cannot be started, is left to Popups, which comes next in Update and closes it
// by its background.
bool Autobuy::PvpCard() {
    if (engine().scenes().ActiveScene() != kPvpField || !IsActive(Spot::Card)) return false;
    const std::string& target = AppState::Current().pvpOpponent;
    const std::string alias = SeverUserData::Show(PlayerSet::s_TaisenData.get().uid);
    if (!IsPressable(Spot::CardStart) || (!target.empty() && alias != target)) return false;
    pvp_.fighting = alias;
    Press(Spot::CardStart);
    return true;
}

// Uses every round while a fight is on, and closes the result once its button can be pressed.
bool Autobuy::PvpFight() {
    if (!TaisenPanel::isTaisenNow) return false;
    if (IsPressable(Spot::FightClose)) {
        // The test for an empty alias matters when no opponent is named: two empty strings would
        // compare equal and end the run as if the wanted fight were done.
        if (!pvp_.fighting.empty() && pvp_.fighting == AppState::Current().pvpOpponent) pvp_.targetFought = true;
        pvp_.fighting.clear();
        Press(Spot::FightClose);
    }
    return true;  // the taps are the fight
}

// Walks to an opponent while fights remain, else to the exit. With a named opponent the other
// slots are passed over, so a field without that player is left again.
bool Autobuy::PvpField() {
    if (engine().scenes().ActiveScene() != kPvpField) return false;
    const std::string& target = AppState::Current().pvpOpponent;
    if (Rec().isTaisenEndBoolInt == 0) {
        for (Node* n : walker_.Objects("PlayerSet")) {
            const PlayerSet* slot = n->GetComponent<PlayerSet>();
            Node* boss = slot && slot->Filled() ? &slot->boss->node() : nullptr;
            if (!boss || (!target.empty() && SeverUserData::Show(slot->d.uid) != target)) continue;
            if (Walk(*boss)) return true;
        }
    }
    for (Node* n : walker_.Objects("TaisenMoveFloor"))
        if (Walk(*n)) return true;
    return false;
}

// ---- the loop ----

void Autobuy::Track() {
    // Once every milestone is set, only a fight this player started is watched.
    if (marksDone_ && areaBossFought_ < 0) return;
    const double now = engine().time().time;
    SaveData& sd = Rec();
    CommonCanvas* cc = Cc();
    // A negative time means not reached yet, so each milestone is written once and keeps its first
    // time.
    if (marks_.firstStageBoss < 0 && sd.bossGekihaCount > 0) marks_.firstStageBoss = now;
    if (cc && marks_.map0Cleared < 0)
        if (const EnemyMaster* m0 = cc->enemyMasterTable.Find(0); m0 && IntAt(sd.stageNumberList, 0) >= m0->MaxStage)
            marks_.map0Cleared = now;
    if (marks_.areaBoss3 < 0 && IntAt(sd.bossWinList, 3) != 0) marks_.areaBoss3 = now;
    if (marks_.firstTensei < 0 && sd.preStageCount > 0) marks_.firstTensei = now;
    // A fight we started that ended without the win is a loss: grow before the next.
    if (areaBossFought_ >= 0 && cc) {
        // The battle flag is still false between the press on the start button and the fight
        // itself. sawFight_ marks that the battle was seen running, and only after that does a
        // false flag mean it is over.
        if (MainPanel::isAreaBossBattle) {
            sawFight_ = true;
        } else if (sawFight_) {
            const BossMaster* b = cc->bossMasterTable.Find(areaBossFought_);
            if (b && IntAt(sd.bossWinList, b->BossNumber) == 0)
                areaBossLoss_[static_cast<size_t>(areaBossFought_) % areaBossLoss_.size()] = Power();
            areaBossFought_ = -1;
        }
    }
    // With all four set, Track returns early on later frames unless a fight is being followed.
    marksDone_ = marks_.firstStageBoss >= 0 && marks_.map0Cleared >= 0 && marks_.areaBoss3 >= 0 && marks_.firstTensei >= 0;
}

void Autobuy::TrackProgress(double now) {
    SaveData& sd = Rec();
    // Stages fall back after a lost boss, so progress is a new best of the key,
    // which a reincarnation starts again.
    if (sd.bossWinList != winsSeen_) {  // a win or a reincarnation
        winsSeen_ = sd.bossWinList;
        winsCount_ = std::count_if(winsSeen_.begin(), winsSeen_.end(), [](int w) { return w != 0; });
    }
    const long long wins = winsCount_;
    const int map = sd.nowMapNumber, stage = IntAt(sd.stageNumberList, map);
    // Wins count most, then the map, then the stage: 2 wins, map 3 and stage 45 give 203000045.
    // The order holds while stages stay below a million and map numbers below a hundred.
    const long long key = wins * 100'000'000LL + static_cast<long long>(map) * 1'000'000LL + stage;
    const bool tensei = sd.preStageCount != progressTensei_;
    progressTensei_ = sd.preStageCount;
    // A reincarnation passes this test even though its key is lower, because it starts a new
    // count.
    if (!tensei && key <= bestProgress_) return;
    // A stall is the time between two steps of progress and is measured when it ends, with the map
    // and stage reached at that moment. The first call has nothing to measure from.
    if (bestProgress_ >= 0 && now - lastProgress_ > marks_.longestStall) {
        marks_.longestStall = now - lastProgress_;
        marks_.longestStallMap = map;
        marks_.longestStallStage = stage;
    }
    bestProgress_ = key;
    lastProgress_ = now;
}

// Tracking and steering run every frame, before the timer, as a walk needs steady control and a
// fight's start or end could fall between two rounds. The order of the moves below is their
// priority.
void Autobuy::Update(float dt) {
    Track();
    walker_.BeforeFrame(dt);
    if (engine().scenes().ActiveScene() != walkScene_) {
        walkScene_ = engine().scenes().ActiveScene();
        unreachable_.clear();
    }
    timer_ += dt;
    if (timer_ < kTick) return;
    // Set to zero rather than reduced by kTick: after a long frame the missed rounds are dropped,
    // not caught up.
    timer_ = 0;
    TrackProgress(engine().time().time);  // a move's resolution is fine for waits of minutes
    if (Title()) return;
    // The statics and the canvas are not there in every scene or while one is being built, and the
    // moves below depend on them.
    if (!Cc() || !FooterPanel::s_footerPanel || !Find(Spot::Canvas)) return;
    if (IsActive(Spot::TenseiEffect) || IsActive(Spot::Transition)) return;
    if (walker_.Walking()) return;  // one finger: it steers until the walk ends
    if (PvpFight()) return;
    // The run ends only after the field has been left, so the result has been closed and the game
    // is back on a map.
    if (pvp_.targetFought && engine().scenes().ActiveScene() != kPvpField) {
        AppState::Current().quitRequested = true;  // the one fight asked for is done
        return;
    }
    // PvpCard has to come before Popups, which would otherwise close the opponent's card by its
    // background before the fight could be started.
    if (PvpCard() || Popups() || Dialogs() || Header() || Reincarnate()) return;
    if (PvpField()) return;
    // During an area boss fight no menu is opened for buying and no friend is switched back on:
    // the switches were set for this boss.
    if (MainPanel::isAreaBossBattle) {
        UseSkills();
        return;
    }
    if (AreaBoss()) return;
    // Reached when no boss is being approached, so friends switched off for an earlier fight come
    // back.
    if (SwitchFriends(-1)) return;
    if (PvpEntry()) return;
    if (Buy() || UseSkills() || WearBest() || Treasures() || Enhance()) {
        idleTicks_ = 0;
        return;
    }
    // Nothing to buy: pick up what lies on the map, else close the menu and
    // watch the fight, as a player does.
    if (++idleTicks_ >= 4 && Explore()) return;
    // Four rounds without a purchase pass before the menu closes, so a short lack of gold does not
    // make it open and close over and over.
    if (idleTicks_ >= 4 && FooterPanel::nowOpenMenuNumber >= 0) Press(Spot::MenuClose);
}

// Times are game seconds, and a negative one means the milestone was not reached. A stall still
// going on at the end is not included, since it is recorded when progress resumes.
std::string Autobuy::MilestonesJson() const {
    Json j;
    j["firstStageBoss"] = marks_.firstStageBoss;
    j["map0Cleared"] = marks_.map0Cleared;
    j["areaBoss3"] = marks_.areaBoss3;
    j["firstTensei"] = marks_.firstTensei;
    j["longestStall"] = marks_.longestStall;
    j["longestStallAt"] = {{"map", marks_.longestStallMap}, {"stage", marks_.longestStallStage}};
    j["pvpEntries"] = pvp_.entries;
    j["pvpEntryErrors"] = pvp_.entryErrors;
    j["ranking"] = pvp_.ranking;
    return j.dump();
}

void Autobuy::OnApplicationQuit() {
    // A ranking that arrived after the last move (the run's end waits for the
    // server's answers) still counts as seen.
    if (pvp_.rankingAsked && pvp_.ranking.empty()) ReadRanking();
    std::cerr << "autobuy milestones (game seconds): " << MilestonesJson() << std::endl;
}

}  // namespace qv
