/*
 * Shared groundwork for the graph view-option pages: loading and saving their records with a
 * warning on failure, editing the list of subset titles, and checking subsets against a tracking
 * configuration. The constructor ties both records to their sections, which has to happen before
 * loadRecords reads them. When a standard or TD page is given a new configuration, it tests the
 * applied subsets against it, removes the rejected ones by title, takes over the configuration,
 * and saves the list if any were rejected.
 */
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"

#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/StringTable.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

const char* const MAX_SUBSETS_TEXT =
    "Only 10 subsets can be added.\n Select undesired subsets and click the \"<< Remove\" button to delete "
    "them from this list.";
// Both placeholders take an int: the lower bound in kHz first, then the upper bound in MHz.
const char* const FUND_OUT_OF_RANGE_TEXT =
    "The entered fundamental or its selected harmonic frequency is out-of-range.\nFundamental and harmonic "
    "frequencies must be between %d kHz and %d MHz.";

// The static instance below registers both texts while static objects are constructed, so no page
// has to do it.
struct StringsRegistrar {
    StringsRegistrar()
    {
        RegisterStrings(
            {{IDS_MAX_SUBSETS, MAX_SUBSETS_TEXT}, {IDS_FUND_OUT_OF_RANGE, FUND_OUT_OF_RANGE_TEXT}});
    }
};
const StringsRegistrar stringsRegistrar;

// Has to agree with the number written out in MAX_SUBSETS_TEXT.
constexpr int MAX_LISTED_SUBSETS = 10;

}  // namespace

CViewOptsPropPage::CViewOptsPropPage(const char* optsSection, const char* subsetsSection, UINT templateId,
                                     UINT captionId)
    : CMyPropPage(templateId, captionId)
{
    graphOpts_.setSection(optsSection);
    subsets_.setSection(subsetsSection);
}

void CViewOptsPropPage::loadRecords()
{
    graphOpts_.load();
    tellOutOfRange(graphOpts_);
    subsets_.load();
    tellOutOfRange(subsets_);
}

int CViewOptsPropPage::unitsToIndex(int units)
{
    return units;
}

int CViewOptsPropPage::indexToUnits(int)
{
    return 4;
}

// Replaces the content of dest with the entries of src, skipping null ones. The two must be
// different lists, since dest is cleared before src is read.
void CViewOptsPropPage::copySubsets(PESubsetList& dest, const PESubsetList& src)
{
    dest.clear();
    for (int i = 0; i < src.getNumSubsets(); ++i) {
        const PESubset* p = src.getSubset(i);
        if (p == nullptr)
            continue;
        dest.addSubset(p->getTitle(), 0, p->getUnits(), p->getFund(), p->getHarm(), p->getState());
    }
}

// With negatives refused, the whole-digit count is handed over negated: a maximum of 5 is passed
// as -5.
void CViewOptsPropPage::setupNumericEdit(CNumericEdit& edit, int maxWholeDigits, int maxDecimalPlaces,
                                         BOOL allowNegative)
{
    edit.setAllowNegative(allowNegative != FALSE);
    // A positive count allows the sign again, so the choice travels with it.
    edit.setMaxWholeDigits(allowNegative != FALSE ? maxWholeDigits : -maxWholeDigits);
    edit.setMaxDecimalPlaces(maxDecimalPlaces);
}

void CViewOptsPropPage::showWarning(const std::string& text)
{
    ::MessageBox(nullptr, text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
}

bool CViewOptsPropPage::warnSaveFailed(bool saved, const std::string& section)
{
    if (!saved) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "Unable to save the settings (section %s).", section.c_str());
        showWarning(buf);
    }
    return saved;
}

bool CViewOptsPropPage::saveOrWarn(GraphOpts& record)
{
    return warnSaveFailed(record.save(), record.getSection());
}

bool CViewOptsPropPage::saveOrWarn(PESubsetList& record)
{
    return warnSaveFailed(record.save(), record.getSection());
}

bool CViewOptsPropPage::saveOrWarn(TdCfgOpts& record)
{
    const bool saved = record.save();
    return warnSaveFailed(saved, record.getSection());
}

// Skips leading blanks, takes one optional sign, then reads digits up to the first other
// character. " -12abc" gives -12, and text without digits gives 0.
long long CViewOptsPropPage::scanInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr long long LIMIT = 1000000000000LL;
    long long value = 0;
    // Once value has reached LIMIT, a further digit sets it to LIMIT instead of multiplying, so a
    // long run of digits cannot overflow; the result stays below 10 times LIMIT.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i)
        value = value >= LIMIT ? LIMIT : value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// Adds the title to the list box only and returns whether it did. The count is tested before
// duplicates, so a title already present in a full list brings the warning too.
bool CViewOptsPropPage::offerSubsetTitle(int listId, const std::string& title)
{
    auto* list = item<CListBox>(listId);
    if (list == nullptr)
        return false;
    if (list->GetCount() >= MAX_LISTED_SUBSETS) {
        showWarning(LoadStringOr(IDS_MAX_SUBSETS, MAX_SUBSETS_TEXT));
        return false;
    }
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i) == title)
            return false;
    list->AddString(title);
    setModified(TRUE);
    return true;
}

