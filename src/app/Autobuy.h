#pragma once
// --autobuy: a simple player of the menus. Four times a game second it makes
// one move a player makes, by pressing buttons through the node tree: it
// starts the game, closes popups and result dialogs, collects idle gold and
// the equipment stock, buys the cheapest offered level of the hero, a friend
// or a skill (ten-level steps), uses ready skills, wears the best items,
// draws and levels treasures, enhances its strongest friend with crystals,
// retries a lost stage boss once it is half again as strong, and reincarnates
// as soon as it may the first time and, later, once a run has stalled. On
// the field it walks the hero with a finger (FieldWalker): to the closed
// chests and the avatar pickups when nothing is to be bought, on a cleared
// map into the nearest standing area boss (with its friends of healing
// attributes switched off), and once none stands, through the exit to the
// next map of the road (the endless map is skipped).
//
// Once PvP is unlocked it opens the ranking once (its rows go into the
// milestones line) and enters the PvP field whenever the free entry is due;
// there it walks into an opponent's boss, fights it (the taps are Autoplay's),
// closes the result card and walks out. With AppState::pvpOpponent set it
// fights only that alias, entering again (paid while crystals allow) until
// that opponent stood on the field, and ends the run once back on the map.
// A failed list fetch closes the dialog and waits five game minutes.
//
// Installing: GameConfig::autobuy is the switch (main.cpp binds it to
// --autobuy); a game that has it attaches the player to its persistent root
// once its scenes are registered. The milestones of the run (first
// stage boss, map 0 cleared, area boss 3, first reincarnation, in game
// seconds, and the longest wait for progress) go to the standard error as one
// JSON line when the game quits.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/DamageSet.h"
#include "app/Session.h"
#include "platform/Node.h"
#include "platform/PathCache.h"
#include "app/FieldWalker.h"

namespace qv {

class Autobuy : public Component {
public:
    // Whether the running game has the scripted buyer (GameConfig::autobuy).
    static constexpr StateRef<&AppState::autobuy> enabled{};
    // Adds the player to the engine's persistent root.
    static void Attach(Engine& engine);
    explicit Autobuy(Engine& engine);
    static constexpr float kTick = 0.25f;     // one move per quarter second of game time
    static constexpr int kLevelStep = 11;     // the chooser's ten-level step
    static constexpr double kRetryGrowth = 1.5;  // retry a lost boss at 1.5 times the power
    static constexpr double kTenseiStall = 300;  // after the first, reincarnate after 5 minutes without progress

    struct Milestones {
        double firstStageBoss = -1, map0Cleared = -1, areaBoss3 = -1, firstTensei = -1;
        // The longest wait between two steps of progress (a new best stage on
        // the current map, an area-boss win, a reincarnation), and where it ended.
        double longestStall = 0;
        int longestStallMap = 0, longestStallStage = 0;
    };
    const Milestones& milestones() const { return marks_; }
    // The milestones as one JSON object.
    std::string MilestonesJson() const;

    void Update(float dt) override;
    void OnApplicationQuit() override;

private:
    // Each returns true when it used this tick's move.
    bool Title();
    bool Popups();
    bool Dialogs();
    bool Header();
    bool Reincarnate();
    bool AreaBoss();
    // Walks the hero into a map object (false when no way leads there).
    bool Walk(Node& target);
    // Walks to a closed chest or an avatar pickup of this map.
    bool Explore();
    bool Buy();
    bool UseSkills();
    bool WearBest();
    bool Treasures();
    bool Enhance();
    bool PvpEntry();
    // The boss card of an opponent: its start button (else Popups closes it).
    bool PvpCard();
    // During a PvP fight: only the result card's close.
    bool PvpFight();
    // On the PvP field: into the chosen opponent's boss, else out.
    bool PvpField();
    // The entry and ranking dialogs, as Dialogs asks them.
    bool EntryDialog();
    bool RankingDialog();
    // The ranking rows shown, into the milestones (nothing without a ranking).
    void ReadRanking();
    // Friends whose attribute heals area boss bossRow off, the others on (-1: all on).
    bool SwitchFriends(int bossRow);

    // Lookups by path are remembered: a move asks for the same few dozen
    // paths every quarter second. The fixed controls are held one object
    // each (Spot, spelled in Autobuy.cpp); a row's path goes through a cache.
    enum class Spot : std::uint8_t;
    Node* Find(Spot spot);
    bool IsActive(Spot spot);
    bool IsPressable(Spot spot);
    bool Press(Spot spot);
    Node* Find(const std::string& path);
    bool IsActive(const std::string& path);
    bool IsPressable(const std::string& path);
    bool Press(const std::string& path);
    bool Press(Node* n);  // false for nullptr
    bool OpenMenu(int menu);
    bool PressRow(int menu, const std::string& row, const std::string& button);
    void Track();
    void TrackProgress(double now);
    // log10 of the team's damage per second (taps at 8 a second plus every hired friend).
    double Power();
    // log10 of one friend's damage per attack over its seconds between attacks.
    double FriendPower(size_t row, const DamageSet& damage, float speed);

    Milestones marks_;
    long long bestProgress_ = -1;  // best progress key of this run (reset by a reincarnation)
    int progressTensei_ = 0;
    double lastProgress_ = 0;      // game seconds of the last step of progress
    float timer_ = 0;
    static constexpr double kNoLoss = -1e18;
    double stageBossLoss_ = kNoLoss;  // power when a stage boss was lost, until the retry
    int areaBossFought_ = -1;         // boss row of the fight we started
    bool sawFight_ = false;
    bool enhanceWanted_ = false;
    int idleTicks_ = 0;
    std::array<double, 100> areaBossLoss_{};  // power at the last lost fight, by row (0: none)
    PathCache paths_;
    std::vector<CachedPath> spots_;  // by Spot
    struct MenuPaths {
        CachedPath menu, tab, list;
    };
    std::vector<MenuPaths> menus_;  // by footer menu
    // The power figures are remembered by what they are made of, so a move
    // that changed nothing of it takes no logarithm.
    struct Term {
        DamageSet damage;
        float speed = 0;
        double value = 0;
        bool known = false;
    };
    std::vector<Term> friendTerms_;  // by friend row
    struct {
        DamageSet hero;
        std::vector<double> terms;  // the hired friends' FriendPower, in table order
        double value = 0;
        bool known = false;
    } power_;
    std::vector<double> termsNow_;
    std::vector<int> bestItems_;      // WearBest's pick, kept for its buffer
    std::vector<int> winsSeen_;       // the boss wins TrackProgress last counted
    long long winsCount_ = 0;
    bool marksDone_ = false;          // every milestone of Track is set
    std::uint64_t popupsAbsentAt_ = ~std::uint64_t{0};  // the shape version at which no popup was made
    FieldWalker walker_;
    std::string walkScene_;
    // Objects of this scene that no way reached, and when to try again.
    std::map<const Node*, double> unreachable_;
    static constexpr double kRetryWalk = 30;
    static constexpr double kPvpRetry = 300;  // after a failed opponent list
    struct Pvp {
        double retryAt = 0;
        int entryErrors = 0, entries = 0;
        bool rankingAsked = false;
        double rankingOpenedAt = -1;
        std::vector<std::vector<std::string>> ranking;  // place, name, reincarnations per row shown
        std::string fighting;                          // alias of the fight started
        bool targetFought = false;
    } pvp_;
};

}  // namespace qv
