#pragma once
// The ranking dialog: the players with the most reincarnations, one row a
// player, and the player's own place in a row of its own. The ranking is
// fetched once and shown again on later openings until the app comes back
// from the background.
#include <memory>
#include <string>
#include <vector>

#include "online/SeverUserData.h"
#include "platform/Signal.h"
#include "ui/DialogPanel.h"
#include "ui/UiState.h"

namespace qv {

// One row: place, picture, name and the three counts.
class RankingContent : public Component {
public:
    Node* rankText = nullptr;
    Node* nameText = nullptr;
    Node* tenseiText = nullptr;
    Node* tapText = nullptr;
    Node* mugenText = nullptr;
    Node* heroImage = nullptr;

    // Place num + ".", the record's texts as they came (absent ones empty),
    // its avatar's picture (avatar 0 for a number that is none); shows the row.
    void Init(int num, const SeverUserData& s);
};

class RankingPanel : public DialogParent {
public:
    // A ranking was shown since the app last came back from the background.
    static constexpr StateRef<&UiState::isGotContent> isGotContent{};
    // The rows' spacing in the list and the list's padding (3 above, 3 below).
    static constexpr int kRowHeight = 43;
    static constexpr int kListPadding = 6;

    Node* contentParent = nullptr;  // its children are the ranking rows
    RankingContent* myRankingContent = nullptr;
    std::vector<RankingContent*> rankList;  // the rows of contentParent, in child order

    // Without a ranking shown: collects the rows, hides them and asks the
    // server for the player's place and then the ranking (ChildInit when both
    // arrived; nothing when either fails). With one: no request, the rows
    // stay. Pops open either way.
    void Init() override;
    // Fills the player's row and one row per received record (at most the
    // rows there are), sizes the list to them, sets isGotContent.
    void ChildInit();

    // Its subscription to the return from the background, cut when it goes.
    Connections links;
    void OnDestroy() override;

private:
    void CollectRows();
    // Expires with the dialog: a ranking that arrives later fills nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The places of a ranking given each record's reincarnation text, in order:
// a record whose text equals the one before shares that record's place, any
// other takes its own row number (1, 2, 2, 4). The first is always 1.
std::vector<int> RankingPlaces(const std::vector<SeverUserData::Text>& tenseiCounts);

// The sprite of avatar text t: "Hero/<n>" in its standing frame; avatar 0
// for a text that is no avatar number.
std::string RankingHeroSprite(const SeverUserData::Text& t);

// Binds the dialog to its built layout "Layout/UI/RankingPanel", building its
// rows (and the player's row) from "Layout/UI/RankingContent".
RankingPanel& BindRankingPanel(Node& n);

}  // namespace qv
