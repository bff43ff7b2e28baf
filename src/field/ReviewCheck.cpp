#include "field/ReviewCheck.h"

#include "model/Localize.h"
#include "model/SaveData.h"
#include "ui/ReviewPanel.h"

namespace qv {

void ReviewCheck::Start() {
    // The display language decides, not the device's: the request is written
    // in Japanese only.
    if (!ShouldAskForReview(SaveData::Instance().reviewBoolInt, Localize::LOCALIZE_NUMBER)) return;
    CreateReviewPanel(engine());
}

}  // namespace qv
