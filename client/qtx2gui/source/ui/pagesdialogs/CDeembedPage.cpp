/*
 * Edits the list of de-embedding segments, the direction and the enable flag. reload fills
 * registryList_ from the store and adds the probe's segments; OnInitDialog copies it into
 * workList_, which the handlers change; apply copies that back, passes the user's segments to the
 * configuration and saves. Segments are kept as length, Z0, Vp and loss in ohms, while the fields
 * may show L and C, Er or other loss units. The last...Sel_ members remember which unit the fields
 * are still in when a combo box has already moved on.
 */
#include "qtx2gui/source/ui/pagesdialogs/CDeembedPage.h"

#include <cassert>
#include <cmath>
#include <cstdio>

#include "qtx/source/ComponentInfoObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/ui/pagesdialogs/DeembedConversions.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/StdTrackingStrings.h"
#include "ui_DeembedPage.h"

QTX_DIALOG_TEMPLATE(CDeembedPage::IDD, Ui::DeembedPage)

namespace {

enum : int {
    IDC_ENABLE = 1075,
    IDC_STATE = 1151,
    IDC_DIRECTION = 1150,
    IDC_Z_ENTRY = 1152,
    IDC_NAME = 1077,
    IDC_LENGTH = 1073,
    IDC_A_LABEL = 1154,
    IDC_A = 1072,
    IDC_A_UNIT = 1156,
    IDC_B_LABEL = 1155,
    IDC_B = 1074,
    IDC_B_UNIT = 1157,
    IDC_V_ENTRY = 1153,
    IDC_VELOCITY = 1076,
    IDC_NOTE = 1158,
    IDC_LOSS = 1078,
    IDC_LOSS_UNIT = 1159,
    IDC_ADD = 1068,
    IDC_REMOVE = 1069,
    IDC_LIST = 1070
};
// These values are row numbers of the combo boxes, so they must match the order of the texts given
// to fill in OnInitDialog.
enum { e_entryLC = 0, e_entryZ0 = 1 };
enum { e_velVp = 0, e_velEr = 1 };
constexpr const char* SECTION = DEEMBED_LIST_SECTION;

void fill(CComboBox* combo, std::initializer_list<const char*> texts, int select)
{
    combo->ResetContent();
    for (const char* t : texts)
        combo->AddString(t);
    combo->SetCurSel(select);
}

}  // namespace

CDeembedPage::CDeembedPage(StdCfgObj* cfg) : CStdCfgPage(cfg, IDD, 0)
{
    onControl(IDC_ADD, BN_CLICKED, [this] { addOrUpdate(); });
    onControl(IDC_REMOVE, BN_CLICKED, [this] { removeSelected(); });
    onControl(IDC_LIST, LBN_SELCHANGE, [this] { showSelected(); });
    onControl(IDC_ENABLE, BN_CLICKED, [this] {
        enableControls(IsDlgButtonChecked(IDC_ENABLE) != 0 ? TRUE : FALSE);
        refreshStateText();
        setModified(TRUE);
    });
    onControl(IDC_DIRECTION, CBN_SELCHANGE, [this] { changeDirection(); });
    onControl(IDC_Z_ENTRY, CBN_SELCHANGE, [this] { changeImpedanceEntry(); });
    onControl(IDC_V_ENTRY, CBN_SELCHANGE, [this] { changeVelocityEntry(); });
    onControl(IDC_LOSS_UNIT, CBN_SELCHANGE, [this] { changeLossUnit(); });
}

std::string CDeembedPage::segmentLine(const DeeSegment& seg)
{
    return seg.getName() + ": " + StringUtil::formatDouble(std::fabs(seg.getParams()->Len), 0, 6) + " cm";
}

// Refreshes registryList_ only. The list on the page is a copy made in OnInitDialog, so a page
// already open keeps showing its own.
void CDeembedPage::reload()
{
    registryList_.load();
    tellOutOfRange(registryList_);
    syncProbe(registryList_);
}

