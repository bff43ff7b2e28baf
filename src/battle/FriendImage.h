#pragma once
// One friend's portrait in the battle panel's friend strip: hidden until the
// friend is hired and while it is switched off; on every hit it jumps and
// shows that hit's number for a moment. A plain object over its portrait node,
// owned by the battle panel (thirty components that never update would cost
// the frame loop for nothing); its routines are keyed to it and stopped with it.
#include <memory>
#include <vector>
#include <string_view>

#include "model/DamageSet.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/Routine.h"

namespace qv {

class FriendImage {
public:
    // Binds the parts of one portrait object by their names in the layout:
    // Portrait (the picture that jumps), Portrait/Frame, Portrait/Zokusei,
    // DamageTextObject and DamageTextObject/DamageText.
    explicit FriendImage(Node& portraitObject);
    ~FriendImage();
    FriendImage(const FriendImage&) = delete;
    FriendImage& operator=(const FriendImage&) = delete;

    Node& node() const { return *node_; }

    Node* damageTextObject = nullptr;  // holds the hit text; hidden between hits
    Node* damageText = nullptr;
    Node* friendImage = nullptr;       // the portrait picture (it jumps)
    Node* rareFrameImage = nullptr;
    Node* zokuseiImage = nullptr;
    Vec2 upScale{1.2f, 1.2f};

    // Shows friend num (0-based) as the record and the tables say: hidden at
    // level 0, else frame by enhancement, picture, attribute icon, on/off.
    void Init(int num);
    // Shown for 0, hidden for any other value (1 = switched off).
    void FriendOnOff(int boolInt);
    void Attack(const DamageSet& d, Color c);
    void TaisenAttack(int d, Color c);
    void OnCompleteCallback();

    // The frame rank of an enhancement level: 0 up to 19, 1 up to 49, 2 up to 99, 3 above.
    static int FrameRank(int kyokaLevel);

private:
    void Jump(std::string_view text, Color c);
    Routine DamageObjectFalse();
    Node* node_;
};

// One FriendImage per child of the friend strip, owned by `owned` and listed
// in `list` in the strip's order; both are emptied first.
void BindFriendPortraits(Node* strip, std::vector<std::unique_ptr<FriendImage>>& owned, std::vector<FriendImage*>& list);

}  // namespace qv
