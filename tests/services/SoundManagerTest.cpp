// The sound player's channel rules.
#include <gtest/gtest.h>

#include "../platform/EngineFixture.h"
#include "services/SoundManager.h"

namespace qv {
namespace {

// The services' state outlives the engine, whose sound player clears it.
struct SoundFixture : ServicesState, test::EngineFixture {
    SoundFixture() : sm(SoundManager::Create(engine)) {}
    ~SoundFixture() override = default;
    SoundManager& sm;
};

TEST(SoundManager, MusicDoesNotRestartForTheSameIndex) {
    SoundFixture f;
    f.sm.PlayBGM(1);
    f.sm.PlayBGM(1);
    EXPECT_EQ(f.backend.audioImpl.Played().size(), 1u);
    f.sm.StopBGM();
    f.sm.PlayBGM(1);
    EXPECT_EQ(f.backend.audioImpl.Played().size(), 2u);
    f.sm.PlayBGM(3);
    EXPECT_EQ(f.sm.nowBGMNumber, 3);
    f.sm.PlayBGM(99);  // outside the list: ignored
    f.sm.PlayBGM(-1);
    EXPECT_EQ(f.sm.nowBGMNumber, 3);
    EXPECT_EQ(f.backend.audioImpl.Played().size(), 3u);
}

TEST(SoundManager, FullPoolDropsTheNewEffect) {
    SoundFixture f;
    for (int i = 0; i < 9; ++i) f.sm.PlaySE(3);
    EXPECT_EQ(f.backend.audioImpl.Played().size(), 8u);
    for (int i = 0; i < 3; ++i) f.sm.PlayOtherSE(0);
    EXPECT_EQ(f.backend.audioImpl.Played().size(), 10u);
    f.Step(48);  // the clips have ended: the channels are free again
    f.sm.PlaySE(3);
    EXPECT_EQ(f.backend.audioImpl.Played().size(), 11u);
}

TEST(SoundManager, VolumeLevelsAndMute) {
    SoundFixture f;
    f.sm.SetVolume(0, 3);
    EXPECT_TRUE(f.sm.BGMsource->Mute());
    for (auto* pool : {&f.sm.SEsources, &f.sm.LongSEsources, &f.sm.OtherSEsources})
        for (auto& ch : *pool) {
            EXPECT_FALSE(ch->Mute());
            EXPECT_FLOAT_EQ(ch->Volume(), 0.3f);
        }
    EXPECT_EQ(f.sm.SEsources.size() + f.sm.LongSEsources.size() + f.sm.OtherSEsources.size(), 16u);
    // One player per game: a second creation hands back the first.
    EXPECT_EQ(&SoundManager::Create(f.engine), &f.sm);
}

}  // namespace
}  // namespace qv