void CDeembedPage::syncProbe(DeeSegmentList& list)
{
    // Old probe segments go first, so that repeated calls do not pile them up. Without probe
    // information only the user's segments remain.
    list.clearProbeSegments();
    ComponentInfoObj* info = QTXMngr::getInstance()->getProbeInfo();
    if (info == nullptr)
        return;
    const int n = info->getNumSegs();
    for (int i = 0; i < n; ++i) {
        ComponentSegRec rec;
        if (!info->getSeg(i, rec))
            continue;
        DeeSegParams params;
        params.Loss = rec.param(0);
        params.Resv = rec.param(1);
        params.Len = rec.param(2);
        params.Z0 = rec.param(3);
        params.Vp = rec.param(4);
        // The sign of a probe segment's length tells its direction: negative for source, positive
        // for load. A length of -2.5 is taken for source as 2.5 and skipped for load; a zero
        // length is skipped for both.
        const bool take = list.getDirection() ? params.Len < 0.0f : params.Len > 0.0f;
        if (!take)
            continue;
        params.Len = std::fabs(params.Len);
        char name[32];
        // Numbered by the place in the probe, not in the list: if the first segment is skipped,
        // the next one is still "Probe Seg 2".
        std::snprintf(name, sizeof(name), "Probe Seg %d", i + 1);
        list.add(DeeSegment(params, name, true));
    }
}

int CDeembedPage::selection(int id) const
{
    return static_cast<CComboBox*>(GetDlgItem(id))->GetCurSel();
}

double CDeembedPage::value(int id) const
{
    switch (id) {
    case IDC_LENGTH:
        return length_.getDouble();
    case IDC_A:
        return fieldA_.getDouble();
    case IDC_B:
        return fieldB_.getDouble();
    case IDC_VELOCITY:
        return velocity_.getDouble();
    case IDC_LOSS:
        return loss_.getDouble();
    default:
        return 0.0;
    }
}

void CDeembedPage::show(int id, double v)
{
    // The float of the largest value typed (999.999999 is kept as 1000) lies past what the field holds: it is
    // shown as that largest, where the field would drop its fourth whole digit.
    const CNumericEdit* p_edit = id == IDC_LENGTH     ? &length_
                                 : id == IDC_A        ? &fieldA_
                                 : id == IDC_B        ? &fieldB_
                                 : id == IDC_VELOCITY ? &velocity_
                                 : id == IDC_LOSS     ? &loss_
                                                      : nullptr;
    // A conversion may give an infinite or undefined result, which is shown as 0.
    const double finite = std::isfinite(v) ? v : 0.0;
    SetDlgItemText(id,
                   StringUtil::formatDoubleExact(p_edit != nullptr ? p_edit->heldValue(finite) : finite, 6));
}

// Goes by the combo box, so it holds only while the fields match the selected entry.
// changeImpedanceEntry runs when they no longer do and therefore reads the fields itself.
double CDeembedPage::fieldZ0() const
{
    return selection(IDC_Z_ENTRY) == e_entryZ0 ? value(IDC_A) : deembed::z0FromLC(value(IDC_A), value(IDC_B));
}

BOOL CDeembedPage::OnInitDialog()
{
    CStdCfgPage::OnInitDialog();
    setModified(FALSE);
    assert(p_cfg != nullptr && "p_cfg != 0");
    // The edit members are attached before any step below that reads or fills their fields.
    name_.SubclassDlgItem(IDC_NAME, this);
    length_.SubclassDlgItem(IDC_LENGTH, this);
    fieldA_.SubclassDlgItem(IDC_A, this);
    fieldB_.SubclassDlgItem(IDC_B, this);
    velocity_.SubclassDlgItem(IDC_VELOCITY, this);
    loss_.SubclassDlgItem(IDC_LOSS, this);
    // A working copy, so edits reach registryList_ only through apply.
    workList_.clear();
    for (int i = 0; i < registryList_.getCount(); ++i)
        workList_.add(*registryList_.get(i));
    refillList();
    const BOOL enabled = p_cfg->isDeembedEnabled() ? TRUE : FALSE;
    CheckDlgButton(IDC_ENABLE, enabled);
    enableControls(enabled);
    workList_.setDirection(registryList_.getDirection());
    lastDirSel_ = registryList_.getDirection() ? 1 : 0;
    fill(static_cast<CComboBox*>(GetDlgItem(IDC_DIRECTION)), {"Load", "Source"}, lastDirSel_);
    fill(static_cast<CComboBox*>(GetDlgItem(IDC_Z_ENTRY)), {"inductance and capacitance", "Z0"}, e_entryLC);
    // Filled before changeImpedanceEntry is called, since that reads this combo box to tell Vp
    // from Er.
    lastVpSel_ = e_velVp;
    fill(static_cast<CComboBox*>(GetDlgItem(IDC_V_ENTRY)), {"Vp", "Er"}, e_velVp);
    SetDlgItemText(IDC_NOTE, "");
    // The fields start in Z0 entry, so that the conversion to L and C sets the labels.
    lastZSel_ = e_entryZ0;
    changeImpedanceEntry();
    // Matches the row selected below, so the first change of unit converts from ohms. The rows are
    // passed to convertLoss as they are and must keep the order of its unit values.
    lastLossSel_ = deembed::e_lossOhms;
    fill(static_cast<CComboBox*>(GetDlgItem(IDC_LOSS_UNIT)), {"Ohms", "dB", "Nepers"}, deembed::e_lossOhms);
    refreshStateText();
    // Needed before setEditable, which leaves the controls alone until the page is initialized.
    initialize(TRUE);
    setEditable(isEditable());
    postSetModified(FALSE);
    return TRUE;
}

