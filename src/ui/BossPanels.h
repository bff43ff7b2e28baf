#pragma once
// The three boss dialogs: BossPanel (an area boss met on the field: its
// strength, attributes, possible drops and the start button), BossWinPanel
// (the victory with its stones, equipment roll and fragment roll) and
// BossStatusPrefab (a boss card of the fragments menu and the PvP field).
#include <array>
#include <string>

#include "model/Localize.h"
#include "platform/Math.h"
#include "ui/DialogPanel.h"

namespace qv {

class BossPanel : public DialogParent {
public:
    // The boss-table row shown last; the start button and the victory use it.
    static inline int bossTableNumber = 0;

    Node* bossNameText = nullptr;
    Node* statusText = nullptr;
    Node* buttonText = nullptr;
    Node* bossImage = nullptr;
    std::array<Node*, 6> zokuseiImageList{};
    std::array<Node*, 5> dropImageList{};
    std::array<Node*, 5> dropRareFrameList{};
    Node* startButton = nullptr;
    std::string kuran = "UI/frame_empty";
    std::string hatena = "UI/question";
    LocalizedText buttonOn{"戦闘開始", "BATTLE", "战斗开始", "전투 시작"};
    LocalizedText buttonOff{"戦闘不可", "Still impossible", "不战", "전투 불가"};

    // Fills the dialog for boss-table row bossTableNum and pops it open.
    // Writes only bossTableNumber; a row that does not exist is logged and
    // leaves the dialog closed.
    void BossPanelInit(int bossTableNum);
    // Sound 0, the area-boss music, the fight, the footer banner, close.
    void PressStartButton();
};

class BossWinPanel : public DialogParent {
public:
    Node* bossNameText = nullptr;
    Node* gekihaTimeText = nullptr;
    Node* getSoubiNameText = nullptr;
    Node* bossImage = nullptr;
    Node* gekihaImage = nullptr;
    Node* soubiRareFrame = nullptr;
    Node* soubiImage = nullptr;
    Node* kakeraImage = nullptr;
    Node* getBG0 = nullptr;  // the equipment reward row
    Node* getBG1 = nullptr;  // the fragment reward row
    std::string win0 = "UI/win0";
    std::string win1 = "UI/win1";

    // Pays the boss's stones into preStageStone, rolls the equipment (90 %,
    // then the drop slot by 50/25/12.5/3 thresholds) and, once fragments are
    // enabled, the fragment (A10 + 3 %); saves; pops the dialog open.
    void BossWinPanelInit(int bossNum, float t);
};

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
    std::string bossBG = "UI/panel";
    std::string areaBossBG = "UI/panel_dark";
    int bossNumber = 0;

    // A card for boss bossNum (below 100 the stage boss of that map, else
    // area boss row bossNum - 100) with kakera fragments: its PvP hit points
    // base(+bonus) and the buttons that apply.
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

// Binds a BossPanel / BossWinPanel to its built layout.
BossPanel& BindBossPanel(Node& n);
BossWinPanel& BindBossWinPanel(Node& n);

}  // namespace qv