void CViewOptsPropPage::removeSelectedSubset(int listId, PESubsetList& working)
{
    auto* list = item<CListBox>(listId);
    if (list == nullptr)
        return;
    const int sel = list->GetCurSel();
    if (sel < 0)
        return;
    // The title is read from the list box, so this has to come before the row is deleted.
    working.removeSubset(list->GetText(sel));
    list->DeleteString(sel);
    setModified(TRUE);
}

void CViewOptsPropPage::handleCustomizeButton()
{
    onCommand(IDC_CUSTOMIZE_GRAPH, [this] {
        if (p_graph_ != nullptr)
            p_graph_->customize();
    });
    // The button's state is set afresh at each showing, as setGraph can attach or change the graph
    // after the handlers are registered.
    onMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) -> LRESULT {
        if (shown != 0)
            if (CWnd* button = GetDlgItem(IDC_CUSTOMIZE_GRAPH))
                button->EnableWindow(p_graph_ != nullptr ? TRUE : FALSE);
        return 0;
    });
}

// Compares the texts after mapping decimal symbols to a point: "13.56" equals "13,56", but
// "13.560" differs from "13.56" by its length.
bool sameFundText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // "." and "," (the symbols titles are written with) and the user's own.
    const char symbol = StringUtil::getDecimalSymbol();
    const auto plain = [symbol](char c) { return c == symbol || c == ',' ? '.' : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char ca = plain(a[i]);
        const char cb = plain(b[i]);
        if (ca != cb)
            return false;
    }
    return true;
}

// ": 13.56: 2" gives "13.56"; a title of nothing but colons and spaces gives an empty string.
std::string firstTitleToken(const std::string& title)
{
    const std::size_t start = title.find_first_not_of(": ");
    if (start == std::string::npos)
        return std::string();
    const std::size_t end = title.find_first_of(": ", start);
    return title.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void CStdViewOptsPropPage::setStdCfg(const StdCfgObj& cfg)
{
    StdCfgObj copy(cfg);
    std::vector<std::string> invalid;
    // Rejected titles are collected first and removed afterwards, so the list does not change
    // while it is walked by index.
    for (int i = 0; i < subsets_.getNumSubsets(); ++i) {
        PESubset* p = subsets_.getSubset(i);
        if (!isSubsetValid(p, copy))
            invalid.push_back(p != nullptr ? p->getTitle() : std::string());
    }
    for (const std::string& title : invalid)
        subsets_.removeSubset(title);
    stdCfg_ = cfg;
    if (!invalid.empty())
        subsets_.save();
}

bool CStdViewOptsPropPage::isSubsetValid(PESubset*, StdCfgObj&)
{
    return true;
}

std::string CStdViewOptsPropPage::formatFundFreq(uint32_t freqHz)
{
    return StringUtil::formatDouble(static_cast<double>(freqHz) / 1e6, 1, 6);
}

// Harmonic n is bit n of HarmSel: 0x06 selects harmonics 1 and 2. Harmonic 0 counts as selected
// whatever the mask holds, and values outside 0 to 4 are refused before the shift.
bool CStdViewOptsPropPage::harmonicSelected(const StdFundamental& fund, int harm)
{
    if (harm == 0)
        return true;
    return harm > 0 && harm <= 4 && (fund.HarmSel & (1u << harm)) != 0;
}

void CTdViewOptsPropPage::setTdCfgOpts(const TdCfgOpts& opts)
{
    TdCfgOpts given;
    given.copy(opts);
    std::vector<std::string> invalid;
    for (int i = 0; i < subsets_.getNumSubsets(); ++i) {
        PESubset* p = subsets_.getSubset(i);
        // A fresh copy per subset keeps a check that alters its configuration from affecting the
        // next one.
        TdCfgObj cfg(given.getTdCfgObj());
        if (!isSubsetValid(p, cfg))
            invalid.push_back(p != nullptr ? p->getTitle() : std::string());
    }
    for (const std::string& title : invalid)
        subsets_.removeSubset(title);
    tdCfgOpts_.copy(opts);
    if (!invalid.empty())
        subsets_.save();
}

bool CTdViewOptsPropPage::isSubsetValid(PESubset*, TdCfgObj&)
{
    return true;
}

std::string CTdViewOptsPropPage::formatFundFreq(uint32_t freqHz)
{
    return StringUtil::formatDouble(static_cast<double>(freqHz) / 1e6, 1, 6);
}

void CTdViewOptsPropPage::ensureFundamental(TdCfgObj& cfg)
{
    if (cfg.getNumFundamentals() > 0)
        return;
    TdFundamental fund;
    fund.freq = 13560000;
    fund.upperThreshold = 100.0f;
    fund.lowerThreshold = 50.0f;
    fund.settlingTime = 0;
    fund.expireTime = 1000000;
    fund.holdoffTime = 0;
    cfg.addFundamental(fund);
}
