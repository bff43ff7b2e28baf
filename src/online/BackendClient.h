#pragma once
// What the server client component (BackendMaster) does, without the scene:
// the start fetch, the uploads, the opponent list, the rank and ranking, the
// fight result and the game clock. The component owns one BackendClient for
// the whole run and forwards its operations here; the scene work (the
// loading cover, opening "Load", the ranking dialog's ChildInit, the PvP
// entry status) comes back through the callbacks.
//
// Reads and writes SaveData::Instance() (userId, oldPlayTime and the fields
// of an upload) and nothing else of the game. Never reads a clock: the host
// passes the device time in. Everything runs on the main thread; an answer
// that arrives after the client is destroyed is dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/ServerApi.h"
#include "online/SeverUserData.h"

namespace qv {

class SaveData;

// The PvP entry dialog's fetch status (TaisenKakuninPanel.isTaisenDataGetBoolInt).
enum TaisenDataStatus : int { kTaisenIdle = 0, kTaisenLoading = 1, kTaisenFailed = 2, kTaisenReceived = 3 };

class BackendClient {
public:
    explicit BackendClient(ServerApi& api);

    // The player's own record from the start fetch, or a blank record carrying
    // the device time. Set once per run, before "Load" opens.
    SeverUserData userData;
    // True once the own record came from the server in this run; never reset.
    bool isServerDataGot = false;
    std::vector<SeverUserData> taisenDataList;  // the last opponent list
    std::vector<SeverUserData> rankingList;     // the last ranking
    int myJyuni = 0;                            // places above the player (0: top)

    // A new installation's user id: when SaveData.userId is empty it becomes
    // GeneratePassword(12) and the record is saved at once. A saved id is
    // never replaced. Returns true when an id was made.
    static bool EnsureUserId();

    // The start fetch (PressStart / GetMyData). On "null", a failure, or an
    // answer without a record: userData = a blank record whose nowtime is
    // deviceUtcSeconds, and SaveData.oldPlayTime = that time (not saved).
    // Otherwise userData = the first record and isServerDataGot = true.
    // Either way openLoad() runs next, exactly once.
    void StartFetch(std::int64_t deviceUtcSeconds, std::function<void()> openLoad);

    // Uploads the player's record (MakeUpload). The answer has no effect.
    void PostMyData(int localizeNumber);

    // The opponent list for preStageCount + 5. setStatus(kTaisenReceived)
    // after taisenDataList is replaced (every record's SetIntegerData done);
    // setStatus(kTaisenFailed) on "null" or a failure, the list kept.
    void GetTaisenData(std::function<void(int)> setStatus);

    // The player's rank, then the ranking (GetRankingData); childInit() runs
    // once both arrived. On a failure of either nothing more happens.
    void GetMyJyuni(std::function<void()> childInit);
    void GetRankingData(std::function<void()> childInit);

    // Counts one finished fight on the opponent `uid` (an alias from a list):
    // reads its fight counts and posts them with this fight added; result 0:
    // the opponent won, 1: the opponent lost. Nothing is posted when the
    // opponent cannot be read.
    void PostTaisenAiteResult(const std::string& uid, int result);

    // The game clock: nowtime plus the whole seconds since the app started.
    std::int64_t GameNow(double secondsSinceStart) const;

    // The upload built from the saved record (the fields of userdata_post).
    // The name is cut to what the server accepts: at most 32 characters, no
    // control characters or broken UTF-8.
    static SeverUserData MakeUpload(const SaveData& save, int localizeNumber);
    // The fields of the fight-result post for an opponent record as read.
    // nullopt when its counts are not integers.
    struct FightPost {
        int battle, win, lose;
    };
    static std::optional<FightPost> MakeFightPost(const SeverUserData& opponent, int result);

private:
    ServerApi& api_;
    // Answers check this before touching the client.
    std::shared_ptr<BackendClient*> self_;
};

// A hero name as the server accepts it: invalid bytes and the characters
// protocol::IsAcceptedNameChar refuses dropped, then cut to 32 characters.
std::string ClampName(std::string_view name);

}  // namespace qv
