#pragma once
// Tweens on node properties, advanced once per frame in game time. A tween on
// a node that is destroyed ends silently without its callback.
#include <functional>
#include <vector>

#include "platform/Math.h"

namespace qv {

class Node;

enum class Ease { Linear, OutQuad, OutBack };

class TweenRunner {
public:
    // Scales node to `to` over `seconds` after `delay`; onComplete runs once at the end.
    void ScaleTo(Node& node, Vec2 to, float seconds, float delay = 0, std::function<void()> onComplete = {},
                 Ease ease = Ease::OutQuad);
    // Moves node's position to `to`.
    void MoveTo(Node& node, Vec2 to, float seconds, float delay = 0, std::function<void()> onComplete = {},
                Ease ease = Ease::OutQuad);
    // Shakes the position (or the scale) by up to `strength`, decaying to rest
    // at its starting value after `seconds`.
    void ShakePosition(Node& node, Vec2 strength, float seconds);
    void ShakeScale(Node& node, Vec2 strength, float seconds);

    // Ends every tween of node where it stands (no callback).
    void Kill(const Node* node);
    // Inline: a frame without a running tween does nothing else.
    void Tick(float dt) {
        if (!tweens_.empty()) TickAll(dt);
    }
    size_t Count() const { return tweens_.size(); }

private:
    enum class Prop { Scale, Position, ShakePos, ShakeScale };
    struct Tween {
        Node* node;
        Prop prop;
        Vec2 from, to;
        float delay, seconds, t = 0;
        bool begun = false;
        Ease ease;
        std::function<void()> onComplete;
    };
    void Add(Tween t);
    void TickAll(float dt);
    std::vector<Tween> tweens_;
    std::vector<Tween> adding_;
    bool ticking_ = false;
};

float ApplyEase(Ease e, float t);

}  // namespace qv
