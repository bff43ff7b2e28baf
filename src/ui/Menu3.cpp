// Menu 3: the bosses whose fragments the player holds, by kind, and the
// fragment total that opens the area-boss tab.
#include <fmt/format.h>

#include "model/Masters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/BossStatusPrefab.h"
#include "ui/FooterPanel.h"
#include "ui/Menu3.h"
#include "ui/MenuRules.h"
#include "ui/ScrollList.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
constexpr int kColumns = 3;
constexpr float kCellWidth = 150, kLinePitch = 165;  // menu units: three rows to a line
constexpr int kMenuNumber = 3;
}  // namespace

// ---- a row ----

void KakeraContent::Fill(const LocalizedText& name, int abilityNumber, float abilityAmount, int kakera,
                         const std::string& picture) {
    // Rows are rebuilt after every defeat; most counts stay the same.
    if (kakera == shownKakera_) return;
    // Both callers return early at 0 fragments, so the starting value 0 can't match a real count
    // and the first call writes the texts.
    shownKakera_ = kakera;
    SetText(bossNameText, L(name));
    // Without an ability row the bonus is still shown, as a bare number with no name or unit, and
    // the mismatch is logged.
    const AbilityMaster* a = Tables().ability.Find(abilityNumber);
    if (!a) Log::Warn("fragment row {} names ability {}, which is not in the table", bossNumber, abilityNumber);
    const float value = rules::KakeraBonusValue(abilityAmount, kakera, a ? a->TextAmount : 0);
    SetText(abilityText, a ? L(a->NameList) + General(value) + a->Tani : General(value));
    SetText(kakeraAmountText, fmt::format("x {}", kakera));
    // A row keeps its number for life, because FooterMenu3::Init passes it its own index. One load
    // is therefore enough, while the texts follow the count.
    if (!isGotImage) {  // the picture never changes
        SetSprite(bossImage, picture);
        isGotImage = true;
    }
}

void KakeraContent::PressSelf() {
    if (Record().isTaisenEnableBoolInt == 0) return;
    PlaySE(0);
    // The count is read from the record at the press, not from the text shown. CardNumber keeps
    // the two kinds apart: row 2 is card 2 for a stage boss and 102 for an area boss.
    if (BossStatusPrefab* card = CreateBossStatusPrefab(engine())) card->Init(false, CardNumber(), Data().kakera);
}

// Returns a reference into the record, so a badge state changed through ShowBoolInt lands there.
// It uses bossNumber as the index, so Init must have set that first.
KakeraData& BossKakeraContent::Data() const { return Item(Record().bossKakeraList, bossNumber); }
KakeraData& AreaBossKakeraContent::Data() const { return Item(Record().areaBossKakeraList, bossNumber); }

int BossKakeraContent::Init(int num) {
    // Has to come before Data(), which would otherwise read the entry of the row's previous
    // number.
    bossNumber = num;
    const int k = Data().kakera;
    const EnemyMaster* e = Tables().enemy.Find(num);
    // A hidden row schedules no badge check. The count goes back to FooterMenu3::Init, which uses
    // it to count the rows for the list height.
    if (k == 0 || !e) {
        node().SetActive(false);
        return k;
    }
    Fill(e->NameList_Boss, e->AbilityNumber, e->AbilityAmount, k, "Boss/" + std::to_string(num));
    ScheduleNewCheck();
    node().SetActive(true);
    return k;
}

// The same steps as for a stage boss, over the boss table and areaBossKakeraList.
int AreaBossKakeraContent::Init(int num) {
    bossNumber = num;
    const int k = Data().kakera;
    const BossMaster* b = Tables().boss.Find(num);
    if (k == 0 || !b) {
        node().SetActive(false);
        return k;
    }
    // The picture goes by the table's BossNumber, while the saved entry and the card go by the row
    // number; the two need not be equal.
    Fill(b->NameList, b->AbilityNumber, b->AbilityAmount, k, AreaBossSprite(b->BossNumber));
    ScheduleNewCheck();
    node().SetActive(true);
    return k;
}

// ---- the menu ----

void FooterMenu3::ReadRecord(MenuFingerprint::Mode mode) {
    // Holds what Init and SetHeader read from the record. A value shown by the menu but not added
    // here would go stale while the menu is closed.
    const SaveData& sd = Record();
    MenuFingerprint& f = builtFrom_;
    f.Begin(mode);
    f.Add(sd.isAreaBossKakeraEnabled);
    // Two counts in one number: 30 stage rows and 12 area rows give 30012, so rows added to either
    // list force a rebuild.
    f.Add(static_cast<long long>(bossKakeraContentList.size() * 1000 + areaBossKakeraContentList.size()));
    f.Add(sd.bossKakeraList);
    f.Add(sd.areaBossKakeraList);
}

