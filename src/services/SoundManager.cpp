/*
 * Plays music on one looping channel and effects on fixed pools of channels, with clips chosen by
 * index from generated path lists. Create builds the channels and lists and must run before
 * anything else here is used; Instance then hands out the result. The play calls check the index
 * and ignore one outside the list. Effects take the first idle channel of their pool, so the pool
 * size limits how many sound at once.
 */
#include "services/SoundManager.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {


namespace {
// How many clips each list holds; the generator makes one file per index.
constexpr int kBgmClips = 23, kSeClips = 13, kLongSeClips = 7, kOtherSeClips = 1;

// Builds the paths in index order: ClipList("SE", 13) gives "Sound/SE/0" to "Sound/SE/12".
std::vector<std::string> ClipList(const char* channel, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.push_back(std::string("Sound/") + channel + "/" + std::to_string(i));
    return list;
}
}  // namespace

SoundManager& SoundManager::Create(Engine& engine) {
    if (s_instance) return *s_instance;
    Node& node = engine.scenes().Persistent().AddChild("SoundManager");
    node.tag = "SoundManager";
    auto& sm = node.AddComponent<SoundManager>();
    IAudio& audio = engine.audio();
    sm.BGMsource = audio.CreateChannel(IAudio::Kind::Music);
    sm.BGMsource->SetLoop(true);
    auto fill = [&audio](auto& pool, int n) {
        for (int i = 0; i < n; ++i) pool.push_back(audio.CreateChannel(IAudio::Kind::Effect));
    };
    fill(sm.SEsources, kSePool);
    fill(sm.LongSEsources, kLongSePool);
    fill(sm.OtherSEsources, kOtherSePool);
    sm.BGM = ClipList("BGM", kBgmClips);
    sm.SE = ClipList("SE", kSeClips);
    sm.LongSE = ClipList("LongSE", kLongSeClips);
    sm.OtherSE = ClipList("OtherSE", kOtherSeClips);
    // Registered last, so Instance never returns a player whose channels or lists are still being
    // filled.
    s_instance = &sm;
    return sm;
}

SoundManager* SoundManager::Instance() {
    if (!s_instance) Log::Error("SoundManager Instance Error");
    return s_instance;
}

void SoundManager::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

// Level 5 becomes volume 0.5. Level 0 mutes and leaves the channel's volume value alone. Levels
// are not limited here, so the caller keeps them in range.
void SoundManager::SetVolume(int bgmVolume, int seVolume) {
    auto apply = [](IAudioChannel& ch, int level) {
        ch.SetMute(level == 0);
        if (level != 0) ch.SetVolume(static_cast<float>(level) / 10.0f);
    };
    apply(*BGMsource, bgmVolume);
    for (auto* pool : {&SEsources, &LongSEsources, &OtherSEsources})
        for (auto& ch : *pool) apply(*ch, seVolume);
}

void SoundManager::PlayBGM(int index) {
    if (index < 0 || index >= static_cast<int>(BGM.size())) return;
    if (BGMsource->Clip() == BGM[index]) return;  // already on: keep playing from where it is
    BGMsource->Stop();
    BGMsource->SetClip(BGM[index]);
    nowBGMNumber = index;
    BGMsource->Play();
}

// Stopping alone is not enough: PlayBGM returns early while the channel still holds the requested
// clip, so the same track could not be started again.
void SoundManager::StopBGM() {
    BGMsource->Stop();
    BGMsource->SetClip("");
}

void SoundManager::PlayFromPool(std::vector<std::unique_ptr<IAudioChannel>>& pool,
                                const std::vector<std::string>& clips, int index) {
    if (index < 0 || index >= static_cast<int>(clips.size())) return;
    // With all 8 effect channels playing, a ninth effect finds none idle and is not heard; sounds
    // already playing are not cut off.
    for (auto& ch : pool) {
        if (ch->IsPlaying()) continue;
        ch->SetClip(clips[index]);
        ch->Play();
        return;
    }
    // Every channel busy: the sound is dropped, nothing is queued.
}

void SoundManager::StopPool(std::vector<std::unique_ptr<IAudioChannel>>& pool) {
    for (auto& ch : pool) {
        ch->Stop();
        ch->SetClip("");
    }
}

}  // namespace qv
