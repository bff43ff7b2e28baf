#include "battle/CommonCanvas.h"

#include <array>

#include "battle/BattleUtil.h"
#include "battle/Characters.h"
#include "model/GameClock.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/Popups.h"
#include "battle/SkillMaster.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

using battle::Item;
using battle::Record;

namespace {
constexpr int kTargetFrameRate = 48;

template <class R> void FillEntries(ItemList<R>& list) {
    for (auto& e : list) e.emplace();
}
}  // namespace

bool CommonCanvas::Awake() {
    Engine& e = engine();
    e.scenes().DontDestroyOnLoad(node());
    SaveData& sd = Record();
    if (auto* sound = SoundManager::Instance()) sound->SetVolume(sd.bgmVolume, sd.seVolume);
    if (s_CommonCanvas && s_CommonCanvas != this) {
        // "Load" was opened again: the running state stays with the first root.
        node().Destroy();
        return false;
    }
    if (eventObject) e.scenes().DontDestroyOnLoad(*eventObject);
    s_CommonCanvas = this;
    e.time().targetFrameRate = kTargetFrameRate;
    // The display language is the one the server client chose at the title
    // (LOCALIZE_NUMBER): one choice for every scene.
    Init();
    LoadTables();
    auto& res = e.resources();
    friendImageList = res.LoadFolder("Friend");
    soubiImageList = res.LoadFolder("Soubi");
    hihouImageList = res.LoadFolder("Hihou");
    if (characters) characters->Init();
    if (skillMaster) skillMaster->Init();
    events.footerInitRequested.Emit();
    for (auto& list : soubiRareRankList) list.clear();
    for (size_t i = 0; i < soubiMasterTable.Size(); ++i) {
        const int rank = soubiMasterTable.All()[i].RareRate;
        if (rank >= 0 && rank < static_cast<int>(soubiRareRankList.size()))
            soubiRareRankList[static_cast<size_t>(rank)].push_back(static_cast<int>(i));
        else
            Log::Warn("equipment {} has rank {}, outside 0..3; it never drops", i, rank);
    }
    return true;
}

void CommonCanvas::Init() {
    SaveData& sd = Record();
    if (sd.firstGameSceneBoolInt != 0) return;
    sd.firstGameSceneBoolInt = 1;
    FillEntries(sd.friendDataList);
    FillEntries(sd.skillDataList);
    FillEntries(sd.soubiDataList);
    FillEntries(sd.hihouDataList);
    FillEntries(sd.bossKakeraList);
    FillEntries(sd.areaBossKakeraList);
    battle::At(sd.heroAvatarGetBoolIntList, 0) = 1;
    sd.getAvatarAmount = 1;
    sd.firstLoginTime = GameClock::LocalNow();
    sd.Save();
}

void CommonCanvas::LoadTables() {
    // A fault in the shipped tables is a fault of the build: it is logged with
    // file, line and column and the battle stays without opponents rather
    // than reading half-loaded rows.
    if (auto err = tables.LoadAll(engine().resources())) {
        Log::Error("master tables: {}", err->ToString());
        tablesLoaded = false;
        return;
    }
    tablesLoaded = true;
}

void CommonCanvas::Start() {
    Engine& e = engine();
    SaveData& sd = Record();
    std::string name = "Map" + std::to_string(sd.nowMapNumber);
    if (!e.scenes().Has(name)) {
        Log::Warn("the saved map {} has no scene; opening Map0", sd.nowMapNumber);
        sd.nowMapNumber = 0;
        name = "Map0";
    }
    e.scenes().LoadSceneAsync(name);
    e.routines().Start(this, RemoveLoadCover(name));
    if (tranditionPanel) tranditionPanel->ChangeScene(name);
    events.sceneStarted.Emit();
}

Routine CommonCanvas::RemoveLoadCover(std::string mapScene) {
    Engine& e = engine();
    // A named awaiter: g++ 12 destroys a temporary awaiter with a non-trivial
    // capture twice.
    WaitUntil loaded{[&e, &mapScene] { return e.scenes().IsLoaded(mapScene); }};
    co_await loaded;
    if (commonLoadCanvas) commonLoadCanvas->Destroy();
    commonLoadCanvas = nullptr;
}

void CommonCanvas::OnApplicationPause(bool paused) {
    Engine& e = engine();
    if (paused) {
        resumePending_ = false;
        SaveData& sd = Record();
        SkillMaster::backGroundTime = static_cast<float>(e.time().realtimeSinceStartup);
        sd.oldPlayTime = static_cast<int>(GameClock::nowtime + GameClock::SecondsSinceStart(e));
        sd.Save();
        return;
    }
    // The backend reports the return before the frame that reads its clock:
    // the time away is measured at the next update, when the clock is fresh.
    resumePending_ = true;
    Wake();
}

void CommonCanvas::Update(float) {
    if (!resumePending_) {
        Sleep();  // until the return from the background (OnApplicationPause)
        return;
    }
    resumePending_ = false;
    Resume();
}

void CommonCanvas::Resume() {
    const double now = engine().time().realtimeSinceStartup;
    SkillMaster::backGroundTime = static_cast<float>(now) - SkillMaster::backGroundTime;
    if (header) header->CalcHouchiGold(static_cast<int>(SkillMaster::backGroundTime));
    if (skillMaster) skillMaster->BackGroundTimeCheck();
    events.resumed.Emit();
}

void CommonCanvas::OnApplicationQuit() {
    SaveData& sd = Record();
    const int played = GameClock::SecondsSinceStart(engine());
    sd.totalPlayTime = SaturatingAdd(sd.totalPlayTime, played);
    // The moment of leaving, as a pause stores it: a window closed without
    // losing focus first still counts its time away at the next start.
    sd.oldPlayTime = static_cast<int>(GameClock::nowtime + played);
    sd.Save();
}

void CommonCanvas::OnDestroy() {
    if (s_CommonCanvas == this) s_CommonCanvas = nullptr;
}

Node* CommonCanvas::AddEffect(const std::string& templatePath) { return InstantiateLocalized(engine(), templatePath, node()); }

void CommonCanvas::PressTweet() {
    events.shareRequested.Emit();
}

void CommonCanvas::SaveReset() { SaveData::Reset(); }

void CommonCanvas::TestAddSoubiButton(int n) { Header::GetSoubiStok(n); }

void CommonCanvas::TestAddHihouButton(int n) {
    Item(Record().hihouDataList, n).level = SaturatingAdd(Item(Record().hihouDataList, n).level, 1);
    Record().Save();
}

void CommonCanvas::TestAddBossKakeraButton(int n) {
    Item(Record().bossKakeraList, n).kakera = SaturatingAdd(Item(Record().bossKakeraList, n).kakera, 1);
    Record().Save();
}

}  // namespace qv