// Rows follow workList_ one for one. The other methods use a row number as a list index, so the
// list box must not sort.
void CDeembedPage::refillList()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    list->ResetContent();
    for (int i = 0; i < workList_.getCount(); ++i)
        list->AddString(segmentLine(*workList_.get(i)));
}

void CDeembedPage::enableControls(BOOL enable)
{
    for (int id : {IDC_DIRECTION, IDC_Z_ENTRY, IDC_NAME, IDC_LENGTH, IDC_A, IDC_B, IDC_VELOCITY, IDC_LOSS,
                   IDC_V_ENTRY, IDC_LOSS_UNIT, IDC_LIST, IDC_ADD, IDC_REMOVE})
        GetDlgItem(id)->EnableWindow(enable);
}

void CDeembedPage::setEditable(BOOL editable)
{
    CStdCfgPage::setEditable(editable);
    if (!isInitialized())
        return;
    GetDlgItem(IDC_ENABLE)->EnableWindow(editable);
    // The fields need both an editable page and a checked enable box.
    enableControls(editable && IsDlgButtonChecked(IDC_ENABLE) != 0 ? TRUE : FALSE);
}

void CDeembedPage::refreshStateText()
{
    if (IsDlgButtonChecked(IDC_ENABLE) == 0) {
        SetDlgItemText(IDC_STATE, "De-embedding disabled.");
        return;
    }
    // Probe segments count as well as the user's: lengths of 1.5 and 2 give a total of 3.5.
    double sum = 0.0;
    for (int i = 0; i < workList_.getCount(); ++i)
        sum += workList_.get(i)->getParams()->Len;
    char text[256];
    std::snprintf(text, sizeof(text), "Rotating measurement plane %scm toward %s.",
                  StringUtil::formatDouble(sum, 0, 6).c_str(), workList_.getDirection() ? "source" : "load");
    SetDlgItemText(IDC_STATE, text);
}

int CDeembedPage::userCount()
{
    // Probe segments do not use up the user's allowance.
    return workList_.getCount() - workList_.getProbeCount();
}

std::string CDeembedPage::unusedName()
{
    // Takes the lowest free number: with "Seg 1" and "Seg 3" in the list the result is "Seg 2".
    // The list is finite, so the loop ends.
    for (int n = 1;; ++n) {
        const std::string name = "Seg " + std::to_string(n);
        if (workList_.find(name.c_str()) == nullptr)
            return name;
    }
}

