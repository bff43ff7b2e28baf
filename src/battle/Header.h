#pragma once
// The strip at the top of the battle screen: map name, stage and opponent
// name, hit-point bar, boss time bar, gold, the boss try and give-up buttons,
// idle-gold collection, the rewarded-video offer, PvP and ranking buttons.
// One instance, s_header. Idle gold and the video offer are computed here;
// everything else is display that other parts drive.
#include <optional>
#include <string>
#include <string_view>

#include "battle/BattleState.h"
#include "model/DamageSet.h"
#include "platform/Ads.h"
#include "platform/Node.h"

namespace qv {

class Header : public Component {
public:
    static constexpr StateRef<&BattleState::header> s_header{};
    static constexpr const char* kPlacement = "rewardedVideo";
    // Results as the video service reports them.
    enum ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };

    std::string defaultFont = "default";
    bool mapNameUsesDefaultFont = false;  // switched once for Chinese or Korean

    Node* bossBattleButton = nullptr;
    Node* bossLoseButton = nullptr;
    Node* goldGetButton = nullptr;
    Node* taisenButton = nullptr;
    Node* rankingButton = nullptr;
    Node* dougaButton = nullptr;
    Node* enemyHpBar = nullptr;
    Node* timeBar = nullptr;
    Node* timeBG = nullptr;
    Node* mapNameText = nullptr;
    Node* enemyHpText = nullptr;
    Node* goldText = nullptr;
    Node* stageText = nullptr;
    Node* timeText = nullptr;
    Node* enemyNameText = nullptr;
    Node* soubiStok = nullptr;

    DamageSet houchiGoldSet;
    float dougaTimer = 300.0f;

    // Creation. Returns false (and destroys this header) when one exists.
    bool Awake();
    // Scene start: stock button, PvP and ranking buttons, idle gold since the
    // last pause when the server record was fetched.
    void Start() override;

    // Display.
    void SetEnemyHpBar(float f, std::string_view t);
    void SetTimeBar(float f, float t);
    void SetStage(std::string_view s, std::string_view enemyName);
    void SetMapNameText(std::string_view s);
    void SetGold();
    void SetTaisenScene();
    void SetNormalScene();

    // Idle gold: more than 100 s away offers the latest hero level's gold
    // times (min(t, 20000) / 200 + 2) on goldGetButton, replacing any waiting
    // amount. Collecting pays it, saves and refreshes the gold.
    void CalcHouchiGold(int houchiTime);
    void PressHouchiGoldButton();

    // Video offer.
    bool DougaKakunin();
    void PressDougaButton();
    void ShowRewardedAd();
    // 0 failed, 1 skipped, 2 finished: 5 crystals for finished only; all three
    // restore portrait, taps and the music. Other values change nothing.
    void HandleShowResult(int result);
    // The equipment stock takes a dropped item: appended to the saved stock
    // list and saved at once; then the stock button refreshes.
    static void GetSoubiStok(int n);
    void PressTaisenButton();
    void PressRankingButton();
    // The gear button: asks for the options (BattleEvents::optionPressed).
    void PressOptionButton();

    void Update(float dt) override;
    void OnDestroy() override;

    static int ToShowResult(IRewardedVideo::Result r);

private:
    // The PvP button looks disabled while it cannot be pressed.
    void SetTaisenInteractable(bool on);
    std::optional<ImageWidget> taisenLook_;  // its authored look
};

}  // namespace qv
