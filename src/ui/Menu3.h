#pragma once
// Menu 3, the boss fragments: an empty menu whose tab stays disabled until
// the fragments menu is built.
#include "ui/FooterMenu.h"

namespace qv {

class FooterMenu3 : public FooterMenuParent {
public:
    void Init(int num) override;
};

// Puts the empty menu on its node of the footer layout, unavailable.
FooterMenu3& BindMenu3(Node& m);

}  // namespace qv
