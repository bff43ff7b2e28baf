// FooterPanel::Koushin, the refresh after every purchase, with every row of
// every menu filled: all friends hired, every skill learned, all equipment
// and treasures owned. Goal: well under 0.5 ms.
#include <benchmark/benchmark.h>


#include "app/Game.h"
#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/MainPanel.h"
#include "model/Ability.h"
#include "model/SaveData.h"
#include "platform/headless/Headless.h"
#include "ui/FooterMenus.h"
#include "ui/FooterPanel.h"
#include "../ScratchDir.h"

namespace {

struct FullGame {
    FullGame() {
        config.dataDir = dataDir.path();
        config.language = "en";
        game = std::make_unique<qv::Game>(config, backend, http);
        game->Boot();
        Frames(1);
        game->engine().Press("TitleCanvas/StartButton");
        for (int i = 0; i < 48 * 5 && !qv::MainPanel::isTapEnable; ++i) Frames(1);
        qv::SaveData& sd = qv::SaveData::Instance();
        qv::CommonCanvas& cc = *qv::CommonCanvas::s_CommonCanvas;
        sd.heroLevel = 400;
        sd.goldSet = qv::DamageSet(60, 5);
        for (auto& f : sd.friendDataList) f->friendLevel = 150, f->kyokaLevel = 10;
        for (auto& s : sd.skillDataList) s->skillLevel = 5;
        for (auto& s : sd.soubiDataList) s->level = 3, s->showBoolInt = 2;
        for (auto& h : sd.hihouDataList) h->level = 4, h->showBoolInt = 2;
        sd.soubiSlotList = {0, 1, 2, 3, 4};
        sd.stone = 500;
        sd.crystal = 500;
        sd.levelUpTani = 11;
        cc.characters->Init();
        qv::FooterPanel::s_footerPanel->PressMenuButton(1);  // a list on screen, as after a purchase
        Frames(48 * 2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            backend.now += 1.0 / 48;
            game->Step(1.0f / 48);
        }
    }
    const qv::bench::ScratchDir dataDir{"koushin"};  // first, so it outlives the game's record writer
    qv::GameConfig config;
    qv::HeadlessBackend backend;
    qv::FakeHttpClient http;
    std::unique_ptr<qv::Game> game;
};

void BM_KoushinAllRows(benchmark::State& state) {
    // One game per run: a game left alive would be the current session
    // underneath the next benchmark's game.
    FullGame g;
    qv::FooterPanel& footer = *qv::FooterPanel::s_footerPanel;
    qv::SaveData::Instance().levelUpTani = static_cast<int>(state.range(0));
    for (auto _ : state) footer.Koushin();
}
BENCHMARK(BM_KoushinAllRows)->Arg(11)->Arg(qv::FooterMenu0::kLevelSteps[3])->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
