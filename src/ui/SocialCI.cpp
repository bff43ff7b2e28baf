/*
 * Shares a screenshot through a routine that spans several frames. _share starts it and keeps its
 * handle in running_, which turns further presses away until it is done. Share then captures,
 * waits, and passes text, link and picture to the device.
 */
#include "ui/SocialCI.h"

#include <string>

#include "model/Localize.h"
#include "model/SaveData.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/ReviewPanel.h"

namespace qv {

namespace {
constexpr double kFileWaitSeconds = 1.0;
}  // namespace

SocialCI::SocialCI() : URL(kStorePageUrl) {}

std::string SocialCI::imagePath() const { return engine().device().PersistentDataPath() + "/image.png"; }

std::string SocialCI::ShareText(std::string_view systemLanguage, int totalTapCount) {
    // Of the four texts, the Japanese one alone carries the tap count.
    const LocalizedText texts{
        "クリッカーxRPG「Quorvane」タップ回数は" + std::to_string(totalTapCount) + "回!! #Quorvane ",
        "Clicker&RPG #Quorvane ",
        "欢迎来到「Quorvane」的世界 #Quorvane ",
        "즐길 요소 가득한 손쉽게 즐길 수 있는 인플레이션 클리커 RPG! #Quorvane ",
    };
    return LocalizeTextBox::SetLanguage(texts, systemLanguage);
}

void SocialCI::_share() {
    // An empty handle (no share yet) or a finished one lets a new share start.
    if (running_ && !running_.Done()) return;
    running_ = engine().routines().Start(this, Share());
}

Routine SocialCI::Share() {
    IDevice& device = engine().device();
    if (device.PersistentDataPath().empty()) {
        // The picture would go to the file system's root.
        Log::Warn("no data folder: nothing is shared");
        co_return;
    }
    const std::string image = imagePath();
    device.CaptureScreen(image);
    co_await NextFrame{};  // the capture is written when the frame is presented
    text = ShareText(device.SystemLanguage(), SaveData::Instance().totalTapCount);
    // A fixed wait, as nothing here reports when the picture file is complete.
    co_await WaitSeconds{kFileWaitSeconds};
    device.Share(text, URL, image);
}

}  // namespace qv
