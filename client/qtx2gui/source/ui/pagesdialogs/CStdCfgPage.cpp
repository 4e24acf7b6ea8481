/*
 * Turns component values into the tab-separated text of the measurement list and parses such text
 * back, so that a list line alone is enough to find its fundamental again. It also looks up
 * fundamentals by frequency in a configuration and guards the shared frequency table against bad
 * indexes. Frequencies are whole Hz inside and MHz in text.
 */
#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/qtxcomm/StringUtil.h"

std::string CStdCfgPage::padLeft6(const std::string& text)
{
    return text.size() < 6 ? std::string(6 - text.size(), ' ') + text : text;
}

std::string CStdCfgPage::formatFreqColumn(uint32_t hz)
{
    return padLeft6(StringUtil::formatFreq(hz, StringUtil::e_funitsMHz, 2, 6, true));
}

std::string CStdCfgPage::formatComponentLine(uint32_t fundHz, int harmIndex, uint32_t partnerHz, int imOrder,
                                             const std::string& filterText, int measMode, int trackingMode,
                                             int viTrackSel)
{
    // Harmonic index 2 of 1 MHz gives 3 MHz. A negative order wraps in the unsigned product and
    // sum but still ends right: 10 MHz with order -2 and a 1 MHz partner gives 8 MHz.
    uint32_t component = fundHz;
    if (harmIndex > 0)
        component = fundHz * static_cast<uint32_t>(harmIndex + 1);
    else if (imOrder != 0 && partnerHz != 0)
        component = fundHz + static_cast<uint32_t>(imOrder) * partnerHz;
    const char* mode = measMode == 1 ? "PLS" : measMode == 2 ? "M-L" : " CW";
    const char* tracking = "Fixed";
    if (trackingMode == 1)
        tracking = viTrackSel == 1 ? "Tracking V" : viTrackSel == 2 ? "Tracking I" : "Tracking A";
    char buf[256];
    std::snprintf(buf, sizeof(buf), "%-s \t%-2d \t%-1d \t%-s\t%s\t%s\t%s", formatFreqColumn(fundHz).c_str(),
                  harmIndex + 1, imOrder, formatFreqColumn(component).c_str(), filterText.c_str(), mode,
                  tracking);
    return buf;
}

uint32_t CStdCfgPage::parseMHz(const std::string& text)
{
    return static_cast<uint32_t>(StringUtil::parseFreqText(text.c_str(), StringUtil::e_funitsMHz, true));
}

ComponentLine CStdCfgPage::parseComponentLine(const std::string& line)
{
    std::string fields[4];
    std::string word;
    int n = 0;
    // Runs one step past the end, where a blank is assumed, so that a last word without a trailing
    // separator is stored too. Runs of padding and tabs count as one separator.
    for (size_t i = 0; i <= line.size() && n < 4; ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                fields[n++] = word;
            word.clear();
        } else {
            word += c;
        }
    }
    ComponentLine out;
    out.fundamental = parseMHz(fields[0]);
    int harm = std::atoi(fields[1].c_str());
    if (harm > 15)
        harm = 15;
    // The text holds the harmonic number, one above the index: "3" becomes 2, while "1", "0" and
    // unreadable text become 0.
    out.harmIndex = harm > 0 ? harm - 1 : 0;
    out.imOrder = std::atoi(fields[2].c_str());
    out.component = parseMHz(fields[3]);
    return out;
}

int CStdCfgPage::findFundamental(StdFundamental& out, StdCfgObj& cfg, uint32_t hz)
{
    if (hz == 0)
        return -1;
    for (int i = 0; i < cfg.getNumFundamentals(); ++i) {
        StdFundamental f;
        [[maybe_unused]] const bool ok = cfg.getFundamental(f, i);
        assert(ok && "cfg.getFundamental(currFund, f)");
        if (f.Freq == hz) {
            // `out` is written only on a match and keeps its old contents when -1 is returned.
            out = f;
            return i;
        }
    }
    return -1;
}

uint32_t CStdCfgPage::getFundamentalFreq(int index)
{
    return index >= 0 && index < StdCfgAttr::MAX_FUNDAMENTALS ? fundamentalFreqs_[index] : 0;
}

void CStdCfgPage::setFundamentalFreq(int index, uint32_t hz)
{
    if (index >= 0 && index < StdCfgAttr::MAX_FUNDAMENTALS)
        fundamentalFreqs_[index] = hz;
}