void FooterMenu3::RefreshClosed(int num) {
    if (isFirstInited) {
        ReadRecord(MenuFingerprint::Mode::Check);
        if (builtFrom_.Same()) {
            // Badge checks may still be waiting from an earlier build, so they run even when
            // nothing else has changed.
            for (BossKakeraContent* row : bossKakeraContentList) row->CheckPendingBadge();
            for (AreaBossKakeraContent* row : areaBossKakeraContentList) row->CheckPendingBadge();
            return;
        }
    }
    Init(num);
}

void FooterMenu3::Init(int num) {
    if (bossScroll) bossScroll->Uncull();  // the rows' flags are the rules' again
    if (areaBossScroll) areaBossScroll->Uncull();
    if (!isFirstInited) {
        // Done only on the first build, so a later refresh does not throw the player back to the
        // boss tab.
        ShowTab(false);
        leftString.clear();
        rightString.clear();
        isFirstInited = true;
    }
    int bosses = 0, areaBosses = 0;
    for (size_t i = 0; i < bossKakeraContentList.size(); ++i)
        if (bossKakeraContentList[i]->Init(static_cast<int>(i)) != 0) ++bosses;
    for (size_t i = 0; i < areaBossKakeraContentList.size(); ++i)
        if (areaBossKakeraContentList[i]->Init(static_cast<int>(i)) != 0) ++areaBosses;
    // Counts from the record on its own and does not need the rows, but it may set the area-boss
    // flag, so it must run before ReadRecord below.
    SetHeader();
    for (auto [scroll, rows] : {std::pair{bossScroll, bosses}, std::pair{areaBossScroll, areaBosses}}) {
        if (!scroll) continue;
        // KakeraListHeight works in menu units, so the layout height is divided by kUnit on the
        // way in and the result multiplied by it on the way out.
        scroll->minHeight = rules::KakeraListHeight(rows, scroll->layoutHeight / kUnit) * kUnit;
        // A closed menu only stores the new height; laying out is left for when it is open.
        if (num == FooterPanel::nowOpenMenuNumber) scroll->Relayout();
    }
    // Taken after SetHeader, which may have just set isAreaBossKakeraEnabled. An earlier reading
    // would hold the old flag and make the next closed refresh rebuild for nothing.
    ReadRecord(MenuFingerprint::Mode::Keep);
    FooterMenuParent::Init(num);
}

void FooterMenu3::SetHeader() {
    SaveData& sd = Record();
    const MasterTables& t = Tables();
    long long total = 0;  // a damaged record may hold huge counts; their sum must not wrap
    int bosses = 0, areaBosses = 0;
    const int enemyRows = static_cast<int>(t.enemy.Size()), bossRows = static_cast<int>(t.boss.Size());
    // A boss counts once however many fragments it has, while the total adds them all: counts of
    // 3, 0 and 2 give 2 bosses and 5 fragments.
    for (int i = 0; i < enemyRows; ++i)
        if (const int k = Item(sd.bossKakeraList, i).kakera; k != 0) {
            ++bosses;
            total += k;
        }
    SetText(bossGetAmountText, fmt::format("{}{}/{}", L(s1), bosses, enemyRows));
    for (int i = 0; i < bossRows; ++i)
        if (const int k = Item(sd.areaBossKakeraList, i).kakera; k != 0) {
            ++areaBosses;
            total += k;
        }
    SetText(areaBossGetAmountText, fmt::format("{}{}/{}", L(s2), areaBosses, bossRows));
    // Fragments of both kinds count together. At 99 the text ends in 99/100 and the lock shows; at
    // 100 the text drops the goal, the lock goes and the button works.
    const bool open = total >= rules::kKakeraToOpenAreaBoss;
    if (open) sd.isAreaBossKakeraEnabled = 1;
    SetText(totalKakeraAmountText, open ? fmt::format("{}{}", L(s3), total)
                                        : fmt::format("{}{}/{}", L(s3), total, rules::kKakeraToOpenAreaBoss));
    SetPressable(areaBossButton, open);
    Show(areaBossLock, !open);
    // Only the horizontal scale carries the fill; the vertical one stays 1 so the bar keeps its
    // height.
    if (kakeraBar) kakeraBar->scale = {rules::KakeraBarFill(total), 1};
}

