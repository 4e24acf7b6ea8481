#pragma once

// Declared with the other small pages of the spectral search sheet.
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
