// Menu 3, until the fragments menu exists: no rows, no captions.
#include "ui/Menu3.h"

namespace qv {

void FooterMenu3::Init(int num) {
    leftString.clear();
    rightString.clear();
    FooterMenuParent::Init(num);
}

FooterMenu3& BindMenu3(Node& m) {
    auto& menu = m.AddComponent<FooterMenu3>();
    menu.available = false;  // no fragments menu yet: its tab stays disabled
    return menu;
}

}  // namespace qv
