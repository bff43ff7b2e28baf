#include "app/Autoplay.h"

#include <fmt/format.h>

#include <string>

#include "app/Session.h"
#include "model/DamageSet.h"
#include "model/SaveData.h"
#include "platform/Json.h"

namespace qv {

void Autoplay::BeforeFrame(float dt) {
    if (options_.autostart && !started_) started_ = engine_.Press(kStartButton);
    if (options_.tapsPerSecond <= 0) return;
    tapCredit_ += options_.tapsPerSecond * dt;
    if (tapCredit_ < 1.0) return;  // most frames carry no tap: nothing to look up
    Node* area = tapArea_.Find(engine_);
    Node* opponent = opponent_.Find(engine_);
    while (tapCredit_ >= 1.0) {
        tapCredit_ -= 1.0;
        if (!area || !area->ActiveInHierarchy()) continue;
        if (AppState::Current().fingerBusy) continue;  // the finger is steering the hero
        // A finger on the opponent: whatever covers it (a popup, a dialog)
        // takes the touch instead, as it would on the phone.
        const Vec2 at = (opponent ? opponent : area)->WorldRect().Center();
        engine_.PushTouch(Engine::TouchPhase::Down, at);
        engine_.PushTouch(Engine::TouchPhase::Up, at);
        ++taps_;
    }
}

std::string RunSummaryJson() {
    const SaveData& sd = SaveData::Instance();
    const auto at = [](const std::vector<int>& list, int i) {
        return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : 0;
    };
    int hired = 0;
    for (const auto& f : sd.friendDataList)
        if (f && f->friendLevel > 0) ++hired;
    Json j;
    j["map"] = sd.nowMapNumber;
    j["stage"] = at(sd.stageNumberList, sd.nowMapNumber);
    // The big number's own parts (value = damage x 1000^rate), each the
    // shortest decimal that reads back as the stored float, so a script can
    // compare runs exactly; the display text is for players, not for tools.
    const auto exact = [](float f) { return std::stod(fmt::format("{}", f)); };
    j["gold"] = {{"rate", exact(sd.goldSet.rate)}, {"damage", exact(sd.goldSet.damage)}};
    j["heroLevel"] = sd.heroLevel;
    j["crystal"] = sd.crystal;
    j["stone"] = sd.stone;
    j["totalTapCount"] = sd.totalTapCount;
    j["zakoGekihaCount"] = sd.zakoGekihaCount;
    j["rareGekihaCount"] = sd.rareGekihaCount;
    j["superRareGekihaCount"] = sd.superRareGekihaCount;
    j["ultraRareGekihaCount"] = sd.ultraRareGekihaCount;
    j["bossGekihaCount"] = sd.bossGekihaCount;
    j["areaBossGekihaCount"] = sd.areaBossGekihaCount;
    j["friendsHired"] = hired;
    j["preStageCount"] = sd.preStageCount;
    j["totalPlayTime"] = sd.totalPlayTime;
    j["pvpBattles"] = at(sd.pvpResultList, 0);
    j["pvpWins"] = at(sd.pvpResultList, 1);
    j["whiteBall"] = sd.whiteBall;
    return j.dump();
}

}  // namespace qv
