/*
 * Turns the game's online operations into ServerApi requests and folds the replies back into the
 * client's public fields. Each request that changes this object passes its reply handler through
 * Guard, which ties the handler to the lifetime of self_. Handlers store the reply first and call
 * the caller's callback last, so the callback can read the new data from the client. Requests take
 * their inputs from SaveData, so EnsureUserId has to run before the first one that sends the user
 * id.
 */
#include "online/BackendClient.h"

#include <cmath>

#include "model/SaveData.h"
#include "online/PasswordGenerator.h"
#include "online/Protocol.h"
#include "platform/Log.h"

namespace qv {
namespace {

constexpr int kEndlessMap = 14;

// Yields 0 for a negative index, one past the end or an empty slot, so an upload can be built from
// a save with no entry for the boss.
int KakeraOf(const ItemList<KakeraData>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() || !list[static_cast<std::size_t>(index)]) return 0;
    return list[static_cast<std::size_t>(index)]->kakera;
}

int At(const std::vector<int>& v, std::size_t i) { return i < v.size() ? v[i] : 0; }

// A callback that runs only while the client lives.
template <class F> auto Guard(const std::shared_ptr<BackendClient*>& self, F f) {
    // The weak_ptr does not keep the client alive: self_ is the sole lasting owner, so once the
    // client is gone lock() fails and the reply is dropped. The double dereference goes from the
    // shared_ptr to the stored pointer, then to the client.
    return [weak = std::weak_ptr<BackendClient*>(self), f = std::move(f)](const auto& reply) {
        if (auto alive = weak.lock()) f(**alive, reply);
    };
}

}  // namespace

BackendClient::BackendClient(ServerApi& api) : api_(api), self_(std::make_shared<BackendClient*>(this)) {}

bool BackendClient::EnsureUserId() {
    SaveData& save = SaveData::Instance();
    if (!save.userId.empty()) return false;
    save.userId = PasswordGenerator::GeneratePassword(static_cast<int>(protocol::kIdLength));
    // Saved before any request carries the id, so the next launch finds the same one instead of
    // drawing another and losing touch with the server record.
    save.Save();
    return true;
}

void BackendClient::StartFetch(std::int64_t deviceUtcSeconds, std::function<void()> openLoad) {
    api_.GetMyData(SaveData::Instance().userId,
                   Guard(self_, [deviceUtcSeconds, openLoad = std::move(openLoad)](BackendClient& c, const RecordsReply& r) {
                       // An empty array has no first record: the same fallback as "null".
                       if (r.status == FetchStatus::Ok && !r.records.empty()) {
                           c.userData = r.records.front();
                           c.isServerDataGot = true;
                           // The record carries the user id, a credential: it stays out of the log.
                           Log::Info("server record: tensei {}, mugen {}, nowtime {}",
                                     SeverUserData::Show(c.userData.tenseicount),
                                     SeverUserData::Show(c.userData.mugenstage), c.userData.nowtime);
                       } else {
                           if (r.status == FetchStatus::Failed) Log::Warn("start fetch failed: {}", r.error);
                           c.userData = SeverUserData{};
                           c.userData.nowtime = static_cast<std::int32_t>(deviceUtcSeconds);
                           SaveData::Instance().oldPlayTime = c.userData.nowtime;
                       }
                       // Runs after both branches because the callback reads userData.nowtime to
                       // set the game clock.
                       if (openLoad) openLoad();
                   }));
}

void BackendClient::PostMyData(int localizeNumber) {
    api_.PostUserData(MakeUpload(SaveData::Instance(), localizeNumber));
}

void BackendClient::GetTaisenData(std::function<void(int)> setStatus) {
    // The server takes 5 off this number before matching: a preStageCount of 3 sends 8 and asks
    // for records nearest 3.
    api_.GetTaisenData(SaveData::Instance().preStageCount + 5,
                       Guard(self_, [setStatus = std::move(setStatus)](BackendClient& c, const RecordsReply& r) {
                           if (r.status == FetchStatus::Ok) {
                               c.taisenDataList = r.records;
                               // Done before setStatus, so whoever reacts to kTaisenReceived sees
                               // records already converted. An Ok reply with an empty list also
                               // counts as received.
                               for (auto& d : c.taisenDataList) d.SetIntegerData();
                               if (setStatus) setStatus(kTaisenReceived);
                               return;
                           }
                           if (r.status == FetchStatus::Failed) Log::Warn("opponent list failed: {}", r.error);
                           if (setStatus) setStatus(kTaisenFailed);
                       }));
}

