/*
 * Builds the ranking dialog's rows, fetches the ranking from the server and writes it into them.
 * BindRankingPanel creates the rows hidden, Init gathers them and sends the request, and
 * ChildInit, run by the answer, fills and shows as many rows as there are records. The shared flag
 * isGotContent ties these steps together: ChildInit sets it, Init skips the fetch while it is set,
 * and the battle root's resumed event clears it. Binding has to come before Init, which otherwise
 * finds no rows to fill.
 */
#include "ui/RankingPanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "battle/CommonCanvas.h"
#include "battle/Popups.h"
#include "model/Masters.h"
#include "online/BackendMaster.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;

namespace {
// The rows the list has room for; a longer ranking shows its top.
constexpr int kRankingRows = 20;
// The standing frame (facing down) of an avatar's walk sheet.
constexpr int kPortraitFrame = 1;
// The first row's top in the list (half the list's padding).
constexpr float kFirstRowTop = RankingPanel::kListPadding / 2.0f;

constexpr NodeField<RankingContent> kRowFields[] = {
    {"RankText", &RankingContent::rankText},
    {"NameText", &RankingContent::nameText},
    {"TenseiText", &RankingContent::tenseiText},
    {"TapText", &RankingContent::tapText},
    {"MugenText", &RankingContent::mugenText},
    {"HeroImage", &RankingContent::heroImage},
};
constexpr NodeField<RankingPanel> kFields[] = {
    {"ContentParent", &RankingPanel::contentParent},
};

RankingContent* NewRow(Node& parent, const std::string& name, float top) {
    Node* n = InstantiateLocalized(parent.engine(), "Layout/UI/RankingContent", parent);
    if (!n) {
        Log::Warn("row layout Layout/UI/RankingContent is missing; {} has no row {}", parent.Path(), name);
        return nullptr;
    }
    n->name = name;
    n->pos.y = top;
    // Rows start hidden and are shown by RankingContent::Init, so a row without a record never
    // appears.
    n->SetActive(false);
    auto& r = n->AddComponent<RankingContent>();
    BindFields(*n, r, kRowFields, "RankingContent");
    return &r;
}

// The battle root the dialog is built under: while its menus are built the
// root is not yet the published one (s_CommonCanvas).
CommonCanvas* CanvasAbove(Node& n) {
    for (Node* p = &n; p; p = p->parent())
        if (auto* cc = p->GetComponent<CommonCanvas>()) return cc;
    return nullptr;
}
}  // namespace

std::vector<int> RankingPlaces(const std::vector<SeverUserData::Text>& tenseiCounts) {
    std::vector<int> places;
    places.reserve(tenseiCounts.size());
    for (size_t i = 0; i < tenseiCounts.size(); ++i) {
        // The i > 0 test comes first, so i - 1 cannot wrap below zero. Texts are compared, not
        // numbers: "9", "7", "7", "3" give 1, 2, then a copied 2, then 3 + 1 = 4.
        const bool tied = i > 0 && SeverUserData::Show(tenseiCounts[i]) == SeverUserData::Show(tenseiCounts[i - 1]);
        places.push_back(tied ? places.back() : static_cast<int>(i) + 1);
    }
    return places;
}

std::string RankingHeroSprite(const SeverUserData::Text& t) {
    // The text comes from the server and becomes a resource path: only an
    // avatar number may pass.
    const auto n = t ? ParseInt32(*t) : std::optional<std::int32_t>{};
    // The empty case is tested before *n is read. Negative numbers and kAvatarCount itself fall
    // back to 0, as the valid range ends one below the count.
    const int avatar = n && *n >= 0 && *n < SaveBounds::kAvatarCount ? *n : 0;
    return fmt::format("Hero/{}#{}", avatar, kPortraitFrame);
}

void RankingContent::Init(int num, const SeverUserData& s) {
    SetText(rankText, fmt::format("{}.", num));
    SetText(nameText, SeverUserData::Show(s.name));
    SetText(tenseiText, SeverUserData::Show(s.tenseicount));
    SetText(tapText, SeverUserData::Show(s.tap));
    SetText(mugenText, SeverUserData::Show(s.mugenstage));
    SetSprite(heroImage, RankingHeroSprite(s.heroimage));
    node().SetActive(true);
}

