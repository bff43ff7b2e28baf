/*
 * Remembers the last value of each boolean parameter and, when it changes, stops the node's tweens
 * and starts the scale tween of the mapped clip, if it has one.
 */
#include "platform/Animator.h"

#include "platform/Engine.h"

namespace qv {

void Animator::SetBool(const std::string& param, bool value) {
    auto [it, inserted] = values_.try_emplace(param, !value);
    // The first set of a parameter plays its clip even for false, though GetBool already read
    // false before it.
    if (!inserted && it->second == value) return;
    it->second = value;
    auto c = clips_.find(param);
    Play(c == clips_.end() ? std::string("none") : (value ? c->second.onTrue : c->second.onFalse));
}

bool Animator::GetBool(const std::string& param) const {
    auto it = values_.find(param);
    return it != values_.end() && it->second;
}

void Animator::Play(const std::string& clip) {
    lastClip_ = clip;
    Node& n = node();
    auto& tw = engine().tweens();
    tw.Kill(&n);
    if (clip == "vanish") {
        tw.ScaleTo(n, {0, 0}, kClipSeconds, 0, {}, Ease::OutQuad);
    } else if (clip == "appear") {
        n.scale = {0, 0};
        tw.ScaleTo(n, {1, 1}, kClipSeconds, 0, {}, Ease::OutBack);
    }
}

}  // namespace qv