void BackendClient::GetMyJyuni(std::function<void()> childInit) {
    api_.GetMyRanking(SaveData::Instance().preStageCount,
                      Guard(self_, [childInit = std::move(childInit)](BackendClient& c, const RankReply& r) {
                          if (!r.ok) {
                              Log::Warn("rank failed: {}", r.error);
                              return;
                          }
                          c.myJyuni = r.rank;
                          // Chained rather than sent alongside, so childInit finds both results in
                          // place. If this second request fails, myJyuni is already new while
                          // rankingList keeps its earlier content.
                          c.GetRankingData(childInit);
                      }));
}

void BackendClient::GetRankingData(std::function<void()> childInit) {
    api_.GetRankingData(Guard(self_, [childInit = std::move(childInit)](BackendClient& c, const RecordsReply& r) {
        if (r.status != FetchStatus::Ok) {
            Log::Warn("ranking failed: {}", r.status == FetchStatus::Null ? std::string("null") : r.error);
            return;
        }
        c.rankingList = r.records;
        if (childInit) childInit();
    }));
}

void BackendClient::PostTaisenAiteResult(const std::string& uid, int result) {
    api_.GetMyData(uid, Guard(self_, [uid, result](BackendClient& c, const RecordsReply& r) {
                       if (r.status != FetchStatus::Ok || r.records.empty()) {
                           if (r.status == FetchStatus::Failed) Log::Warn("opponent read failed: {}", r.error);
                           return;
                       }
                       const auto post = MakeFightPost(r.records.front(), result);
                       if (!post) {
                           Log::Warn("opponent record has no fight counts");
                           return;
                       }
                       // Needs no Guard: the handler captures nothing and just logs, so it may
                       // outlive the client.
                       c.api_.PostTaisenResult(uid, post->battle, post->win, post->lose, [](const HttpResponse& res) {
                           if (res.transportError) Log::Warn("fight result post failed: {}", res.error);
                       });
                   }));
}

// An absent count starts from 0, while text that is not an integer voids the whole post. With
// counts "0", "0", "0", result 0 gives {1, 1, 0} and result 1 gives {1, 0, 1}, the two forms the
// server accepts.
std::optional<BackendClient::FightPost> BackendClient::MakeFightPost(const SeverUserData& d, int result) {
    const auto count = [](const SeverUserData::Text& t) -> std::optional<int> {
        if (!t) return 0;
        return ParseInt32(*t);
    };
    const auto battle = count(d.battle), win = count(d.win), lose = count(d.lose);
    if (!battle || !win || !lose) return std::nullopt;
    return FightPost{*battle + 1, *win + (result == 0 ? 1 : 0), *lose + (result != 0 ? 1 : 0)};
}

std::int64_t BackendClient::GameNow(double secondsSinceStart) const {
    // The sum is made in 64 bits, and floor drops the part second: nowtime 1000 with 12.9 seconds
    // gives 1012.
    return static_cast<std::int64_t>(userData.nowtime) + static_cast<std::int64_t>(std::floor(secondsSinceStart));
}

SeverUserData BackendClient::MakeUpload(const SaveData& s, int localizeNumber) {
    SeverUserData d;
    d.uid = s.userId;
    d.name = ClampName(s.heroName);
    d.heroimage = std::to_string(s.heroAvatarNumber);
    d.tenseicount = std::to_string(s.preStageCount);
    // A stage list too short to hold the endless map counts as 0 there, so mugenStageMax decides.
    d.mugenstage = std::to_string(std::max(At(s.stageNumberList, kEndlessMap), s.mugenStageMax));
    d.kakin.emplace(1, '0');  // always 0 (assigning a literal trips a false -Wrestrict in g++ 12)
    d.tap = std::to_string(s.totalTapCount);
    d.boss = std::to_string(s.setBossNumber);
    // Numbers from 100 up are area bosses with their own list: 103 reads areaBossKakeraList at
    // index 3, while 7 reads bossKakeraList at 7.
    d.kakera = std::to_string(s.setBossNumber < 100 ? KakeraOf(s.bossKakeraList, s.setBossNumber)
                                                    : KakeraOf(s.areaBossKakeraList, s.setBossNumber - 100));
    d.crystal = std::to_string(s.crystal);
    d.battle = std::to_string(At(s.pvpResultList, 0));
    d.win = std::to_string(At(s.pvpResultList, 1));
    d.lose = std::to_string(At(s.pvpResultList, 2));
    d.localnum = std::to_string(localizeNumber);
    return d;
}

// Refused characters do not use up the limit of 32. A name shaped like a practice opponent's is
// altered too: "Practice 3" becomes "Practice_3".
std::string ClampName(std::string_view name) { return protocol::CleanName(name); }

}  // namespace qv
