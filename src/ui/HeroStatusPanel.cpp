/*
 * Shows the hero's profile, lets an owned avatar be worn and the hero be renamed, and opens the
 * achievements card. Init fills the texts and numbers the avatar cells by their order in the
 * layout. A pressed cell writes the choice to the record, refreshes the footer, emits
 * avatarChanged and then calls back into ChangeAvatar to recolour its siblings. Renaming runs from
 * OpenChangeNamePanel to one of two closing methods, both of which give the keyboard back.
 */
#include "ui/HeroStatusPanel.h"

#include <algorithm>
#include <string>

#include "battle/Characters.h"
#include "battle/Popups.h"
#include "online/Protocol.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/FooterPanel.h"
#include "ui/JissekiPrefab.h"
#include "ui/Menu0.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr NodeField<HeroStatusPanel> kFields[] = {
    {"ChangeNamePanel", &HeroStatusPanel::changeNamePanel},
    {"ChangeNamePanel/InputField", &HeroStatusPanel::inputField},
    {"HeroNameText", &HeroStatusPanel::heroNameText},
    {"StatusText", &HeroStatusPanel::statusText},
    {"HeroRateText", &HeroStatusPanel::heroRateText},
    {"GetAvatarAmountText", &HeroStatusPanel::getAvatarAmountText},
    {"HeroImageFrame/HeroImage", &HeroStatusPanel::heroImage},
    {"AvatarParent", &HeroStatusPanel::avatarParent},
};
constexpr ButtonField<HeroStatusPanel> kButtons[] = {
    {"ChangeNameButton", &HeroStatusPanel::OpenChangeNamePanel},
    {"ChangeNamePanel/OkButton", &HeroStatusPanel::PressChangeNameButton},
    {"ChangeNamePanel/CancelButton", &HeroStatusPanel::CloseChangeNamePanel},
    {"JissekiButton", &HeroStatusPanel::PressJissekiButton},
};
// The avatar's standing frame (facing down) of its walk sheet.
constexpr int kPortraitFrame = 1;

// A number outside the saved list counts as not owned, so the layout may hold more cells than the
// record has entries.
bool Owned(const SaveData& sd, int n) {
    const auto& list = sd.heroAvatarGetBoolIntList;
    return n >= 0 && n < static_cast<int>(list.size()) && list[static_cast<size_t>(n)] != 0;
}
}  // namespace

// The part after # is the frame: avatar 3 gives "Hero/3#1".
std::string AvatarSprite(int n) { return "Hero/" + std::to_string(n) + "#" + std::to_string(kPortraitFrame); }

// ---- a cell ----

void AvatarImage::Init(int n) {
    num = n;
    SetSprite(avatarImage, AvatarSprite(n));
    CheckContent();
}

void AvatarImage::CheckContent() {
    const SaveData& sd = Record();
    const bool owned = Owned(sd, num);
    SetColor(avatarImage, owned ? whiteColor : darkColor);
    SetPressable(button, owned);
    // The highlight depends on the worn number alone, not on ownership.
    SetColor(imageBG, num == sd.heroAvatarNumber ? selectColor : whiteColor);
}

void AvatarImage::PressChangeButton() {
    SaveData& sd = Record();
    // The button is already disabled for such a cell; this check also covers a direct call, so the
    // record cannot come to name an avatar that is not owned.
    if (!Owned(sd, num)) {
        Log::Warn("avatar {} is not owned; not worn", num);
        return;
    }
    PlaySE(0);
    // The flag and the number are both set before Koushin, so whatever the refresh redraws finds
    // the new state.
    HeroContent::isGotHeroImage = false;
    sd.heroAvatarNumber = num;
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->events.avatarChanged.Emit();
    // The cell worn before has to lose its yellow background too, which this cell cannot do by
    // itself.
    if (panel) panel->ChangeAvatar();
}

// ---- the dialog ----

void HeroStatusPanel::CollectAvatars() {
    // Rebuilds the list in child order, which later serves as the avatar number. A cell that
    // already has its AvatarImage keeps it, so collecting again adds no second component; only the
    // panel pointer is set anew.
    avatarImageList.clear();
    if (!avatarParent) return;
    for (const auto& child : avatarParent->children()) {
        Node& cell = *child;
        auto* a = cell.GetComponent<AvatarImage>();
        if (!a) {
            a = &cell.AddComponent<AvatarImage>();
            a->button = &cell;
            a->imageBG = &cell;
            a->avatarImage = cell.ChildByName("Image");
            if (!a->avatarImage) Log::Warn("avatar cell {} has no Image", cell.Path());
            // The handler holds a plain pointer to a component on the same cell as the button.
            if (cell.button) cell.button->onPress = [a] { a->PressChangeButton(); };
        }
        a->panel = this;
        avatarImageList.push_back(a);
    }
    isAvatorInited = true;
}

