#pragma once
// The achievements card of the hero profile: twelve lines of the record's
// totals, a share button and a close button, over the battle interface.
#include <string>

#include "model/Localize.h"
#include "model/SaveData.h"
#include "platform/Node.h"

namespace qv {

class JissekiPrefab : public Component {
public:
    Node* tweetButton = nullptr;
    Node* playTime = nullptr;
    Node* zako = nullptr;
    Node* rare = nullptr;
    Node* superRare = nullptr;
    Node* ultraRare = nullptr;
    Node* boss = nullptr;
    Node* areaBoss = nullptr;
    Node* mugen = nullptr;
    Node* pvp = nullptr;
    Node* dragonStone = nullptr;
    Node* maxFriend = nullptr;
    Node* tensei = nullptr;

    // The lines' suffixes (Japanese, English, Chinese, Korean).
    LocalizedText s1{"時間", ":", ":", ":"};
    LocalizedText s2{"分", ":", ":", ":"};
    LocalizedText s3{"秒", "", "", ""};
    LocalizedText s4{"匹", "", "", ""};
    LocalizedText s5{"体", "", "", ""};
    LocalizedText s6{"ステージ", "", "", ""};
    LocalizedText s7{"戦 ", " BATTLE", " BATTLE", " BATTLE"};
    LocalizedText s8{"勝", "-", "-", "-"};
    LocalizedText s9{"負", "", "", ""};
    LocalizedText s10{"個", "", "", ""};
    LocalizedText s11{"人", "", "", ""};
    LocalizedText s12{"回", "", "", ""};

    // Placed over the interface (PlacePopup), filled, shown.
    void Init();
    // Writes the twelve lines from the record; the play time adds this run's
    // whole seconds to the saved total, as the record will hold them at quit.
    void SetContent();
    // The battle screen's share.
    void PressTweet();
    // Sound 1 and the card is removed.
    void SelfDestroy();
};

// The play-time line of t seconds in the given language: hours, s1, minutes,
// s2, seconds, s3, nothing padded ("1:5:3", "1時間5分3秒").
std::string JissekiPlayTime(long long t, const JissekiPrefab& texts, int languageNumber);
// The record's play time with this run's seconds, held in what an int holds.
int JissekiTotalSeconds(const SaveData& sd, int secondsThisRun);

// Builds the card from "Effect/JissekiPrefab" under the interface; nullptr
// (logged) when the template or the interface is missing.
JissekiPrefab* CreateJissekiPrefab(Engine& engine);

}  // namespace qv