void FooterMenu3::ShowTab(bool areaBoss) {
    areaBossTab_ = areaBoss;
    // The content's parent is switched, not the content, so that the whole page goes with its
    // rows.
    if (bossContentParent) Show(bossContentParent->parent(), !areaBoss);
    if (areaBossContentParent) Show(areaBossContentParent->parent(), areaBoss);
    // Colour only: whether the area-boss button can be pressed is decided in SetHeader, not here.
    SetColor(bossButton, areaBoss ? darkColor : selectColor);
    SetColor(areaBossButton, areaBoss ? selectColor : darkColor);
    // A page shown again lays its rows out for its own window.
    if (ScrollList* s = areaBoss ? areaBossScroll : bossScroll) s->Relayout();
}

void FooterMenu3::PressBossButton() {
    PlaySE(0);
    ShowTab(false);
}

void FooterMenu3::PressAreaBossButton() {
    // Relies on the state SetHeader left on the button, so the goal is tested in one place.
    if (!Pressable(areaBossButton)) return;
    PlaySE(0);
    ShowTab(true);
}

// ---- binding ----

namespace {
// The pointers are to members of the shared base, so one table binds both kinds of row.
constexpr NodeField<KakeraContent> kRowFields[] = {
    {"NameText", &KakeraContent::bossNameText},
    {"KakeraAmountText", &KakeraContent::kakeraAmountText},
    {"AbilityText", &KakeraContent::abilityText},
    {"New", &KakeraContent::newImage},
    {"BossImage", &KakeraContent::bossImage},
};
constexpr ButtonField<KakeraContent> kRowButtons[] = {
    {"", &KakeraContent::PressSelf},
};

constexpr NodeField<FooterMenu3> kMenu3Fields[] = {
    {"BossList/Content", &FooterMenu3::bossContentParent},
    {"AreaBossList/Content", &FooterMenu3::areaBossContentParent},
    {"Top/KakeraBar", &FooterMenu3::kakeraBar},
    {"Top/TotalKakeraAmountText", &FooterMenu3::totalKakeraAmountText},
    {"Top/BossButton", &FooterMenu3::bossButton},
    {"Top/AreaBossButton", &FooterMenu3::areaBossButton},
    {"Top/AreaBossButton/Lock", &FooterMenu3::areaBossLock, kOptional},
    {"Top/BossButton/Text", &FooterMenu3::bossGetAmountText},
    {"Top/AreaBossButton/Text", &FooterMenu3::areaBossGetAmountText},
};
constexpr ButtonField<FooterMenu3> kMenu3Buttons[] = {
    {"Top/BossButton", &FooterMenu3::PressBossButton},
    {"Top/AreaBossButton", &FooterMenu3::PressAreaBossButton},
};

void BindRow(KakeraContent& r, Node& n) {
    r.badgeMenu = kMenuNumber;
    BindFields(n, r, kRowFields, kRowButtons, "BossKakeraContent");
}

// Both tabs get the same grid, which lets them share one row layout.
ScrollList* AddGrid(Node* list) {
    ScrollList* s = AddScroll(list);
    if (s) {
        s->columns = kColumns;
        s->cell = Vec2{kCellWidth, kLinePitch} * kUnit;
        s->padLeft = 5;  // the rows (288 wide) clear the scroll bar at the right edge
    }
    return s;
}
}  // namespace

FooterMenu3& BindMenu3(Node& m) {
    auto& menu = m.AddComponent<FooterMenu3>();
    menu.bossScroll = AddGrid(m.Find("BossList"));
    menu.areaBossScroll = AddGrid(m.Find("AreaBossList"));
    BindFields(m, menu, kMenu3Fields, kMenu3Buttons, "Menu3");
    return menu;
}

// Both pages use the same layout and binder; the list passed in decides which row class is made.
// The new rows stay without contents until the next Init.
void AddTableRows(FooterMenu3& menu) {
    constexpr std::string_view kRow = "Layout/UI/BossKakeraContent";
    FillRows(menu, menu.bossContentParent, kRow, Tables().enemy.Size(), menu.bossKakeraContentList,
             &BindRow);
    FillRows(menu, menu.areaBossContentParent, kRow, Tables().boss.Size(), menu.areaBossKakeraContentList,
             &BindRow);
}

}  // namespace qv
