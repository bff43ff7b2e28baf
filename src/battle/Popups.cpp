/*
 * Drives the short-lived popups of the battle interface. Most are started by Init or Start,
 * animate their scale, and leave a routine to wait out their lifetime and destroy the node. The
 * video offer instead stays until its background is pressed, and its close restores the
 * orientation, taps and music. The transition cover is hidden rather than destroyed, so one node
 * serves repeated scene changes. The two layout helpers put a template's translations onto the
 * nodes just built from it.
 */
#include "battle/Popups.h"

#include <algorithm>
#include <string>

#include "battle/BattleUtil.h"
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/Pools.h"
#include "model/Localize.h"
#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Json.h"

namespace qv {

using battle::Show;

// Without a CommonCanvas the popup keeps its position, but its scale is still reset. A popup that
// grows from a smaller size must therefore set its starting scale after this call.
void PlaceAtInterface(Node& popup) {
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas) SetWorldPosition(popup, WorldPosition(cc->node()));
    popup.scale = {1, 1};
}

// Walks the description and the node tree in step, pairing children by index. It relies on the
// children still being in template order, so it has to run before anything is inserted or
// reordered.
void LocalizeLayout(const Json& desc, Node& node) {
    if (!desc.is_object()) return;
    if (auto loc = desc.find("localize"); loc != desc.end() && loc->is_object() && node.text) {
        // A missing or non-string translation becomes an empty string, and TextFor decides what to
        // do with it.
        auto get = [&loc](const char* key) {
            auto v = loc->find(key);
            return v != loc->end() && v->is_string() ? v->get<std::string>() : std::string();
        };
        // The text already on the node is the input, so a second pass would treat an earlier
        // translation as the authored text.
        const LocalizeTextBox box{get("en"), get("zh"), get("ko")};
        node.text->content = box.TextFor(node.text->content);
    }
    auto kids = desc.find("children");
    if (kids == desc.end() || !kids->is_array()) return;
    const auto& nodes = node.children();
    for (size_t i = 0; i < kids->size() && i < nodes.size(); ++i) LocalizeLayout((*kids)[i], *nodes[i]);
}

Node* InstantiateLocalized(Engine& engine, const std::string& templatePath, Node& parent) {
    Node* n = engine.Instantiate(templatePath, parent);
    if (n) {
        if (const Json* t = engine.resources().Template(templatePath)) LocalizeLayout(*t, *n);
    }
    return n;
}

// ---- item get ----

void ItemGetEffect::Init(int imageNum) {
    battle::SetSprite(itemImage, imageNum == 0 ? crystalSprite : soubiSprite);
    Node& n = node();
    PlaceAtInterface(n);
    n.SetActive(true);
    n.scale = {0, 0};
    engine().tweens().ScaleTo(n, {1, 1}, 0.4f, 0);
    engine().routines().Start(this, RemoveLater());
}

// The first wait matches the 0.4 s growth begun in Init, so the shake starts at full size. The
// popup lives 0.4 + 1.2 = 1.6 s in all.
Routine ItemGetEffect::RemoveLater() {
    co_await WaitSeconds{0.4};
    if (itemImage) engine().tweens().ShakeScale(*itemImage, {0.3f, 0.3f}, 0.4f);
    co_await WaitSeconds{1.2};
    node().Destroy();
}

// ---- area-boss warning ----

void DangerPanel::Start() { engine().routines().Start(this, CloseLater()); }

Routine DangerPanel::CloseLater() {
    co_await WaitSeconds{showSeconds};
    SelfClose();
}

void DangerPanel::SelfClose() {
    // Every fight makes a new warning from the template, so a hidden one is
    // also removed (at the end of the frame) instead of piling up.
    node().SetActive(false);
    node().Destroy();
}

// ---- fragment announcement ----

void BossKakeraEffect::Init(int bossNum) {
    const CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
    // With a row the picture follows its area: boss 12 in area 3 shows Boss/3. Without an
    // interface or a row the boss number itself is used, giving Boss/12.
    const EnemyMaster* row = cc ? cc->enemyMasterTable.Find(bossNum) : nullptr;
    battle::SetSprite(bossImage, "Boss/" + std::to_string(row ? row->AreaNumber : bossNum));
    PlaceAtInterface(node());
    node().SetActive(true);
    // It pops in to scale 1 and shrinks away at the end, as the other popups
    // come and go, instead of blinking on and off as a still panel.
    node().scale = {0.3f, 0.3f};
    engine().tweens().ScaleTo(node(), {1, 1}, kPopSeconds, 0);
    if (Node* shard = node().Find("ShardLeft")) engine().tweens().ShakeScale(*shard, {0.25f, 0.25f}, 0.5f);
    engine().routines().Start(this, DestroyLater());
}

