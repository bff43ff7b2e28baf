/*
 * Fills one portrait from the saved record and the shared sprite lists, and plays each hit on it.
 * Attack and TaisenAttack only turn their number into text; both end in Jump, which enlarges the
 * picture, shows the text and starts the shrinking tween. The end of that tween starts a coroutine
 * that hides the text again.
 */
#include "battle/FriendImage.h"

#include <string>

#include "battle/BattleUtil.h"
#include "battle/CommonCanvas.h"
#include "model/Masters.h"
#include "platform/Engine.h"

namespace qv {

using battle::Item;
using battle::Record;

FriendImage::FriendImage(Node& portraitObject) : node_(&portraitObject) {
    friendImage = portraitObject.Find("Portrait");
    rareFrameImage = portraitObject.Find("Portrait/Frame");
    zokuseiImage = portraitObject.Find("Portrait/Zokusei");
    damageTextObject = portraitObject.Find("DamageTextObject");
    damageText = portraitObject.Find("DamageTextObject/DamageText");
}

FriendImage::~FriendImage() { node_->engine().routines().StopAll(this); }

int FriendImage::FrameRank(int kyokaLevel) {
    if (kyokaLevel <= 19) return 0;
    if (kyokaLevel <= 49) return 1;
    if (kyokaLevel <= 99) return 2;
    return 3;
}

void FriendImage::Init(int num) {
    // A friend at level 0 leaves before any sprite is set, so Init has to run again once the level
    // rises.
    const FriendData& fd = Item(Record().friendDataList, num);
    if (fd.friendLevel == 0) {
        node().SetActive(false);
        return;
    }
    const CommonCanvas* cc = CommonCanvas::s_CommonCanvas;
    if (cc) {
        // An index outside the list gives null, and the callers then skip that sprite instead of
        // reading past the end.
        auto pick = [](const std::vector<Sprite>& list, int i) -> const Sprite* {
            return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<size_t>(i)] : nullptr;
        };
        if (const Sprite* s = pick(cc->rareFrameImageList, FrameRank(fd.kyokaLevel))) battle::SetSprite(rareFrameImage, s->path);
        if (const Sprite* s = pick(cc->friendImageList, num)) battle::SetSprite(friendImage, s->path);
        else battle::SetSprite(friendImage, "Friend/" + std::to_string(num));
        if (const FriendMaster* row = cc->friendMasterTable.Find(num))
            if (const Sprite* s = pick(cc->zokuseiImageList, row->ZokuseiNumber)) battle::SetSprite(zokuseiImage, s->path);
    }
    FriendOnOff(fd.isEnableBoolInt);
}

void FriendImage::FriendOnOff(int boolInt) { node().SetActive(boolInt == 0); }

void FriendImage::Jump(std::string_view text, Color c) {
    if (friendImage) {
        auto& tw = node_->engine().tweens();
        // The picture starts at upScale at once and shrinks to normal size in 0.2 s; the text goes
        // 0.3 s after that, so it stays up for about half a second.
        friendImage->scale = upScale;
        tw.ScaleTo(*friendImage, {1, 1}, 0.2f, 0, [this] { OnCompleteCallback(); });
    }
    if (damageText && damageText->text) {
        damageText->text->outlineColor = c;
        damageText->text->content.assign(text.data(), text.size());
    }
    battle::Show(damageTextObject, true);
}

void FriendImage::Attack(const DamageSet& d, Color c) { Jump(DamageCalcMaster::CalcTani(d), c); }

void FriendImage::TaisenAttack(int d, Color c) { Jump(std::to_string(d), c); }

void FriendImage::OnCompleteCallback() { node_->engine().routines().Start(this, DamageObjectFalse()); }

Routine FriendImage::DamageObjectFalse() {
    co_await WaitSeconds{0.3};
    battle::Show(damageTextObject, false);
}

void BindFriendPortraits(Node* strip, std::vector<std::unique_ptr<FriendImage>>& owned, std::vector<FriendImage*>& list) {
    list.clear();
    owned.clear();
    if (!strip) return;
    for (const auto& c : strip->children()) {
        owned.push_back(std::make_unique<FriendImage>(*c));
        // The raw pointer stays valid while owned grows, because the vector moves the unique_ptrs
        // and not the objects they hold.
        list.push_back(owned.back().get());
    }
}

}  // namespace qv
