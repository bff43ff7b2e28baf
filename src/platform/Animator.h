#pragma once
// An animation controller with boolean parameters. Each parameter maps its two
// values to a clip; setting a parameter to a new value plays that clip on the
// node. Built-in clips: "vanish" (shrink and fade out), "appear" (pop in),
// "none". The opponent's "isDeath" is the one the game uses.
#include <map>
#include <string>

#include "platform/Node.h"

namespace qv {

class Animator : public Component {
public:
    struct Clips {
        std::string onTrue = "vanish";
        std::string onFalse = "appear";
    };
    static constexpr float kClipSeconds = 0.3f;

    void Define(const std::string& param, Clips clips) { clips_[param] = std::move(clips); }
    void SetBool(const std::string& param, bool value);
    bool GetBool(const std::string& param) const;
    const std::string& LastClip() const { return lastClip_; }

private:
    void Play(const std::string& clip);
    std::map<std::string, bool> values_;
    std::map<std::string, Clips> clips_;
    std::string lastClip_;
};

}  // namespace qv
