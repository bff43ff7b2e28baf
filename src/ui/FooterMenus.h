#pragma once
// The six footer menus with their rows, dialogs and popups, for code that
// drives all of them (the scripted player, tests, benchmarks). Each menu has
// its own header; include that where only one is needed.
#include "ui/FooterPanel.h"
#include "ui/FriendStatusPanel.h"
#include "ui/HihouGetPanel.h"
#include "ui/Menu0.h"
#include "ui/Menu1.h"
#include "ui/Menu2.h"
#include "ui/Menu3.h"
#include "ui/Menu4.h"
#include "ui/Menu5.h"
#include "ui/SoubiGetPrefab.h"
#include "ui/SoubiStok.h"