void RankingPanel::CollectRows() {
    // Init can run again on the same dialog, and without the clear each row would be listed twice.
    rankList.clear();
    if (!contentParent) return;
    for (const auto& child : contentParent->children())
        if (auto* r = child->GetComponent<RankingContent>()) rankList.push_back(r);
}

void RankingPanel::Init() {
    // Only ChildInit sets the flag, so after a request that brought no answer the next opening
    // asks again.
    if (!isGotContent) {
        CollectRows();
        for (RankingContent* r : rankList) r->node().SetActive(false);
        if (myRankingContent) myRankingContent->node().SetActive(false);
        if (BackendMaster* b = BackendMaster::Instance()) {
            // The callback holds a bare this, so it must check the weak pointer before touching
            // the dialog; OnDestroy drops the only shared owner.
            b->client().GetMyJyuni([this, alive = std::weak_ptr<int>(alive_)] {
                if (!alive.expired()) ChildInit();
            });
        } else {
            Log::Warn("no server client; the ranking cannot be fetched");
        }
    }
    DialogParent::Init();
}

void RankingPanel::ChildInit() {
    isGotContent = true;
    SaveData& sd = Record();
    BackendMaster* b = BackendMaster::Instance();
    const int myJyuni = b ? b->client().myJyuni : 0;
    SeverUserData me;
    me.tap = std::to_string(sd.totalTapCount);
    me.name = sd.heroName;
    // The larger of the two stored stages is shown: 40 and 55 give "55".
    me.mugenstage = std::to_string(std::max(At(sd.stageNumberList, MasterTables::kEndlessMap), sd.mugenStageMax));
    me.tenseicount = std::to_string(sd.preStageCount);
    me.heroimage = std::to_string(sd.heroAvatarNumber);
    // myJyuni counts from zero, so 0 is shown as "1.".
    if (myRankingContent) myRankingContent->Init(SaturatingAdd(myJyuni, 1), me);

    // A named empty list lets the reference below bind to the client's own list; a temporary here
    // would force a copy.
    static const std::vector<SeverUserData> none;
    const std::vector<SeverUserData>& list = b ? b->client().rankingList : none;
    // Bounded by both sizes, since a missing row layout leaves fewer rows than planned.
    const size_t n = std::min(list.size(), rankList.size());
    std::vector<SeverUserData::Text> counts;
    counts.reserve(n);
    for (size_t i = 0; i < n; ++i) counts.push_back(list[i].tenseicount);
    const std::vector<int> places = RankingPlaces(counts);
    for (size_t i = 0; i < n; ++i) rankList[i]->Init(places[i], list[i]);
    // 20 records give 20 * 43 + 6 = 866; none leaves just the padding, 6.
    if (contentParent) contentParent->size.y = static_cast<float>(n) * kRowHeight + kListPadding;
}

void RankingPanel::OnDestroy() {
    links.Clear();
    alive_.reset();
}

RankingPanel& BindRankingPanel(Node& n) {
    auto& p = n.AddComponent<RankingPanel>();
    LayoutBinding b(n, "RankingPanel");
    b.Fields(p, kFields);
    if (p.contentParent)
        for (int i = 0; i < kRankingRows; ++i)
            NewRow(*p.contentParent, fmt::format("Row{}", i), kFirstRowTop + static_cast<float>(i * RankingPanel::kRowHeight));
    if (Node* mine = b.Need("MyRow")) p.myRankingContent = NewRow(*mine, "MyRankingContent", kFirstRowTop);
    if (CommonCanvas* cc = CanvasAbove(n))
        p.links.Add(cc->events.resumed.ConnectScoped([] { RankingPanel::isGotContent = false; }));
    else
        Log::Warn("the ranking dialog is not under the battle root; it is not fetched again after a pause");
    return p;
}

}  // namespace qv
