#pragma once
// The hero's profile dialog: name, level and tap damage, the worn avatar, one
// cell per avatar (the owned ones can be worn), the avatar bonus, renaming
// through a text input, and the achievements card.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"
#include "ui/DialogPanel.h"
#include "ui/UiState.h"

namespace qv {

class HeroStatusPanel;

// One avatar cell: its background, the avatar's picture, its button.
class AvatarImage : public Component {
public:
    static constexpr Color whiteColor{255, 255, 255, 255};
    static constexpr Color darkColor{0, 0, 0, 255};
    static constexpr Color selectColor{255, 255, 0, 255};

    Node* button = nullptr;
    Node* imageBG = nullptr;
    Node* avatarImage = nullptr;
    HeroStatusPanel* panel = nullptr;  // told when the cell is worn

    // Cell of avatar n: its picture, then CheckContent.
    void Init(int n);
    // Owned: drawn white and pressable; not owned: a black silhouette that
    // cannot be pressed. The worn avatar's background is yellow, the others' white.
    void CheckContent();
    // Sound 0 and the hero wears this avatar (the record is saved with its
    // next save); every cell and picture that shows the avatar follows. An
    // avatar not owned is refused (logged).
    void PressChangeButton();
    int Number() const { return num; }

private:
    int num = 0;
};

class HeroStatusPanel : public DialogParent {
public:
    // True once the cells were collected (the battle interface, and with it
    // this dialog, lives for the whole run).
    static constexpr StateRef<&UiState::isAvatorInited> isAvatorInited{};

    Node* changeNamePanel = nullptr;
    Node* inputField = nullptr;  // a text input: its length limit is the layout's
    Node* heroNameText = nullptr;
    Node* statusText = nullptr;
    Node* heroRateText = nullptr;
    Node* getAvatarAmountText = nullptr;
    Node* heroImage = nullptr;
    Node* avatarParent = nullptr;
    std::vector<AvatarImage*> avatarImageList;

    // Fills the profile (the cells are collected on the first call) and pops open.
    void Init() override;
    // Sound 0, the rename panel shown with the name in the input, which takes
    // the keyboard.
    void OpenChangeNamePanel();
    // Sound 0; the input's text becomes the hero's name (empty allowed), the
    // rename panel closes, the footer refreshes and the record is saved.
    void PressChangeNameButton();
    // Hides the rename panel; the name stays.
    void CloseChangeNamePanel();
    // Sound 0 and the achievements card over the interface.
    void PressJissekiButton();
    // Every cell coloured again and the worn avatar shown.
    void ChangeAvatar();

private:
    void CollectAvatars();
};

// The picture of avatar n in the profile and its popups (its standing frame).
std::string AvatarSprite(int n);

// Binds the dialog to its built layout "Layout/UI/HeroStatusPanel": its
// buttons, and the rename input to the characters a hero name may hold.
HeroStatusPanel& BindHeroStatusPanel(Node& n);

}  // namespace qv
