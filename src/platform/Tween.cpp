/*
 * Advances running tweens by the frame time and writes the results into node scale or position.
 * TickAll uses up the delay, reads the start value, turns elapsed time into a fraction from 0 to 1
 * and applies the ease or shake. A null node marks a tween as finished or killed; such entries are
 * erased only after the loop, so tweens_ keeps its size while it is walked.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/Node.h"

namespace qv {

float ApplyEase(Ease e, float t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        // Runs past the target and settles back: t = 0 gives 0, t = 0.5 about 1.09, t = 1 exactly
        // 1.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

void TweenRunner::Add(Tween t) {
    // Callbacks may start new tweens while we iterate; they join after the tick.
    (ticking_ ? adding_ : tweens_).push_back(std::move(t));
}

void TweenRunner::ScaleTo(Node& node, Vec2 to, float seconds, float delay, std::function<void()> onComplete,
                          Ease ease) {
    Add({&node, Prop::Scale, node.scale, to, delay, seconds, 0, false, ease, std::move(onComplete)});
}

void TweenRunner::MoveTo(Node& node, Vec2 to, float seconds, float delay, std::function<void()> onComplete,
                         Ease ease) {
    Add({&node, Prop::Position, node.pos, to, delay, seconds, 0, false, ease, std::move(onComplete)});
}

void TweenRunner::ShakePosition(Node& node, Vec2 strength, float seconds) {
    // For a shake, the target field carries the strength, not an end value.
    Add({&node, Prop::ShakePos, node.pos, strength, 0, seconds, 0, false, Ease::Linear, {}});
}

void TweenRunner::ShakeScale(Node& node, Vec2 strength, float seconds) {
    Add({&node, Prop::ShakeScale, node.scale, strength, 0, seconds, 0, false, Ease::Linear, {}});
}

// During a tick entries are only marked, since erasing would shift the list under the loop.
// adding_ is not being walked, so it can be erased from directly.
void TweenRunner::Kill(const Node* node) {
    auto gone = [node](const Tween& t) { return t.node == node; };
    if (ticking_) {
        for (auto& t : tweens_)
            if (gone(t)) t.node = nullptr;
    } else {
        std::erase_if(tweens_, gone);
    }
    std::erase_if(adding_, gone);
}

void TweenRunner::TickAll(float dt) {
    ticking_ = true;
    for (auto& tw : tweens_) {
        if (!tw.node) continue;
        float step = dt;
        if (tw.delay > 0) {
            tw.delay -= dt;
            if (tw.delay > 0) continue;
            // With 0.01 of delay left and a dt of 0.016, the motion starts 0.006 in.
            step = -tw.delay;  // carry the overshoot into the motion
        }
        if (!tw.begun) {
            // The start value is read when the motion begins, after any delay.
            tw.begun = true;
            if (tw.prop == Prop::Scale || tw.prop == Prop::ShakeScale) tw.from = tw.node->scale;
            if (tw.prop == Prop::Position || tw.prop == Prop::ShakePos) tw.from = tw.node->pos;
        }
        tw.t += step;
        // A duration of zero or less finishes on its first step without dividing by it.
        const float k = tw.seconds > 0 ? std::min(1.0f, tw.t / tw.seconds) : 1.0f;
        Node& n = *tw.node;
        switch (tw.prop) {
            case Prop::Scale: n.scale = tw.from + (tw.to - tw.from) * ApplyEase(tw.ease, k); break;
            case Prop::Position: n.pos = tw.from + (tw.to - tw.from) * ApplyEase(tw.ease, k); break;
            case Prop::ShakePos:
            case Prop::ShakeScale: {
                // A decaying oscillation: deterministic, and exactly at rest when it ends.
                const float amp = (1 - k) * std::sin(tw.t * 60.0f);
                const Vec2 v = tw.from + Vec2{tw.to.x * amp, tw.to.y * std::cos(tw.t * 47.0f) * (1 - k)};
                (tw.prop == Prop::ShakePos ? n.pos : n.scale) = k >= 1 ? tw.from : v;
                break;
            }
        }
        if (k >= 1) {
            // The callback is taken out and the entry marked finished before the call, so a Kill
            // or a new tween on the same node from inside it does not touch this entry.
            auto cb = std::move(tw.onComplete);
            tw.node = nullptr;
            if (cb) cb();
        }
    }
    ticking_ = false;
    std::erase_if(tweens_, [](const Tween& t) { return t.node == nullptr; });
    // Joined after the loop, these first advance on the next tick.
    for (auto& t : adding_) tweens_.push_back(std::move(t));
    adding_.clear();
}

}  // namespace qv