void HeroStatusPanel::Init() {
    const SaveData& sd = Record();
    Show(changeNamePanel, false);
    SetText(heroNameText, sd.heroName);
    SetSprite(heroImage, AvatarSprite(sd.heroAvatarNumber));
    std::string status = std::to_string(sd.heroLevel) + "\n";
    if (Characters* ch = Chars()) status += DamageCalcMaster::CalcTani(ch->CalcHeroDamage()).Str();
    SetText(statusText, status);
    // The flag is per run; the cells belong to this dialog (a new battle
    // interface in the same run has none yet).
    if (!isAvatorInited || avatarImageList.empty()) CollectAvatars();
    // The position in the list is the avatar's number, so reordering the cells in the layout would
    // change which avatar each one stands for.
    for (size_t i = 0; i < avatarImageList.size(); ++i) avatarImageList[i]->Init(static_cast<int>(i));
    const long long amount = sd.getAvatarAmount;
    // The amount counts as a multiplier and the text shows what it adds: 1 gives 0 %, 3 gives 200
    // %. The long long keeps the product from overflowing an int.
    SetText(heroRateText, std::to_string(amount * 100 - 100) + " %");
    // The total is the number of cells found in the layout, not a table's size.
    SetText(getAvatarAmountText, std::to_string(amount) + "/" + std::to_string(avatarImageList.size()));
    DialogParent::Init();
}

void HeroStatusPanel::OpenChangeNamePanel() {
    PlaySE(0);
    Show(changeNamePanel, true);
    if (!inputField || !inputField->input) {
        Log::Warn("the rename panel has no text input");
        return;
    }
    // The input holds only what it could have been typed into it.
    TextInputWidget& in = *inputField->input;
    // A negative maxLength would turn into a huge size_t; max makes it 0 instead.
    in.text = protocol::CleanName(Record().heroName, static_cast<size_t>(std::max(0, in.maxLength)));
    // Half-composed text from an earlier opening must not show up behind the name.
    in.composition.clear();
    engine().FocusInput(inputField);
}

void HeroStatusPanel::PressChangeNameButton() {
    PlaySE(0);
    // The keyboard is released before the panel hides; otherwise typing would still go to the
    // hidden input.
    engine().FocusInput(nullptr);
    SaveData& sd = Record();
    // The input keeps only accepted characters; cleaning again costs nothing
    // and keeps a name set by a script within what the server takes.
    const std::string typed = inputField && inputField->input ? inputField->input->text : sd.heroName;
    // Without a text input the current name passes through the same cleaning, so the press still
    // closes the panel and saves.
    sd.heroName = protocol::CleanName(typed);
    SetText(heroNameText, sd.heroName);
    Show(changeNamePanel, false);
    if (FooterPanel* f = FooterPanel::s_footerPanel) f->Koushin();
    sd.Save();
}

void HeroStatusPanel::CloseChangeNamePanel() {
    PlaySE(1);
    engine().FocusInput(nullptr);
    Show(changeNamePanel, false);
}

void HeroStatusPanel::PressJissekiButton() {
    PlaySE(0);
    // A null card means there was no parent or no layout for it; the press then does no more than
    // play its sound.
    if (JissekiPrefab* j = CreateJissekiPrefab(engine())) j->Init();
}

void HeroStatusPanel::ChangeAvatar() {
    // CheckContent is enough here: the cells keep their numbers and pictures, and just ownership
    // colours and the highlight can differ.
    for (AvatarImage* a : avatarImageList) a->CheckContent();
    SetSprite(heroImage, AvatarSprite(Record().heroAvatarNumber));
}

HeroStatusPanel& BindHeroStatusPanel(Node& n) {
    auto& p = n.AddComponent<HeroStatusPanel>();
    BindFields(n, p, kFields, kButtons, "HeroStatusPanel");
    if (p.inputField && p.inputField->input) {
        TextInputWidget& in = *p.inputField->input;
        // Filters single characters as they are entered; the length is limited separately below.
        in.accepts = [](char32_t c) { return protocol::IsAcceptedNameChar(c); };
        // The layout sets the length; beyond what the server keeps it would cut the name.
        if (in.maxLength < 0 || static_cast<size_t>(in.maxLength) > protocol::kNameMaxChars) {
            Log::Warn("the rename input allows {} characters; held to {}", in.maxLength, protocol::kNameMaxChars);
            // A negative limit is replaced as well, so after binding maxLength lies between 0 and
            // kNameMaxChars.
            in.maxLength = static_cast<int>(protocol::kNameMaxChars);
        }
    } else if (p.inputField) {
        Log::Warn("HeroStatusPanel: ChangeNamePanel/InputField is no text input");
    }
    return p;
}

}  // namespace qv
