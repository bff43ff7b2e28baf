#pragma once
// The check that offers the store-review request: a component of the map
// scenes from kFirstMap on (added by the scene set-up), acting once when its
// scene starts.
#include "model/Localize.h"
#include "platform/Node.h"

namespace qv {

class ReviewCheck : public Component {
public:
    static constexpr int kFirstMap = 3;
    // Creates the review request (ui/ReviewPanel.h) when ShouldAskForReview
    // holds for the record and the display language; the request marks the
    // record, so every later start stays silent. Changes nothing otherwise.
    void Start() override;

    // Only a record that was never asked, and only in Japanese.
    static bool ShouldAskForReview(int reviewBoolInt, int languageNumber) {
        return reviewBoolInt == 0 && languageNumber == kJapanese;
    }
};

}  // namespace qv
