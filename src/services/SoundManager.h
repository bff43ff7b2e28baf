#pragma once
// The one music and sound-effect player: a looping music channel and three
// pools of effect channels (8 for effects, 6 for long effects, 2 for the
// others), playing clips by index. It lives from the first scene that holds it
// until the game ends.
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Node.h"
#include "services/ServicesState.h"

namespace qv {

struct SoundVolume {
    float BGM = 1.0f, Voice = 1.0f, SE = 1.0f;
    bool bgmMute = false, seMute = false;
    void Init() { *this = SoundVolume{}; }
};

class SoundManager : public Component {
public:
    static constexpr int kSePool = 8, kLongSePool = 6, kOtherSePool = 2;

    // Builds the player under the persistent root unless one exists; returns the live one.
    static SoundManager& Create(Engine& engine);
    // The live player, or nullptr with "SoundManager Instance Error" logged.
    static SoundManager* Instance();

    SoundVolume volume;
    std::unique_ptr<IAudioChannel> BGMsource;
    std::vector<std::unique_ptr<IAudioChannel>> SEsources, LongSEsources, OtherSEsources;
    std::vector<std::string> BGM, SE, LongSE, OtherSE;  // clip resource paths
    int nowBGMNumber = 0;

    // 0 mutes a group; any other level unmutes it at level / 10.
    void SetVolume(int bgmVolume, int seVolume);
    void PlayBGM(int index);
    void StopBGM();
    void PlaySE(int index) { PlayFromPool(SEsources, SE, index); }
    void PlayLongSE(int index) { PlayFromPool(LongSEsources, LongSE, index); }
    void PlayOtherSE(int index) { PlayFromPool(OtherSEsources, OtherSE, index); }
    void StopSE() { StopPool(SEsources); }
    void StopLongSE() { StopPool(LongSEsources); }
    void StopOtherSE() { StopPool(OtherSEsources); }

    void OnDestroy() override;

private:
    static void PlayFromPool(std::vector<std::unique_ptr<IAudioChannel>>& pool, const std::vector<std::string>& clips,
                             int index);
    static void StopPool(std::vector<std::unique_ptr<IAudioChannel>>& pool);
    static constexpr StateRef<&ServicesState::soundManager> s_instance{};
};

}  // namespace qv
