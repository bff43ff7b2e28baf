#pragma once
// The share action of the battle interface: a screenshot, a text in the
// device's language and the store link, handed to the device's share sheet.
// It sits on the battle root; the composition root connects the root's
// shareRequested to _share.
#include <string>
#include <string_view>

#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Signal.h"

namespace qv {

class SocialCI : public Component {
public:
    std::string text;  // the last share's text
    std::string URL;   // the store link (a build setting: kStorePageUrl)
    Connections links;

    SocialCI();
    // The persistent data folder followed by "/image.png".
    std::string imagePath() const;

    // Starts the share routine; a press while one is under way is ignored, so
    // one press opens one sheet.
    void _share();
    // Captures the screen into imagePath (written at the end of this frame),
    // sets text, waits 1 s for the file, then opens the share sheet with
    // text, URL and the picture. Without a data folder it logs and shares nothing.
    // Changes nothing of the record.
    Routine Share();

    void OnDestroy() override { links.Clear(); }

    // The share text for a system language as the device names it
    // ("ja_JP.UTF-8", "fr", "zh-Hant", ...): the same language test as the
    // display language's, but on the device's own language.
    static std::string ShareText(std::string_view systemLanguage, int totalTapCount);

private:
    RoutineHandle running_;
};

}  // namespace qv
