// Sound, device services and the desktop's stand-in ads of the SDL backend.
#include <SDL.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "SdlFixture.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

class SdlServices : public SdlFixture {};

// Waits (up to a few seconds) until cond holds; for sounds ending and children exiting.
template <class F> bool Eventually(F cond) {
    // Three hundred tries 10 ms apart make about three seconds. The condition is tested before
    // each sleep, so one that already holds costs no wait.
    for (int i = 0; i < 300; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the final sleep, so a change during those 10 ms still counts.
    return cond();
}

TEST_F(SdlServices, MixerChannelsPlayStopAndMute) {
    Boot();
    ASSERT_TRUE(backend->Stats().realAudio) << "the dummy audio driver should open";
    IAudio& audio = backend->audio();
    // More channels than the first allocation: each still plays on its own.
    std::vector<std::unique_ptr<IAudioChannel>> effects;
    for (int i = 0; i < 40; ++i) {
        effects.push_back(audio.CreateChannel(IAudio::Kind::Effect));
        effects.back()->SetClip("Sound/beep");
        // Channels 0, 2, 4 and so on are muted, yet the check below wants them playing too: muting
        // must not stop a channel or keep it from starting.
        effects.back()->SetMute(i % 2 == 0);  // muted channels play at volume 0
        effects.back()->Play();
    }
    for (auto& e : effects) EXPECT_TRUE(e->IsPlaying());
    // Real time passes here, since the mixer runs by itself. Channel 39 was started last and is
    // not muted.
    EXPECT_TRUE(Eventually([&] { return !effects[39]->IsPlaying(); })) << "a 0.1 s clip ends";
    // A looping clip cannot run out by itself, so the false below can only come from Stop.
    effects[0]->SetLoop(true);
    effects[0]->Play();
    effects[0]->Stop();
    EXPECT_FALSE(effects[0]->IsPlaying());

    auto music = audio.CreateChannel(IAudio::Kind::Music);
    auto other = audio.CreateChannel(IAudio::Kind::Music);
    music->SetClip("Sound/beep");
    music->SetVolume(0.3f);
    music->Play();
    // Three times the clip's 0.1 s. SetLoop was not called on this channel, so still playing means
    // that music loops by its kind.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(music->IsPlaying()) << "music loops";
    other->SetClip("Sound/beep");
    other->Play();  // one music at a time: the last one played owns it
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_TRUE(other->IsPlaying());
    // Taking the clip away from a playing channel must end it, without a call to Stop.
    other->SetClip("");
    EXPECT_FALSE(other->IsPlaying());

    // A clip name with no sound behind it: Play is accepted but the channel does not count as
    // playing.
    auto missing = audio.CreateChannel(IAudio::Kind::Effect);
    missing->SetClip("Sound/none");
    missing->Play();
    EXPECT_FALSE(missing->IsPlaying());
}

TEST_F(SdlServices, WithoutAnAudioDeviceSoundsLastTheirLengthSilently) {
    // Has to come before Boot, because SDL reads this variable when its audio starts.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Boot();
    ASSERT_FALSE(backend->Stats().realAudio);
    IAudio& audio = backend->audio();
    auto se = audio.CreateChannel(IAudio::Kind::Effect);
    se->SetClip("Sound/beep");  // 0.1 s by its WAV header
    se->Play();
    EXPECT_TRUE(se->IsPlaying());
    // Without a device the time passed to Update is what ends a sound: 0.08 s is short of the
    // clip's 0.1 s, and 0.08 + 0.04 = 0.12 s is past it.
    audio.Update(0.08f);
    EXPECT_TRUE(se->IsPlaying());
    audio.Update(0.04f);
    EXPECT_FALSE(se->IsPlaying());
    auto music = audio.CreateChannel(IAudio::Kind::Music);
    music->SetClip("Sound/beep");
    music->Play();
    // Fifty clip lengths in one step, so music has to loop without a device as well.
    audio.Update(5);
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(SdlServices, OpenUrlRunsTheOpenerWithTheAddressAsOneArgument) {
    const fs::path log = outDir / "opened.txt";
    const fs::path opener = outDir / "opener.sh";
    // The script appends, so lines left by an earlier run would be counted with the new ones.
    fs::remove(log);
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    // Built by hand instead of with Boot, because the opener has to be in the options when the
    // backend is created. The options take a plain pointer, so the fixture's member keeps owning
    // the resources.
    resources = std::make_unique<FileResources>(std::vector<fs::path>{SdlTestAssets()});
    SdlOptions o;
    o.resources = resources.get();
    o.hidden = true;
    o.urlOpener = opener.string();
    backend = SdlBackend::Create(o);
    ASSERT_NE(backend, nullptr);

    // If a shell parsed this address, the command in it would create /tmp/qv-pwned, with ${IFS}
    // giving the blank that an address may not hold. Passed on as one argument, it reaches the log
    // unchanged.
    const std::string tricky = "https://example.com/a?b=1&c=$(touch${IFS}/tmp/qv-pwned);`id`|x";
    // Other schemes, an option in place of an address, a missing host, a blank and a line break:
    // none of these may start the opener.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "--help", "ftp://example.com/",
                                "https://", "https://example.com/a b", "https://example.com/\n"})
        backend->device().OpenUrl(refused);
    backend->device().OpenUrl("http://example.com/privacy");
    backend->device().OpenUrl(tricky);
    // Reads the log afresh on each call. Before the first opener has written, the file does not
    // open and the list is empty.
    auto lines = [&] {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    };
    ASSERT_TRUE(Eventually([&] { return lines().size() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // any refused one would have come by now
    auto got = lines();
    // The two openers are separate processes and may write in either order, so the lines are
    // sorted before they are compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"1|http://example.com/privacy", "1|" + tricky}));
    EXPECT_FALSE(fs::exists("/tmp/qv-pwned"));
}

TEST_F(SdlServices, DesktopAdsAnswerOnALaterFrame) {
    // The house ads stand in for a network: answers come about a second of
    // game time later, from the event pump, never inside the call.
    Boot();
    std::vector<std::string> got;
    AdEvents events;
    events.loaded = [&got] { got.push_back("loaded"); };
    backend->ads().RequestInterstitial(kTestInterstitialUnit, events);
    std::vector<IRewardedVideo::Result> results;
    // Shown while nothing is loaded, so the answer has to be Failed, and it too must wait for the
    // event pump.
    backend->rewardedVideo().Show("rewardedVideo", [&](IRewardedVideo::Result r) { results.push_back(r); });
    EXPECT_TRUE(got.empty() && results.empty()) << "never inside the call";
    backend->PumpEvents(*engine);
    EXPECT_TRUE(got.empty()) << "not in the next frame either: a load takes a second";
    EXPECT_EQ(results, (std::vector<IRewardedVideo::Result>{IRewardedVideo::Result::Failed})) << "none loaded yet";
    // Frame moves the game on and PumpEvents delivers the answer, so the wait needs both. Sixty
    // rounds bound it if no answer comes.
    for (int i = 0; i < 60 && got.empty(); ++i) {
        Frame();
        backend->PumpEvents(*engine);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(backend->ads().IsInterstitialLoaded());
    EXPECT_TRUE(backend->rewardedVideo().IsReady("rewardedVideo"));
    EXPECT_EQ(backend->device().PersistentDataPath(), outDir.string());
    EXPECT_EQ(backend->device().ScreenSize(), (Vec2{450, 800}));
}

}  // namespace
}  // namespace qv::test
