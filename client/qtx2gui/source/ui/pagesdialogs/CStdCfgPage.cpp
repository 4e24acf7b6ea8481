#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"

uint32_t CStdCfgPage::getFundamentalFreq(int index)
{
    return index >= 0 && index < 3 ? s_fundFreqs[index] : 0;
}
