/*
 * Lets the user build the list of fundamentals, harmonics and intermodulation products in the
 * working configuration, and set the timing of its states. Edits go into `p_cfg` first; the list
 * is then rebuilt from it, and validation reads the list's lines back together with the
 * configuration. The editor controls follow the typed or picked frequency through loadEditor(),
 * which shows the stored record or an empty one. State timings stay in the controls until apply()
 * checks and stores them, after which it brings the display rate, trigger options and shared tone
 * count into line.
 */
#include "qtx2gui/source/ui/pagesdialogs/CStdFreqPage.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/StdTrackingStrings.h"
#include "ui_StdFreqPage.h"

QTX_DIALOG_TEMPLATE(CStdFreqPage::IDD, Ui::StdFreqPage)

namespace {

enum : int {
    IDC_ADD = 3,
    IDC_REMOVE = 4,
    IDC_SINGLE_FREQ = 1377,
    IDC_GROUPS = 1133,
    IDC_FUND_LIST = 1004,
    IDC_FUND_FREQ = 1005,
    IDC_H1 = 1163,
    IDC_F2 = 1131,
    IDC_INTERMOD = 1161,
    IDC_TOLERANCE = 1007,
    IDC_FILTER = 1302,
    IDC_FILTER_DELAY = 1330,
    IDC_ACTIVE = 1132,
    IDC_MIN_FREQ = 1306,
    IDC_MAX_FREQ = 1305,
    IDC_FUND1 = 1415,
    IDC_FUND2 = 1414,
    IDC_FUND3 = 1413,
    IDC_NUM_STATES = 1309,
    IDC_PERIOD = 1337,
    IDC_PERIOD_UNIT = 1338,
    IDC_NUM_TONES = 1307,
    IDC_NUM_IM = 1308,
    IDC_NUM_RECORDS = 1331,
    IDC_MAX_TONES = 1382,
    IDC_MAX_IM = 1381,
    IDC_MAX_RECORDS = 1427
};
constexpr int HARM_IDS[4] = {1164, 1185, 1186, 1188};  // H2 to H5
constexpr int FUND_BUTTONS[3] = {IDC_FUND1, IDC_FUND2, IDC_FUND3};
constexpr const char* INTERMOD_TEXTS[4] = {"None", "F1 +1/-1 F2", "F1 +2/-2 F2", "F1 +3/-3 F2"};

// Delay and duration ids alternate edit and unit: delays take 1310 to 1317, durations 1318 to 1325
// and frames 1326 to 1329 for `s` from 0 to 3. A larger `s` would run into the next group.
int delayId(int s)
{
    return 1310 + 2 * s;
}
int delayUnitId(int s)
{
    return 1311 + 2 * s;
}
int durationId(int s)
{
    return 1318 + 2 * s;
}
int durationUnitId(int s)
{
    return 1319 + 2 * s;
}
int framesId(int s)
{
    return 1326 + s;
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string mhz(uint32_t hz)
{
    return StringUtil::formatFreq(hz, StringUtil::e_funitsMHz, 2, 6, true);
}

// The order matters: the entry's index is the unit number that timeText() hands to showTime() and
// that readStates() passes on.
void fillUnits(CComboBox* combo)
{
    combo->ResetContent();
    for (const char* t : {"us", "ms", "s"})
        combo->AddString(t);
}

}  // namespace

CStdFreqPage::CStdFreqPage(StdCfgObj* cfg) : CStdCfgPage(cfg, IDD, 0)
{
    registerStdTrackingStrings();
    trkDlg_ = std::make_unique<CStdTrackingConfigDlg>(this);
    onControl(IDC_ADD, BN_CLICKED, [this] { onAdd(); });
    onControl(IDC_REMOVE, BN_CLICKED, [this] { onRemove(); });
    onControl(IDC_ACTIVE, LBN_SELCHANGE, [this] { onSelectionChange(); });
    onControl(IDC_F2, CBN_SELCHANGE, [this] { rebuildIntermod(); });
    onControl(IDC_FUND_LIST, LBN_SELCHANGE, [this] { pickGroupFreq(); });
    onControl(IDC_GROUPS, CBN_SELCHANGE, [this] { selectGroup(combo(IDC_GROUPS)->GetCurSel()); });
    onControl(IDC_FILTER, CBN_SELCHANGE, [this] {
        showFilterDelay();
        setModified(TRUE);
    });
    onControl(IDC_SINGLE_FREQ, EN_CHANGE, [this] { setModified(TRUE); });
    // The caption doubles as the mode that onAdd() tests. Typing here returns it to adding, so the
    // new frequency is not taken for an update of the fundamental in the editor.
    onControl(IDC_SINGLE_FREQ, EN_UPDATE, [this] { SetDlgItemText(IDC_ADD, "Add >>"); });
    // Setting the text from code raises this too, so OnInitDialog() clearing the field would load
    // the editor before its controls are filled; the initialized flag prevents that.
    onControl(IDC_FUND_FREQ, EN_UPDATE, [this] {
        if (isInitialized())
            loadEditor(editFreq(IDC_FUND_FREQ));
    });
    onControl(IDC_FUND_FREQ, EN_KILLFOCUS, [this] {
        loadEditor(editFreq(IDC_FUND_FREQ));
        selectInFundamentalList();
    });
    onControl(IDC_FUND_FREQ, EN_SETFOCUS, [this] { selectInFundamentalList(); });
    for (int i = 0; i < 3; ++i)
        onControl(static_cast<UINT>(FUND_BUTTONS[i]), BN_CLICKED, [this, i] { openTracking(i); });
    // Passing TRUE is only a request: enableStates() still turns it down on a page that is not
    // editable, and it reads the new count to decide which rows to open.
    onControl(IDC_NUM_STATES, CBN_SELCHANGE, [this] {
        enableStates(TRUE);
        setModified(TRUE);
    });
    auto modified = [this] { setModified(TRUE); };
    for (int s = 0; s < 4; ++s) {
        for (int id : {delayId(s), durationId(s), framesId(s)}) {
            onControl(static_cast<UINT>(id), EN_CHANGE, modified);
            onControl(static_cast<UINT>(id), EN_KILLFOCUS, modified);
        }
        onControl(static_cast<UINT>(delayUnitId(s)), CBN_SELCHANGE, modified);
        onControl(static_cast<UINT>(durationUnitId(s)), CBN_SELCHANGE, modified);
    }
    onControl(IDC_PERIOD, EN_CHANGE, modified);
    onControl(IDC_PERIOD, EN_KILLFOCUS, modified);
    onControl(IDC_PERIOD_UNIT, CBN_SELCHANGE, modified);
}

CStdFreqPage::~CStdFreqPage() = default;

CListBox* CStdFreqPage::list(int id) const
{
    return static_cast<CListBox*>(GetDlgItem(id));
}

CComboBox* CStdFreqPage::combo(int id) const
{
    return static_cast<CComboBox*>(GetDlgItem(id));
}

uint32_t CStdFreqPage::editFreq(int id) const
{
    return parseMHz(trim(GetDlgItemText(id)));
}

// The order is that of the list box, so an index into the result is also a line index for
// selecting and highlighting.
std::vector<std::string> CStdFreqPage::lines() const
{
    std::vector<std::string> out;
    CListBox* active = list(IDC_ACTIVE);
    for (int i = 0; i < active->GetCount(); ++i)
        out.push_back(active->GetText(i));
    return out;
}

void CStdFreqPage::warn(const std::string& text)
{
    MessageBox(text, std::string(), MB_OK | MB_ICONWARNING);
}

// The limit fields on the page are filled in OnInitDialog(), so limits set after that are used by
// the checks but not shown.
void CStdFreqPage::setLimits(const ReceiverLimits& limits)
{
    limits_ = stdfreq::limitsFrom(limits);
}

// Fills the controls from `p_cfg`. The page counts as initialized only after the frequency
// controls are ready, because setEditable() and the frequency field's update handler do nothing
// before that. The state controls are filled last and so need their own enableStates() call at the
// end.
BOOL CStdFreqPage::OnInitDialog()
{
    CStdCfgPage::OnInitDialog();
    setModified(FALSE);
    assert(p_cfg != nullptr && "p_cfg != 0");
    for (CNumericEdit* e : {&fundFreq_, &singleFreq_}) {
        e->SubclassDlgItem(static_cast<UINT>(e == &fundFreq_ ? IDC_FUND_FREQ : IDC_SINGLE_FREQ), this);
        e->LimitText(10);
        e->SetWindowText("");
    }
    setDataUpdateRate(p_cfg->getDataUpdateRate());
    CComboBox* groups = combo(IDC_GROUPS);
    groups->ResetContent();
    for (int g = 0; g < stdfreq::NUM_GROUPS; ++g)
        groups->AddString(stdfreq::groupText(g));
    groups->SetCurSel(0);
    CheckDlgButton(IDC_H1, 1);
    GetDlgItem(IDC_H1)->EnableWindow(FALSE);
    CComboBox* intermod = combo(IDC_INTERMOD);
    intermod->ResetContent();
    intermod->AddString(INTERMOD_TEXTS[0]);
    intermod->SetCurSel(0);

    CListBox* active = list(IDC_ACTIVE);
    // Tab stops are given in dialog units, a quarter of the base width each. A text width of 18
    // pixels becomes 24, and with a base width of 8 that gives 12 units. The lower bounds of 1
    // prevent a division by zero and a zero tab stop.
    const int width = GetTextWidth(active, "999") * 4 / 3;
    const int baseX = std::max<int>(1, static_cast<int>(GetDialogBaseUnits() & 0xFFFF));
    active->SetTabStops(std::max(1, width * 4 / baseX));

    SetDlgItemInt(IDC_MAX_TONES, static_cast<UINT>(limits_.maxComponents));
    SetDlgItemInt(IDC_MAX_IM, static_cast<UINT>(limits_.maxIMProducts));
    SetDlgItemInt(IDC_MAX_RECORDS, static_cast<UINT>(limits_.maxStates));
    SetDlgItemText(IDC_MIN_FREQ, mhz(limits_.minHz));
    SetDlgItemText(IDC_MAX_FREQ, mhz(limits_.maxHz));

    selFundMask_ = 0;
    selIMMask_ = 0;
    enableFundButtons();
    rebuildList();

    int group = p_cfg->getToneGroupNum();
    if (group < 0 || group >= stdfreq::NUM_GROUPS)
        group = 0;
    // Set before selectGroup() is called below, which would otherwise see a change of group and
    // delete the fundamentals just loaded.
    currentGroup_ = group;
    const std::vector<uint32_t> freqs = stdfreq::groupFreqs(group);
    // The group's frequencies are listed only if there is at least one fundamental and each one
    // belongs to the stored group; a single foreign frequency is enough to leave the list alone.
    bool inGroup = p_cfg->getNumFundamentals() > 0;
    for (int i = 0; i < p_cfg->getNumFundamentals() && inGroup; ++i)
        inGroup = std::find(freqs.begin(), freqs.end(), p_cfg->getFundamentalFreq(i)) != freqs.end();
    if (inGroup) {
        groups->SetCurSel(group);
        selectGroup(group);
    }
    // No frequency lies below 0, so this leaves the partner box empty until a fundamental is
    // loaded.
    fillF2(0);
    intermod->SetCurSel(0);

    CComboBox* filter = combo(IDC_FILTER);
    filter->ResetContent();
    for (int f = 0; f < stdfreq::NUM_FILTERS; ++f)
        filter->AddString(stdfreq::filterComboText(f));
    filter->SetCurSel(0);
    showFilterDelay();

    initialize(TRUE);
    setEditable(isEditable());
    postSetModified(FALSE);
    runValidation();

    CComboBox* states = combo(IDC_NUM_STATES);
    states->ResetContent();
    for (const char* t : {"1", "2", "3", "4"})
        states->AddString(t);
    period_.SubclassDlgItem(IDC_PERIOD, this);
    fillUnits(combo(IDC_PERIOD_UNIT));
    showTime(IDC_PERIOD, IDC_PERIOD_UNIT, static_cast<uint32_t>(p_cfg->getPulsePeriod()));
    for (int s = 0; s < 4; ++s) {
        delay_[s].SubclassDlgItem(static_cast<UINT>(delayId(s)), this);
        duration_[s].SubclassDlgItem(static_cast<UINT>(durationId(s)), this);
        frames_[s].SubclassDlgItem(static_cast<UINT>(framesId(s)), this);
        fillUnits(combo(delayUnitId(s)));
        fillUnits(combo(durationUnitId(s)));
        showTime(delayId(s), delayUnitId(s), static_cast<uint32_t>(p_cfg->getTrkStateDelay(s)));
        showTime(durationId(s), durationUnitId(s), static_cast<uint32_t>(p_cfg->getTrkStateDur(s)));
        SetDlgItemText(framesId(s), std::to_string(p_cfg->getTrkStateNumFrames(s)));
    }
    const int n = p_cfg->getNumStates();
    // The box counts from 0 and the configuration from 1: three states select entry 2. Zero or
    // fewer select the first entry, more than four the last.
    states->SetCurSel(n > 0 ? std::min(n, 4) - 1 : 0);
    enableStates(stdfreq::anyMultiLevel(*p_cfg) ? TRUE : FALSE);
    return TRUE;
}

// timeText() chooses the unit along with the text, so both controls must be set together. The page
// is marked as modified even when the value is only being loaded.
void CStdFreqPage::showTime(int editId, int unitId, uint32_t us)
{
    int unit = 0;
    SetDlgItemText(editId, stdfreq::timeText(us, unit));
    combo(unitId)->SetCurSel(unit);
    setModified(TRUE);
}

// Has to follow each change of the fundamentals, since the list is only a picture of `p_cfg`. It
// also publishes the frequencies for the other pages. The selection masks hold one bit per
// fundamental index, and an index may mean another fundamental after a change, so they start again
// from 0.
void CStdFreqPage::rebuildList()
{
    assert(p_cfg != nullptr && "p_cfg != 0");
    CListBox* active = list(IDC_ACTIVE);
    active->ResetContent();
    selFundMask_ = 0;
    selIMMask_ = 0;
    setNumFundamentals(p_cfg->getNumFundamentals());
    for (int i = 0; i < p_cfg->getNumFundamentals(); ++i)
        setFundamentalFreq(i, p_cfg->getFundamentalFreq(i));
    for (const std::string& line : stdfreq::componentLines(*p_cfg))
        active->AddString(line);
    enableStates(stdfreq::anyMultiLevel(*p_cfg) ? TRUE : FALSE);
}

void CStdFreqPage::enableHarmonics(uint32_t hz)
{
    // Box 0 stands for the second harmonic, hence `n + 2`: the four boxes cover harmonics 2 to 5.
    for (int n = 0; n < 4; ++n)
        GetDlgItem(HARM_IDS[n])
            ->EnableWindow(isEditable() && stdfreq::harmonicAllowed(hz, n + 2, limits_.maxHz) ? TRUE : FALSE);
}

void CStdFreqPage::showTolerance(uint32_t hz)
{
    SetDlgItemText(IDC_TOLERANCE, stdfreq::toleranceText(hz));
}

void CStdFreqPage::showFilterDelay()
{
    SetDlgItemText(IDC_FILTER_DELAY, stdfreq::timeTextWithUnit(static_cast<uint32_t>(
                                         detFilterDelayUs(combo(IDC_FILTER)->GetCurSel()))));
}

// Shows the record stored for `hz` and switches the button to updating, or clears the harmonic
// ticks and switches it to adding if there is none. Passing 0 resets the editor this way. The
// frequency field itself is not written, and the filter keeps its choice when no record is found.
void CStdFreqPage::loadEditor(uint32_t hz)
{
    // Comes first because the stored partner is looked up in this box further down.
    fillF2(hz);
    StdFundamental record;
    const int index = findFundamental(record, *p_cfg, hz);
    enableHarmonics(hz);
    if (index < 0) {
        SetDlgItemText(IDC_ADD, "Add >>");
        for (int id : HARM_IDS)
            CheckDlgButton(id, 0);
        if (hz != 0)
            showTolerance(hz);
        return;
    }
    SetDlgItemText(IDC_ADD, "Update >>");
    // Bit `n + 1` belongs to box `n`: a `HarmSel` of 6 has bits 1 and 2 set and ticks H2 and H3.
    for (int n = 0; n < 4; ++n)
        CheckDlgButton(HARM_IDS[n], (record.HarmSel & (1u << (n + 1))) != 0 ? 1 : 0);
    CComboBox* f2 = combo(IDC_F2);
    int entry = 0;
    // `IMF2` is the partner's index plus one, with 0 for no partner. The search text must be
    // formatted just as fillF2() does it, or the exact match fails and the first entry is taken.
    if (record.IMF2 != 0) {
        const int found =
            f2->FindStringExact(-1, trim(formatFreqColumn(p_cfg->getFundamentalFreq(record.IMF2 - 1))));
        entry = found >= 0 ? found : 0;
    }
    f2->SetCurSel(entry);
    // Must run before the stored choice is selected, as it empties the box and goes back to
    // "None".
    rebuildIntermod();
    combo(IDC_INTERMOD)->SetCurSel(record.IMSel);
    showTolerance(hz);
    combo(IDC_FILTER)->SetCurSel(std::clamp<int>(record.DetFilter, 0, stdfreq::NUM_FILTERS - 1));
    showFilterDelay();
}

// Offers only fundamentals below `hz` as partners: with 1, 10 and 100 MHz configured, 10 MHz is
// offered 1 MHz alone. Any earlier choice of partner and intermodulation is lost, so callers that
// need one must select it again afterwards.
void CStdFreqPage::fillF2(uint32_t hz)
{
    CComboBox* f2 = combo(IDC_F2);
    f2->ResetContent();
    for (int i = 0; i < p_cfg->getNumFundamentals(); ++i) {
        const uint32_t f = p_cfg->getFundamentalFreq(i);
        if (f < hz)
            f2->AddString(trim(formatFreqColumn(f)));
    }
    if (p_cfg->getNumFundamentals() > 0) {
        f2->SetCurSel(0);
        rebuildIntermod();
    }
    combo(IDC_INTERMOD)->SetCurSel(0);
}

// Offers the orders that intermodChoices() permits for the typed frequency and the chosen partner.
// The entry index equals the order, 0 being "None", and is used unchanged as the record's `IMSel`.
// Without a partner, 0 Hz is passed.
void CStdFreqPage::rebuildIntermod()
{
    const uint32_t f1 = editFreq(IDC_FUND_FREQ);
    CComboBox* f2combo = combo(IDC_F2);
    const int sel = f2combo->GetCurSel();
    const uint32_t f2 = sel >= 0 ? parseMHz(f2combo->GetLBText(sel)) : 0;
    CComboBox* intermod = combo(IDC_INTERMOD);
    intermod->ResetContent();
    intermod->AddString(INTERMOD_TEXTS[0]);
    const int highest = stdfreq::intermodChoices(f1, f2, limits_);
    for (int k = 1; k <= highest; ++k)
        intermod->AddString(INTERMOD_TEXTS[k]);
    intermod->SetCurSel(0);
}

// The configuration is emptied first, so that both the editor and the list find no record left to
// show.
void CStdFreqPage::removeAllFundamentals()
{
    StdCfgObj copy(*p_cfg);
    copy.clearFundamentals();
    *p_cfg = copy;
    loadEditor(0);
    setModified(TRUE);
    rebuildList();
}

// Choosing another group deletes all the fundamentals, because they belong to the group left
// behind. Choosing the current one again only refills the list. An index out of range, such as the
// -1 of an empty selection, counts as group 0.
void CStdFreqPage::selectGroup(int group)
{
    if (group < 0 || group >= stdfreq::NUM_GROUPS)
        group = 0;
    if (group != currentGroup_) {
        removeAllFundamentals();
        currentGroup_ = group;
        SetDlgItemText(IDC_SINGLE_FREQ, "");
        SetDlgItemText(IDC_FUND_FREQ, "");
        p_cfg->setToneGroupNum(group);
        enableFundButtons();
        runValidation();
    }
    CListBox* fundList = list(IDC_FUND_LIST);
    fundList->ResetContent();
    for (uint32_t f : stdfreq::groupFreqs(currentGroup_))
        fundList->AddString(mhz(f));
}

void CStdFreqPage::pickGroupFreq()
{
    CListBox* fundList = list(IDC_FUND_LIST);
    const int sel = fundList->GetCurSel();
    if (sel < 0)
        return;
    const std::string picked = trim(fundList->GetText(sel));
    // A frequency in the single field and a group frequency exclude each other, so picking from
    // the group drops what was configured before and empties that field.
    if (!trim(GetDlgItemText(IDC_SINGLE_FREQ)).empty()) {
        removeAllFundamentals();
        SetDlgItemText(IDC_SINGLE_FREQ, "");
        enableFundButtons();
    }
    SetDlgItemText(IDC_FUND_FREQ, picked);
    loadEditor(parseMHz(picked));
}

void CStdFreqPage::selectInFundamentalList()
{
    CListBox* fundList = list(IDC_FUND_LIST);
    // Both sides are compared as formatted text, so a typed "1" becomes "1.00" and finds its
    // entry. Without a match, -1 clears the selection.
    const std::string text = trim(mhz(editFreq(IDC_FUND_FREQ)));
    int match = -1;
    for (int i = 0; i < fundList->GetCount() && match < 0; ++i)
        if (trim(fundList->GetText(i)) == text)
            match = i;
    fundList->SetCurSel(match);
}

// Adds or updates the fundamental in the editor. A single frequency is first copied into the
// editor's field, so both ways of entry share the code below. The configuration is changed through
// addFundamental(), and a refusal is explained to the user and ends the action before the list is
// rebuilt.
void CStdFreqPage::onAdd()
{
    assert(p_cfg != nullptr && "p_cfg != 0");
    const std::string single = trim(GetDlgItemText(IDC_SINGLE_FREQ));
    if (!single.empty()) {
        const uint32_t f = parseMHz(single);
        if (f == 0)
            return;
        // While the button says "Update", the editor holds a stored fundamental; that one is then
        // written and the single frequency is not copied over it.
        if (GetDlgItemText(IDC_ADD).find("Update") == std::string::npos) {
            // Copying the text loads the editor, which clears the harmonic boxes: keep the user's ticks.
            bool ticked[4];
            for (int n = 0; n < 4; ++n)
                ticked[n] = IsDlgButtonChecked(HARM_IDS[n]) != 0;
            SetDlgItemText(IDC_FUND_FREQ, single);
            list(IDC_FUND_LIST)->ResetContent();
            showTolerance(f);
            // The ticks may have been made for a lower frequency, so only harmonics still allowed
            // for this one come back.
            for (int n = 0; n < 4; ++n)
                if (ticked[n] && stdfreq::harmonicAllowed(f, n + 2, limits_.maxHz))
                    CheckDlgButton(HARM_IDS[n], 1);
        }
    }
    const std::string text = trim(GetDlgItemText(IDC_FUND_FREQ));
    const uint32_t f = parseMHz(text);
    if (text.empty() || f == 0)
        return;
    stdfreq::AddRequest request;
    request.freq = f;
    for (int n = 0; n < 4; ++n)
        request.harmonics[n] = IsDlgButtonChecked(HARM_IDS[n]) != 0;
    CComboBox* f2 = combo(IDC_F2);
    const int f2sel = f2->GetCurSel();
    // 0 Hz tells addFundamental() that no partner is chosen.
    request.partnerFreq = f2sel >= 0 ? parseMHz(f2->GetLBText(f2sel)) : 0;
    request.imSel = combo(IDC_INTERMOD)->GetCurSel();
    request.detFilter = combo(IDC_FILTER)->GetCurSel();
    const stdfreq::AddResult result = stdfreq::addFundamental(*p_cfg, request, limits_);
    if (result != stdfreq::e_addDone) {
        warn(stdfreq::addRefusalText(result, limits_));
        if (result == stdfreq::e_addOutOfRange) {
            GetDlgItem(IDC_FUND_FREQ)->SetFocus();
            enableFundButtons();
        }
        return;
    }
    showTolerance(f);
    rebuildList();
    // Leaves the partners below the new fundamental on offer, with the intermodulation choice back
    // at "None".
    fillF2(f);
    setModified(TRUE);
    runValidation();
    enableFundButtons();
}

void CStdFreqPage::onRemove()
{
    CListBox* active = list(IDC_ACTIVE);
    const std::vector<int> selected = active->GetSelItems();
    if (selected.empty())
        return;
    // The texts are collected before anything is removed: removeLines() works by line text, and
    // rebuilding the list discards the selected indexes.
    std::vector<std::string> texts;
    for (int i : selected)
        texts.push_back(active->GetText(i));
    stdfreq::removeLines(*p_cfg, texts);
    rebuildList();
    loadEditor(0);
    setModified(TRUE);
    selFundMask_ = 0;
    selIMMask_ = 0;
    runValidation();
    enableFundButtons();
}

// Extends or reduces the user's selection so that related lines go together. A fundamental's own
// line takes all of its lines with it, and its intermodulation lines are selected as one set. The
// masks remember which sets were selected before, which is how a fresh click is told from a line
// taken out. It relies on each fundamental's lines standing together, with its own line first.
void CStdFreqPage::onSelectionChange()
{
    CListBox* active = list(IDC_ACTIVE);
    if (active->GetSelCount() == 0) {
        selFundMask_ = 0;
        selIMMask_ = 0;
        loadEditor(0);
        return;
    }
    const std::vector<std::string> all = lines();
    const int count = static_cast<int>(all.size());
    std::vector<ComponentLine> parsed;
    for (const std::string& l : all)
        parsed.push_back(parseComponentLine(l));
    auto isOwn = [&](int i) { return parsed[i].harmIndex == 0 && parsed[i].imOrder == 0; };
    auto ownLineOf = [&](int i) {
        for (int j = i; j >= 0; --j)
            if (isOwn(j) && parsed[j].fundamental == parsed[i].fundamental)
                return j;
        return -1;
    };
    // Marks fundamentals already dealt with in this pass, so that their other intermodulation
    // lines do not trigger a second decision.
    unsigned handled = 0;
    for (int i = 0; i < count; ++i) {
        if (active->GetSel(i) <= 0)
            continue;
        StdFundamental record;
        const int fund = findFundamental(record, *p_cfg, parsed[i].fundamental);
        if (fund < 0)
            continue;
        const unsigned bit = 1u << fund;
        if (isOwn(i)) {
            selFundMask_ |= bit;
            SetDlgItemText(IDC_FUND_FREQ, trim(formatFreqColumn(record.Freq)));
            loadEditor(record.Freq);
            selectInFundamentalList();
            // Also selects again a harmonic line that the user has just taken out: it cannot be
            // left out while the fundamental's own line is selected.
            for (int j = i + 1; j < count && !isOwn(j) && parsed[j].fundamental == record.Freq; ++j)
                active->SetSel(j, TRUE);
            continue;
        }
        const int own = ownLineOf(i);
        if (own >= 0 && active->GetSel(own) > 0)
            continue;
        // The own line was selected before and no longer is, so the user has taken it out and the
        // rest of its lines follow.
        if ((selFundMask_ & bit) != 0) {
            selFundMask_ &= ~bit;
            for (int j = i; j < count && !isOwn(j) && parsed[j].fundamental == record.Freq; ++j)
                active->SetSel(j, FALSE);
            loadEditor(0);
            selIMMask_ &= ~bit;
            handled |= bit;
        } else if (parsed[i].imOrder != 0 && (handled & bit) == 0) {
            std::vector<int> imLines;
            for (int j = own + 1; j < count && !isOwn(j) && parsed[j].fundamental == record.Freq; ++j)
                if (parsed[j].imOrder != 0)
                    imLines.push_back(j);
            bool allSelected = true;
            for (int j : imLines)
                allSelected = allSelected && active->GetSel(j) > 0;
            if ((selIMMask_ & bit) != 0) {
                if (!allSelected) {
                    for (int j : imLines)
                        active->SetSel(j, FALSE);
                    selIMMask_ &= ~bit;
                }
            } else {
                for (int j : imLines)
                    active->SetSel(j, TRUE);
                selIMMask_ |= bit;
            }
            handled |= bit;
        }
    }
}

// Edits one fundamental's tracking settings in a dialog through the copy `trkRec_`. The
// configuration is written only after OK, so a cancelled dialog leaves it as it was.
void CStdFreqPage::openTracking(int index)
{
    StdFundamental f;
    if (index >= p_cfg->getNumFundamentals() || !p_cfg->getFundamental(f, index) || f.Freq == 0) {
        warn("Please select a fundamental frequency from the 'Active Measurements' list and try again.");
        return;
    }
    const int n = combo(IDC_NUM_STATES)->GetCurSel() + 1;
    trkRec_ = StdTrackingRec{};
    trkRec_.freq = f.Freq;
    trkRec_.measMode = f.MeasMode;
    trkRec_.trackingMode = f.TrackingMode;
    trkRec_.viTrackSel = f.viTrackSel;
    trkRec_.vNoiseLevel = f.vNoiseLevel;
    trkRec_.iNoiseLevel = f.iNoiseLevel;
    // Only the states in use are handed over and taken back; the stored frequencies of the others
    // stay in the record unchanged.
    for (int s = 0; s < n && s < 4; ++s)
        trkRec_.stateFreq[s] = f.StateFreq[s];
    trkRec_.numStates = n;
    trkRec_.syncDelay = static_cast<uint32_t>(p_cfg->getPulseSyncDelay());
    stdfreq::stateFreqRange(f.Freq, limits_, trkRec_.minFreq, trkRec_.maxFreq);
    trkDlg_->setRecord(trkRec_, isEditable());
    if (trkDlg_->DoModal() != IDOK)
        return;
    trkDlg_->getRecord(trkRec_);
    for (int s = 0; s < n && s < 4; ++s)
        f.StateFreq[s] = trkRec_.stateFreq[s];
    f.TrackingMode = trkRec_.trackingMode;
    f.viTrackSel = trkRec_.viTrackSel;
    f.MeasMode = trkRec_.measMode;
    f.vNoiseLevel = trkRec_.vNoiseLevel;
    f.iNoiseLevel = trkRec_.iNoiseLevel;
    // This delay belongs to the whole configuration, so a change made for one fundamental applies
    // to the others too.
    p_cfg->setPulseSyncDelay(static_cast<int32_t>(trkRec_.syncDelay));
    p_cfg->setFundamental(f, index);
    // The list lines include the mode and tracking columns, and the state controls depend on the
    // measurement modes, so both need refreshing.
    rebuildList();
    setModified(TRUE);
    runValidation();
}

void CStdFreqPage::enableFundButtons()
{
    const int n = p_cfg != nullptr ? p_cfg->getNumFundamentals() : 0;
    // Button `i` needs more than `i` fundamentals: with two configured, the first two are enabled.
    // A page without a configuration has none enabled.
    for (int i = 0; i < 3; ++i)
        if (CWnd* b = GetDlgItem(FUND_BUTTONS[i]))
            b->EnableWindow(n > i ? TRUE : FALSE);
}

void CStdFreqPage::setEditable(BOOL editable)
{
    CStdCfgPage::setEditable(editable);
    if (!isInitialized())
        return;
    for (int id : {IDC_ACTIVE, IDC_FUND_LIST, IDC_SINGLE_FREQ, IDC_FILTER, IDC_INTERMOD, IDC_F2, IDC_GROUPS,
                   IDC_ADD, IDC_REMOVE})
        GetDlgItem(id)->EnableWindow(editable);
    // Harmonics and states are not in the loop above because they depend on the frequency and the
    // measurement modes as well as on `editable`.
    enableHarmonics(editFreq(IDC_FUND_FREQ));
    enableStates(stdfreq::anyMultiLevel(*p_cfg) ? TRUE : FALSE);
}

// Opens the state controls if asked to and if the page is editable, and then only the rows in use:
// with two states, rows 0 and 1. Before the count box is filled its selection is -1, which makes
// the count 0 and keeps all rows closed.
void CStdFreqPage::enableStates(BOOL enable)
{
    if (GetDlgItem(IDC_NUM_STATES) == nullptr)
        return;
    if (!isEditable())
        enable = FALSE;
    for (int id : {IDC_NUM_STATES, IDC_PERIOD, IDC_PERIOD_UNIT})
        GetDlgItem(id)->EnableWindow(enable);
    const int n = combo(IDC_NUM_STATES)->GetCurSel() + 1;
    for (int s = 0; s < 4; ++s)
        for (int id : {delayId(s), durationId(s), delayUnitId(s), durationUnitId(s), framesId(s)})
            GetDlgItem(id)->EnableWindow(enable && s < n ? TRUE : FALSE);
}

// Collects the raw numbers and unit indexes; converting and judging them is left to checkStates().
// All four rows are read, whatever the count. A frame field without a leading number gives 0.
stdfreq::StateInputs CStdFreqPage::readStates() const
{
    stdfreq::StateInputs in;
    in.numStates = combo(IDC_NUM_STATES)->GetCurSel() + 1;
    for (int s = 0; s < 4; ++s) {
        in.delay[s] = delay_[s].getDouble();
        in.delayUnit[s] = combo(delayUnitId(s))->GetCurSel();
        in.duration[s] = duration_[s].getDouble();
        in.durationUnit[s] = combo(durationUnitId(s))->GetCurSel();
        in.frames[s] = std::atoi(GetDlgItemText(framesId(s)).c_str());
    }
    in.period = period_.getDouble();
    in.periodUnit = combo(IDC_PERIOD_UNIT)->GetCurSel();
    return in;
}

// Clears the selection, updates the counters and, on a violation, selects the lines concerned,
// shows the message and returns the Remove button. A null result means that the configuration
// passed. The counters are written in both cases, so the user can compare them with the limits.
CWnd* CStdFreqPage::runValidation()
{
    CListBox* active = list(IDC_ACTIVE);
    // With multiple selection, index -1 addresses all lines at once.
    if (active->GetCount() > 0)
        active->SetSel(-1, FALSE);
    const stdfreq::Validation v = stdfreq::validate(*p_cfg, lines(), limits_);
    SetDlgItemInt(IDC_NUM_TONES, static_cast<UINT>(v.tones));
    SetDlgItemInt(IDC_NUM_IM, static_cast<UINT>(v.imProducts));
    SetDlgItemInt(IDC_NUM_RECORDS, static_cast<UINT>(v.records));
    if (v.code == 0)
        return nullptr;
    for (int i : v.highlighted)
        active->SetSel(i, TRUE);
    warn(v.message);
    return GetDlgItem(IDC_REMOVE);
}

CWnd* CStdFreqPage::validate()
{
    return runValidation();
}

// Does nothing if the page sits in another kind of sheet.
void CStdFreqPage::activateSlot(int slot)
{
    if (auto* sheet = dynamic_cast<CScanPropertySheet*>(this->sheet()))
        sheet->activateSlot(slot);
}

BOOL CStdFreqPage::checkApply()
{
    assert(p_cfg != nullptr && "p_cfg != 0");
    if (list(IDC_ACTIVE)->GetCount() == 0) {
        warn("Please select a fundamental.");
        return FALSE;
    }
    // Checked on a copy: the states go into the configuration only with the apply.
    StdCfgObj probe(*p_cfg);
    std::string message;
    if (!stdfreq::checkStates(probe, readStates(), message)) {
        warn(message);
        return FALSE;
    }
    return TRUE;
}

// Stores the state timings in `p_cfg` and then adapts the settings that depend on them. Only an
// empty list or bad states make it fail; the later problems are reported or shown on another page,
// and the result is still TRUE.
BOOL CStdFreqPage::apply()
{
    assert(p_cfg != nullptr && "p_cfg != 0");
    if (!checkApply())
        return FALSE;
    std::string message;
    if (!stdfreq::checkStates(*p_cfg, readStates(), message)) {
        warn(message);
        return FALSE;
    }
    {
        FreeRunOpts opts;
        p_cfg->setDataUpdateRate(opts.getDisplayDataRate());
    }
    // Worked out only now, when the checked states and the display rate are already in the
    // configuration.
    const uint32_t minimum = stdfreq::minDisplayRate(*p_cfg);
    {
        FreeRunOpts opts;
        // A rate that is too low is raised, not refused: with 100 set and a minimum of 250, both
        // the configuration and the saved option become 250. The wide casts keep a negative
        // setting below the minimum, where an unsigned comparison would make it huge.
        if (static_cast<int64_t>(opts.getDisplayDataRate()) < static_cast<int64_t>(minimum)) {
            warn(stdfreq::minRateText(minimum));
            p_cfg->setDataUpdateRate(static_cast<int32_t>(minimum));
            opts.setDisplayDataRate(static_cast<int>(minimum));
            if (!opts.save()) {
                char text[256];
                std::snprintf(text, sizeof(text), SAVE_FAILED_TEXT, "FreeRunOpts");
                warn(text);
            }
        }
    }
    {
        FreeRunOpts opts;
        p_cfg->setTrkDataViaRS232En(opts.getTrkDataViaRS232En());
    }
    {
        TriggerOpts trigger;
        trigger.load();
        // A mismatch brings up the trigger page and warns, but the apply goes on.
        if (!triggerFreqsMatch(trigger, *p_cfg->attr())) {
            activateSlot(CScanPropertySheet::e_pageTrigger);
            warn(TRIGGER_FREQS_TEXT);
        }
        trigger.save();
        trigger.load();
    }
    // Published for the other pages, and read back just below for the check of the folder's room.
    setNumTones(p_cfg->getNumTones());
    if (!stdfreq::autoSaveFolderHasRoom(getNumTones()))
        activateSlot(CScanPropertySheet::e_pageFreeRun);
    return TRUE;
}