Routine BossKakeraEffect::DestroyLater() {
    // The shrink is part of showSeconds: 1.8 s means waiting 1.6 s and shrinking for 0.2 s. A
    // value below kPopSeconds is clamped to no wait.
    co_await WaitSeconds{std::max(0.0f, showSeconds - kPopSeconds)};
    engine().tweens().ScaleTo(node(), {0.2f, 0.2f}, kPopSeconds, 0);
    co_await WaitSeconds{kPopSeconds};
    SelfDestroy();
}

void BossKakeraEffect::SelfDestroy() { node().Destroy(); }

// ---- rewarded-video offer ----

void DougaPanel::Init() {
    battle::SetPressable(button, true);
    if (button && button->button) button->button->onPress = [this] { PressButton(); };
    if (Header::s_header) Show(Header::s_header->dougaButton, false);
    if (childPanel) {
        childPanel->scale = {0, 0};
        engine().tweens().ScaleTo(*childPanel, {1, 1}, 0.4f, 0.2f);
    }
    PlaceAtInterface(node());
    node().SetActive(true);
    // A video may play wide; the result and the close lock portrait again.
    engine().device().SetOrientation(IDevice::Orientation::AutoRotation);
    if (panelBgButton && panelBgButton->button) {
        // The handler is set now, but presses stay off until EnableBackground runs a second later,
        // so a stray tap just after opening does not close the offer.
        panelBgButton->button->pressable = false;
        panelBgButton->button->onPress = [this] { SelfDestroy(); };
    }
    engine().routines().Start(this, EnableBackground());
}

Routine DougaPanel::EnableBackground() {
    co_await WaitSeconds{1.0};
    battle::SetPressable(panelBgButton, true);
}

// Leaves the panel open while the header shows the video. The music and taps switched off here
// come back in SelfDestroy.
void DougaPanel::PressButton() {
    if (auto* s = SoundManager::Instance()) s->StopBGM();
    MainPanel::isTapEnable = false;
    battle::SetPressable(button, false);
    if (Header::s_header) Header::s_header->ShowRewardedAd();
}

// Also runs when the offer is dismissed without a video, so it sets each state outright instead of
// assuming PressButton ran.
void DougaPanel::SelfDestroy() {
    engine().device().SetOrientation(IDevice::Orientation::Portrait);
    MainPanel::isTapEnable = true;
    if (auto* s = SoundManager::Instance()) s->PlayBGM(s->nowBGMNumber);
    node().Destroy();
}

// ---- transition cover ----

void TranditionPanel::ChangeScene(const std::string& nextSceneName) {
    if (CommonCanvas::LOCALIZE_NUMBER == kChinese || CommonCanvas::LOCALIZE_NUMBER == kKorean) usesDefaultFont = true;
    battle::SetText(stageNameText, "");
    node().SetActive(true);
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas) cc->events.heroStopRequested.Emit();
    // Drops the wait of an earlier transition, which could otherwise hide the cover while the new
    // scene is still loading.
    engine().routines().StopAll(this);
    engine().routines().Start(this, WaitForScene(nextSceneName));
}

// The name is taken by value because the routine outlives the call to ChangeScene; the wait
// condition refers to this copy.
Routine TranditionPanel::WaitForScene(std::string name) {
    Engine& e = engine();
    WaitUntil loaded{[&e, &name] { return e.scenes().IsLoaded(name); }};  // named: see RemoveLoadCover
    co_await loaded;
    if (Header* h = Header::s_header; h && h->mapNameText && h->mapNameText->text)
        battle::SetText(stageNameText, h->mapNameText->text->content);
    co_await WaitSeconds{0.8};
    if (CommonCanvas* cc = CommonCanvas::s_CommonCanvas) cc->events.heroStopRequested.Emit();
    node().SetActive(false);
}

}  // namespace qv