// Reads the fields into a segment in stored units. Nothing is written until the length, Z0 and Vp
// have passed, so a refusal leaves an existing segment as it was.
bool CDeembedPage::readInto(DeeSegment& seg, const std::string& name)
{
    // Shows the reason, moves the focus to the field at fault and hands back false for the caller
    // to return.
    auto refuse = [this](const std::string& text, int focus) {
        MessageBox(text, std::string(), MB_OK | MB_ICONWARNING);
        GetDlgItem(focus)->SetFocus();
        return false;
    };
    // The sign is dropped, as the direction belongs to the whole list and not to a segment.
    const double len = std::fabs(value(IDC_LENGTH));
    if (const std::string refusal = DEEMBED_LENGTH.refusal(len); !refusal.empty())
        return refuse(refusal, IDC_LENGTH);
    const double vp =
        selection(IDC_V_ENTRY) == e_velEr ? deembed::vpFromEr(value(IDC_VELOCITY)) : value(IDC_VELOCITY);
    const double z0 = fieldZ0();
    // With L and C entered, Z0 comes from both fields, and the focus goes to the first of them.
    if (const std::string refusal = DEEMBED_Z0.refusal(z0); !refusal.empty())
        return refuse(refusal, IDC_A);
    if (const std::string refusal = DEEMBED_VP.refusal(vp); !refusal.empty())
        return refuse(refusal, IDC_VELOCITY);
    seg.setName(name);
    // Resv has no field on the page and keeps the value it had.
    DeeSegParams* p = seg.getParams();
    p->Len = static_cast<float>(len);
    p->Vp = static_cast<float>(vp);
    p->Z0 = static_cast<float>(z0);
    // Stored in ohms whatever unit is selected; the conversion needs the Z0 just worked out.
    p->Loss = static_cast<float>(
        deembed::convertLoss(value(IDC_LOSS), selection(IDC_LOSS_UNIT), deembed::e_lossOhms, z0));
    return true;
}

