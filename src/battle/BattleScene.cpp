/*
 * Builds the battle screen under a scene root: it instantiates the canvas layout, adds the
 * components to its nodes, hands each the nodes it works with and connects the buttons. Only then
 * does it wake the canvas, the battle panel, the PvP panel and the header, in that order, so that
 * their Awake finds the references in place. A node the layout lacks is logged and leaves a null
 * reference. The build ends early when the canvas, the header or the main panel is missing, or
 * when a battle root already lives.
 */
#include "battle/BattleScene.h"

#include <functional>
#include <string>
#include <type_traits>

#include "battle/BattleConfig.h"
#include "battle/BattleUtil.h"
#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/FriendImage.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/Popups.h"
#include "battle/Pools.h"
#include "battle/SkillMaster.h"
#include "battle/TaisenPanel.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "services/AdManager.h"

namespace qv {

namespace {
constexpr const char* kCanvasLayout = "Layout/Battle/BattleCanvas";
constexpr const char* kFriendImageLayout = "Layout/Battle/FriendImage";
constexpr int kFriendColumns = 15;
// With 15 columns a full row is 15 x 60 = 900 wide.
constexpr float kFriendCellW = 60, kFriendCellH = 98;
// A hit text is wider than a cell, so neighbours take turns on two lines:
// odd columns write theirs one line lower than even ones, and texts on one
// line stand two cells apart.
constexpr float kHitTextLine = 22;
constexpr float kStripMargin = 4;  // hit texts of the edge columns keep off the screen's edge
constexpr int kZokuseiIcons = 6, kRareFrames = 4;

using battle::Bind;
using battle::Need;

void BindHeader(Header& h, Node& n) {
    h.bossBattleButton = Need(n, "BossBattleButton");
    h.bossLoseButton = Need(n, "BossLoseButton");
    h.goldGetButton = Need(n, "GoldGetButton");
    h.taisenButton = Need(n, "TaisenButton");
    h.rankingButton = Need(n, "RankingButton");
    h.dougaButton = Need(n, "DougaButton");
    h.enemyHpBar = Need(n, "HpBarBG/EnemyHpBar");
    h.enemyHpText = Need(n, "HpBarBG/EnemyHpText");
    h.timeBG = Need(n, "TimeBG");
    h.timeBar = Need(n, "TimeBG/TimeBar");
    h.timeText = Need(n, "TimeBG/TimeText");
    h.mapNameText = Need(n, "MapNameText");
    h.goldText = Need(n, "GoldText");
    h.stageText = Need(n, "StageText");
    h.enemyNameText = Need(n, "EnemyNameText");
    h.soubiStok = Need(n, "SoubiStok");
}

void BindMainPanel(MainPanel& mp, Node& n) {
    mp.mapImage = Need(n, "Background");
    mp.enemyImage = Need(n, "EnemyAnim/EnemyRoot/EnemyImage");
    if (Node* a = Need(n, "EnemyAnim")) {
        mp.anim = &a->AddComponent<Animator>();
        mp.anim->Define("isDeath", {"vanish", "appear"});
    }
    mp.deathGold = Need(n, "DeathGold");
    mp.friendBG = Need(n, "FriendBG");
    mp.timeUpText = Need(n, "TimeUp");
    // The pool builder gets a lookup in place of the node, so a missing pool node is logged like
    // the other nodes here.
    const BattlePools pools = AddBattlePools([&n](std::string_view path) { return Need(n, path); });
    mp.damageTextPool = pools.damageText;
    mp.criticalDamageTextPool = pools.criticalDamageText;
    mp.friendDamageTextPool = pools.friendDamageText;
    mp.goldTextPool = pools.goldText;
    mp.tapEffectPool = pools.tapEffect;
}

// The effects hang under SkillEffects, so without that node none of them is set. The flash of
// skill 2 is instantiated from a layout of its own, takes its motion from the same template and
// starts inactive.
void BindSkillEffects(SkillMaster& sm, Node& panel) {
    Node* effects = Need(panel, "SkillEffects");
    if (!effects) return;
    sm.goldUpEffect = Need(*effects, "GoldUpEffect");
    sm.skill3Effect = Need(*effects, "Skill3Effect");
    sm.skill5Effect = Need(*effects, "Skill5Effect");
    Engine& e = panel.engine();
    if (Node* flash = e.Instantiate("Effect/Skill2Effect", *effects)) {
        auto& s2 = flash->AddComponent<Skill2Effect>();
        s2.motion = TemplateMotion::FromJson(e.resources().Template("Effect/Skill2Effect"));
        flash->SetActive(false);
        sm.skill2Effect = flash;
    }
}

// Puts a portrait's hit text on its line and, in the first and the last
// column, inside the strip: there the box ends at the margin and the text is
// aligned to that end instead of centred over the portrait, which would cut
// it at the screen's edge.
void PlaceHitText(Node& cell, int col, float stripWidth) {
    Node* box = cell.Find("DamageTextObject");
    Node* text = cell.Find("DamageTextObject/DamageText");
    if (!box) return;
    if (col % 2 == 1) box->pos.y += kHitTextLine;
    // Both edges are in the strip's coordinates, so the caller must set cell.pos first. Example: a
    // box 100 wide at -20 in column 0 spans -20 to 80; it moves right by 24 and narrows to 76, so
    // it starts at 4 and still ends at 80.
    const float left = cell.pos.x + box->pos.x, right = left + box->size.x;
    TextWidget::Align align = TextWidget::Align::Center;
    if (left < kStripMargin) {
        box->pos.x += kStripMargin - left;
        box->size.x -= kStripMargin - left;
        align = TextWidget::Align::Left;
    } else if (right > stripWidth - kStripMargin) {
        // Only the width shrinks and the left end stays: in a strip 900 wide, a box from 820 to
        // 920 loses 24 and ends at 896.
        box->size.x -= right - (stripWidth - kStripMargin);
        align = TextWidget::Align::Right;
    }
    if (text && text->text) {
        // The text takes the width of the trimmed box; with its old width the alignment would
        // refer to the wrong end.
        text->pos.x = 0;
        text->size.x = box->size.x;
        text->text->align = align;
    }
}

// One portrait per friend row, in row order, in a grid along the strip.
void BuildFriendStrip(Node& strip, size_t friends) {
    Engine& e = strip.engine();
    for (size_t i = 0; i < friends; ++i) {
        Node* n = e.Instantiate(kFriendImageLayout, strip);
        if (!n) return;
        n->name = "Friend" + std::to_string(i);
        // Friend 17 lands in column 2 of row 1, at (120, 98).
        const int col = static_cast<int>(i) % kFriendColumns, row = static_cast<int>(i) / kFriendColumns;
        n->pos = {static_cast<float>(col) * kFriendCellW, static_cast<float>(row) * kFriendCellH};
        PlaceHitText(*n, col, strip.size.x);
        // Portraits start hidden; Characters::FriendLevelUp calls MainPanel::SetFriendImage when a
        // friend's level leaves 0.
        n->SetActive(false);
    }
}

void LoadSceneSprites(CommonCanvas& cc) {
    IResources& res = cc.engine().resources();
    auto load = [&res](const std::string& path) {
        Sprite s = res.LoadSprite(path);
        // A sprite that did not load still enters the list, with its path set, so that position i
        // keeps standing for image i.
        if (!s) s.path = path;
        return s;
    };
    cc.zokuseiImageList.clear();
    for (int i = 0; i < kZokuseiIcons; ++i) cc.zokuseiImageList.push_back(load("UI/zokusei/" + std::to_string(i)));
    cc.rareFrameImageList.clear();
    for (int i = 0; i < kRareFrames; ++i) cc.rareFrameImageList.push_back(load("UI/rareframe/" + std::to_string(i)));
}
}  // namespace

void BuildBattleScene(Node& root, const CanvasExtension& extend) {
    Engine& e = root.engine();
    SoundManager::Create(e);
    Node* canvas = e.Instantiate(kCanvasLayout, root);
    if (!canvas) {
        Log::Error("the battle layout {} is missing; the battle scene is empty", kCanvasLayout);
        return;
    }
    Node& eventSystem = root.AddChild("EventSystem");
    auto& cc = canvas->AddComponent<CommonCanvas>();
    canvas->AddComponent<AdManager>();  // on every battle root: a second one removes itself
    cc.eventObject = &eventSystem;
    // The first root stays in charge. This one is given up before anything is bound and before
    // extend runs, or the layers above would connect to a root that is about to go.
    if (CommonCanvas::s_CommonCanvas) {
        cc.Awake();  // destroys this second root
        return;
    }

    cc.commonLoadCanvas = Need(*canvas, "CommonLoadCanvas");
    cc.footerRoot = Need(*canvas, "Footer");
    cc.dialogRoot = canvas;
    Node* headerNode = Need(*canvas, "Header");
    Node* panelNode = Need(*canvas, "MainPanel");
    Node* coverNode = Need(*canvas, "TranditionPanel");
    // Both nodes are dereferenced below, so the build stops without either of them, before any
    // Awake. The cover is optional and is tested where it is used.
    if (!headerNode || !panelNode) return;

    auto& header = headerNode->AddComponent<Header>();
    BindHeader(header, *headerNode);
    cc.header = &header;
    auto& mp = panelNode->AddComponent<MainPanel>();
    BindMainPanel(mp, *panelNode);
    cc.mainPanel = &mp;
    auto& sm = canvas->AddChild("SkillMaster").AddComponent<SkillMaster>();
    BindSkillEffects(sm, *panelNode);
    cc.skillMaster = &sm;
    cc.characters = &canvas->AddChild("Characters").AddComponent<Characters>();
    if (coverNode) {
        auto& tp = coverNode->AddComponent<TranditionPanel>();
        tp.stageNameText = Need(*coverNode, "StageNameText");
        cc.tranditionPanel = &tp;
    }
    if ((cc.taisenPanel = TaisenPanel::Build(*canvas)))  // over the battle panel and header, under the rest
        cc.taisenPanel->node().SetSiblingIndex(headerNode->SiblingIndex() + 1);
    LoadSceneSprites(cc);

    // The handlers keep plain references to their components, so a component must live as long as
    // its button; both belong to nodes of this canvas.
    Bind(*panelNode, "TapArea", [&mp] { mp.TapDamage(); });
    Bind(*headerNode, "BossBattleButton", [&mp] { mp.PressBossBattleButton(); });
    Bind(*headerNode, "BossLoseButton", [&mp] { mp.BossLose(); });
    Bind(*headerNode, "GoldGetButton", [&header] { header.PressHouchiGoldButton(); });
    Bind(*headerNode, "DougaButton", [&header] { header.PressDougaButton(); });
    Bind(*headerNode, "TaisenButton", [&header] { header.PressTaisenButton(); });
    Bind(*headerNode, "RankingButton", [&header] { header.PressRankingButton(); });
    Bind(*headerNode, "OptionButton", [&header] { header.PressOptionButton(); });

    // Runs when every component is bound but none is awake, so what the layers above connect is in
    // place before the first Awake.
    if (extend) extend(cc);

    if (!cc.Awake()) return;
    if (const Json* desc = e.resources().Template(kCanvasLayout)) LocalizeLayout(*desc, *canvas);
    // The portraits must exist before the panel wakes, so each strip is built just ahead of its
    // own panel's Awake, with one portrait per row of the friend table.
    if (mp.friendBG) BuildFriendStrip(*mp.friendBG, cc.friendMasterTable.Size());
    mp.Awake();
    if (TaisenPanel* tp = cc.taisenPanel) {
        if (tp->friendBG) BuildFriendStrip(*tp->friendBG, cc.friendMasterTable.Size());
        tp->Awake();
    }
    header.Awake();
}

void RegisterBattleScenes(Engine& engine, CanvasExtension extend) {
    auto& scenes = engine.scenes();
    // The closure owns extend, so every later build of the scene runs the same extension.
    scenes.Register("Load", [extend = std::move(extend)](Node& root) { BuildBattleScene(root, extend); });
}

}  // namespace qv
