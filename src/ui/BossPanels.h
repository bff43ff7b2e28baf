#pragma once
// The three boss dialogs and cards, for code that drives all of them.
#include "ui/BossPanel.h"
#include "ui/BossStatusPrefab.h"
#include "ui/BossWinPanel.h"
