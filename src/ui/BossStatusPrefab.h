#pragma once
// A boss card of the fragments menu and the PvP field: the boss, its
// fragments, its PvP hit points and the select or start button.
#include <array>
#include <string>

#include "platform/Math.h"
#include "platform/Node.h"

namespace qv {

class BossStatusPrefab : public Component {
public:
    static constexpr Color darkColor{80, 80, 80, 255};
    static constexpr Color trueColor{255, 255, 255, 255};

    Node* bossNameText = nullptr;
    Node* kakeraText = nullptr;
    Node* hpText = nullptr;
    Node* bossBGImage = nullptr;
    Node* bossImage = nullptr;
    std::array<Node*, 6> zokuseiImageList{};
    Node* selectButton = nullptr;
    Node* taisenStartButton = nullptr;
    Node* noticeText = nullptr;  // why an opponent's boss cannot be fought
    std::string bossBG = "UI/panel";
    std::string areaBossBG = "UI/panel_dark";
    int bossNumber = 0;

    // A card for boss bossNum (below 100 the stage boss of that map, else
    // area boss row bossNum - 100) with kakera fragments: its PvP hit points
    // base(+bonus) and the buttons that apply. An opponent's boss that is in
    // neither table shows the notice line and no start button.
    void Init(bool isTaisen, int bossNum, int kakera);
    void PressSelect();
    void PressStart();
    void SelfDestroy();

    // The PvP hit points of a boss card: base and the fragments' bonus.
    struct Hp {
        long long base = 0, bonus = 0;
    };
    static Hp TaisenHp(int bossNum, int kakera);
};

// Builds a boss card from "Effect/BossStatusPrefab" under the interface.
BossStatusPrefab* CreateBossStatusPrefab(Engine& engine);

}  // namespace qv