void CDeembedPage::addOrUpdate()
{
    std::string name = GetDlgItemText(IDC_NAME);
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    // Trims blanks and tabs at both ends: in "  Seg 1 " first is 2 and last is 6, which leaves the
    // 5 characters "Seg 1". A name of blanks only becomes empty.
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (!name.empty()) {
        for (int i = 0; i < workList_.getCount(); ++i) {
            DeeSegment* seg = workList_.get(i);
            if (seg->getName() != name)
                continue;
            // A known name means an update in place. The return below is taken after a refusal
            // too, or the entry would go on to be added as a second segment of that name.
            if (readInto(*seg, name)) {
                auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
                // The row is replaced at the same place, which keeps rows and list indexes equal.
                list->DeleteString(i);
                list->InsertString(i, segmentLine(*seg));
                refreshStateText();
                setModified(TRUE);
            }
            return;
        }
    }
    // Only a new segment is held to the limit, counted as if it were already in the list.
    if (const std::string refusal = DEEMBED_USER_SEGMENTS.refusal(userCount() + 1); !refusal.empty()) {
        MessageBox(refusal, std::string(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (name.empty())
        name = unusedName();
    // Filled apart from the list, so a refused entry adds nothing.
    DeeSegment seg;
    if (!readInto(seg, name))
        return;
    workList_.add(seg);
    refillList();
    refreshStateText();
    setModified(TRUE);
}

void CDeembedPage::removeSelected()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    const int index = list->GetCurSel();
    DeeSegment* seg = workList_.get(index);
    if (seg == nullptr)
        return;
    // These come from the probe and not from the user, so they cannot be removed by hand.
    if (seg->isProbe()) {
        MessageBeep(0);
        return;
    }
    // Taken from the list and the list box at the same index, so that the two stay in step.
    workList_.removeAt(index);
    list->DeleteString(index);
    refreshStateText();
    setModified(TRUE);
}

// Converts the stored values to the units now selected, so that looking at a segment does not
// change the combo boxes.
void CDeembedPage::showSelected()
{
    const int index = static_cast<CListBox*>(GetDlgItem(IDC_LIST))->GetCurSel();
    const DeeSegment* seg = workList_.get(index);
    if (seg == nullptr)
        return;
    const DeeSegParams* p = seg->getParams();
    SetDlgItemText(IDC_NAME, seg->getName());
    show(IDC_LENGTH, p->Len);
    const double u = deembed::velocityFromVp(p->Vp);
    if (selection(IDC_Z_ENTRY) == e_entryZ0) {
        show(IDC_A, p->Z0);
    } else {
        show(IDC_A, deembed::lFromZ0(p->Z0, u));
        show(IDC_B, deembed::cFromZ0(p->Z0, u));
    }
    show(IDC_VELOCITY, selection(IDC_V_ENTRY) == e_velEr ? deembed::erFromVp(p->Vp) : p->Vp);
    // Uses the segment's own Z0 and not the fields, whose values are rounded for display.
    show(IDC_LOSS, deembed::convertLoss(p->Loss, deembed::e_lossOhms, selection(IDC_LOSS_UNIT), p->Z0));
}

void CDeembedPage::changeDirection()
{
    const int sel = selection(IDC_DIRECTION);
    // Picking the same row again must not rebuild the list or mark the page as modified.
    if (sel == lastDirSel_)
        return;
    lastDirSel_ = sel;
    // Set before syncProbe, which chooses probe segments by the list's direction. The user's
    // segments stay.
    workList_.setDirection(sel == 1);
    syncProbe(workList_);
    refillList();
    refreshStateText();
    setModified(TRUE);
}

void CDeembedPage::changeImpedanceEntry()
{
    const int sel = selection(IDC_Z_ENTRY);
    if (sel == lastZSel_)
        return;
    // L and C depend on the velocity as well as on Z0, so the velocity field is read first,
    // through Vp if it holds Er.
    const double u = selection(IDC_V_ENTRY) == e_velEr
                         ? deembed::velocityFromVp(deembed::vpFromEr(value(IDC_VELOCITY)))
                         : deembed::velocityFromVp(value(IDC_VELOCITY));
    if (sel == e_entryLC) {
        for (int id : {IDC_B, IDC_B_LABEL, IDC_B_UNIT})
            GetDlgItem(id)->ShowWindow(SW_SHOW);
        // Read before field A is overwritten with L, because C is worked out from the same Z0.
        const double z = value(IDC_A);
        show(IDC_A, deembed::lFromZ0(z, u));
        SetDlgItemText(IDC_A_LABEL, "L/cm:");
        SetDlgItemText(IDC_A_UNIT, "nH");
        show(IDC_B, deembed::cFromZ0(z, u));
        SetDlgItemText(IDC_B_LABEL, "C/cm:");
        SetDlgItemText(IDC_B_UNIT, "pF");
    } else {
        // Both fields are read while they still hold L and C.
        const double z = deembed::z0FromLC(value(IDC_A), value(IDC_B));
        for (int id : {IDC_B, IDC_B_LABEL, IDC_B_UNIT})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
        show(IDC_A, z);
        SetDlgItemText(IDC_A_LABEL, "Z0:");
        SetDlgItemText(IDC_A_UNIT, "Ohms");
    }
    lastZSel_ = sel;
}

void CDeembedPage::changeVelocityEntry()
{
    const int sel = selection(IDC_V_ENTRY);
    if (sel == lastVpSel_)
        return;
    const double v = value(IDC_VELOCITY);
    // With two entries, a change to Er means the field still holds Vp, and the other way round.
    show(IDC_VELOCITY, sel == e_velEr ? deembed::erFromVp(v) : deembed::vpFromEr(v));
    lastVpSel_ = sel;
}

void CDeembedPage::changeLossUnit()
{
    const int sel = selection(IDC_LOSS_UNIT);
    if (sel == lastLossSel_)
        return;
    // The number is still in the previous unit, which only lastLossSel_ knows, as the combo box
    // already shows the new one.
    show(IDC_LOSS, deembed::convertLoss(value(IDC_LOSS), lastLossSel_, sel, fieldZ0()));
    lastLossSel_ = sel;
}

BOOL CDeembedPage::apply()
{
    assert(p_cfg != nullptr && "p_cfg != 0");
    // Rebuilt from the working list, probe segments included, so that the stored list equals the
    // one on the page.
    registryList_.clear();
    registryList_.setDirection(workList_.getDirection());
    int k = 0;
    for (int i = 0; i < workList_.getCount(); ++i) {
        const DeeSegment* seg = workList_.get(i);
        registryList_.add(*seg);
        // The configuration gets the user's segments without gaps: for user, probe, user the slots
        // are 0 and 1 and the count is 2. Those past the maximum are left out.
        if (!seg->isProbe() && k < StdCfgObj::MAX_DEEMBED_SEGS)
            p_cfg->setDeembedSeg(*seg->getParams(), k++);
    }
    p_cfg->setNumDeembedSegs(k);
    p_cfg->setDeembedDirection(workList_.getDirection());
    p_cfg->setDeembedEnabled(IsDlgButtonChecked(IDC_ENABLE) != 0);
    // The configuration and registryList_ already hold the new values here; FALSE reports that
    // they were not stored.
    if (!registryList_.save()) {
        char text[256];
        std::snprintf(text, sizeof(text), SAVE_FAILED_TEXT, SECTION);
        MessageBox(text, std::string(), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    return TRUE;
}
