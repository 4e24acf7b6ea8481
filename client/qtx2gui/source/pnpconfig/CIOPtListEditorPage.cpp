/*
 * Edits the points of the shared I/O point list through one set of parameters, params_, which
 * stands between the controls and the list. Selecting a point loads it into params_ and
 * showParams() spreads it over the boxes; each box handler changes params_ and rebuilds the name.
 * Insert turns params_ and the name into a point, or updates the point that already has that name.
 * The table funds_ holds the fundamentals, and its positions are the letters A, B and so on that
 * the boxes show. The meaning of list1_ and list2_ depends on the point type, so layoutFor() must
 * run before a selection is set in them.
 */
#include "qtx2gui/source/pnpconfig/CIOPtListEditorPage.h"

#include <cstdio>
#include <memory>
#include <string>

#include "libpnp/source/QTXIOPtList.h"
#include "libpnp/source/QTXPoint.h"
#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "common/util/Exc.h"
#include "qtx2gui/qtxcomm/StringUtil.h"

#include "ui_IOPtListEditorPage.h"

QTX_DIALOG_TEMPLATE(CIOPtListEditorPage::IDD, Ui::IOPtListEditorPage)

const uint32_t CIOPtListEditorPage::IOPT_PRESET_FREQS[10] = {
    400000, 1000000, 2000000, 3200000, 13560000, 27120000, 40680000, 60000000, 100000000, 160000000};

namespace {

template <class... Args>
std::string format(const char* fmt, Args... args)
{
    char buf[256];
    // Longer text is cut to 255 characters and still ends properly. The arguments must match the
    // format, as nothing here checks them.
    std::snprintf(buf, sizeof(buf), fmt, args...);
    return buf;
}

std::string trim(const std::string& text)
{
    // Text of blanks alone has no first character to keep, and returning early keeps substr() from
    // being called with an invalid position.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The unit step within which two frequencies name the same fundamental.
uint32_t stepOf(uint32_t freq, uint32_t limit)
{
    return freq <= limit ? 1000u : 1000000u;
}

}  // namespace

CIOPtListEditorPage::CIOPtListEditorPage(IOPtEditorData* p_data) : CMyPropPage(IDD, 0), p_data_(p_data)
{
    onControl(IDC_TYPE, CBN_SELCHANGE, [this] { onType(); });
    onControl(IDC_FUNDAMENTAL, CBN_SELCHANGE, [this] { onFundamental(); });
    onControl(IDC_LIST1, CBN_SELCHANGE, [this] { onList1(); });
    onControl(IDC_LIST2, CBN_SELCHANGE, [this] { onList2(); });
    onControl(IDC_FORMAT2, CBN_SELCHANGE, [this] { onFormat2(); });
    onControl(IDC_POINTS, LBN_SELCHANGE, [this] { showPoint(); });
    onCommand(IDC_NEW, [this] { onNew(); });
    onCommand(IDC_INSERT, [this] { onInsert(); });
    onCommand(IDC_REMOVE, [this] { onRemove(); });
}

CIOPtListEditorPage::~CIOPtListEditorPage() = default;

void CIOPtListEditorPage::DoDataExchange(CDataExchange* dx)
{
    CMyPropPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_POINT_INFO, info_);
    DDX_Control(dx, IDC_NAME, name_);
    DDX_Control(dx, IDC_TYPE, type_);
    DDX_Control(dx, IDC_FUNDAMENTAL, fund_);
    DDX_Control(dx, IDC_LIST1, list1_);
    DDX_Control(dx, IDC_LIST2, list2_);
    DDX_Control(dx, IDC_FORMAT2, format2_);
    DDX_Control(dx, IDC_POINTS, points_);
    DDX_Control(dx, IDC_ACTIVE, active_);
}

BOOL CIOPtListEditorPage::OnInitDialog()
{
    CMyPropPage::OnInitDialog();
    // One character is left for the closing null, so a full name still fits the buffer of
    // TEXT_SIZE.
    name_.SetLimitText(SensorPoint::TEXT_SIZE - 1);
    resetEditor();
    return TRUE;
}

BOOL CIOPtListEditorPage::OnSetActive()
{
    std::string title = std::string(TITLE) + " - ";
    if (p_data_->p_list != nullptr) {
        title += p_data_->p_list->getName();
        if (p_data_->isActive)
            title += " (active)";
    }
    if (CPropertySheet* p_sheet = sheet(); p_sheet != nullptr)
        p_sheet->SetTitle(title);
    // The list is shared with the other page, so each activation reads it afresh. The reset comes
    // first because it clears the parameters and selections that belonged to the earlier state.
    resetEditor();
    collectFundamentals();
    fillPointList();
    return CMyPropPage::OnSetActive();
}

BOOL CIOPtListEditorPage::OnKillActive()
{
    if (CPropertySheet* p_sheet = sheet(); p_sheet != nullptr)
        p_sheet->SetTitle(TITLE);
    return CMyPropPage::OnKillActive();
}

void CIOPtListEditorPage::warn(const std::string& text)
{
    ::MessageBox(nullptr, text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
}

uint32_t CIOPtListEditorPage::fundAt(int index) const
{
    // An index outside the table gives 0, which can stand for "no frequency" because
    // addFundamental() refuses to store it.
    return index >= 0 && index < numFunds_ ? funds_[index] : 0;
}

bool CIOPtListEditorPage::addFundamental(uint32_t freq)
{
    // False means that nothing was stored, be it for a full table, a zero frequency or a
    // duplicate; onInsert() then leaves the box as it is.
    if (numFunds_ >= MAX_FUNDS || freq == 0)
        return false;
    // Frequencies up to 1 MHz are compared in whole kilohertz, higher ones in whole megahertz. So
    // 400000 compares as 400, while 13200000 and 13560000 both give 13 and count as the same
    // fundamental.
    const uint32_t step = stepOf(freq, 1000000);
    for (int i = 0; i < numFunds_; ++i)
        if (funds_[i] / step == freq / step)
            return false;
    funds_[numFunds_++] = freq;
    return true;
}

bool CIOPtListEditorPage::removeFundamental(int index)
{
    if (index < 0 || index >= numFunds_)
        return false;
    // Closing the gap keeps the used entries at the front, so each later fundamental moves up one
    // letter: with B removed, C becomes B.
    for (int i = index; i + 1 < numFunds_; ++i)
        funds_[i] = funds_[i + 1];
    funds_[--numFunds_] = 0;
    return true;
}

void CIOPtListEditorPage::showPair(int labelId, CComboBox& list, bool show)
{
    if (CWnd* p_label = GetDlgItem(labelId); p_label != nullptr)
        p_label->ShowWindow(show ? SW_SHOW : SW_HIDE);
    list.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CIOPtListEditorPage::resetEditor()
{
    params_ = IOPtParams{};
    info_.SetWindowText("");
    name_.SetWindowText("");
    type_.ResetContent();
    for (const IOPtTypeName& t : IOPT_TYPE_NAMES)
        type_.AddString(t.display);
    type_.SetCurSel(-1);
    // The fundamental box stays visible and filled in an empty editor; the three pairs below
    // depend on the type and are hidden until one is chosen.
    showPair(IDC_FUND_LABEL, fund_, true);
    fillFundamentals(fund_);
    // fillFundamentals() restores the former selection, so it has to be cleared after the call.
    fund_.SetCurSel(-1);
    for (auto [label, p_list] :
         {std::pair{IDC_LABEL1, &list1_}, {IDC_LABEL2, &list2_}, {IDC_LABEL3, &format2_}}) {
        showPair(label, *p_list, false);
        p_list->SetCurSel(-1);
        p_list->ResetContent();
    }
}

void CIOPtListEditorPage::collectFundamentals()
{
    QTXIOPtList* p_list = p_data_->p_list;
    if (p_list == nullptr)
        return;
    for (uint32_t& f : funds_)
        f = 0;
    numFunds_ = 0;
    // Fundamentals of the standard configuration go in first and so take the first letters. Those
    // found in the points follow, and addFundamental() drops the ones already there.
    if (p_list->isFromCfg())
        for (int i = 0; i < p_data_->stdCfg.getNumFundamentals(); ++i)
            addFundamental(p_data_->stdCfg.getFundamentalFreq(i));
    for (int i = 0; i < p_list->getCount(); ++i) {
        const QTXPoint* p_point = p_list->getPoint(i);
        if (p_point == nullptr || p_point->getKind() != e_ptkFreq)
            continue;
        IOPtParams p;
        // The frequency comes from parsing the point, and a result of 0 means that none was found.
        IOPtListFmt::parseName(p_point, p);
        if (p.freq != 0)
            addFundamental(p.freq);
    }
    fillFundamentals(fund_);
}

void CIOPtListEditorPage::fillFundamentals(CComboBox& list)
{
    // Emptying the box loses the selection, so its row is kept and restored, provided that row
    // still has a fundamental.
    const int sel = list.GetCurSel();
    list.ResetContent();
    // Each slot gets a row, used or not, so that the row number equals the index in funds_. With
    // 400000 and 13560000 stored, the rows read "A (400kHz)", "B (13MHz)" and then bare letters;
    // the division drops the fraction.
    for (int i = 0; i < MAX_FUNDS; ++i) {
        const char letter = static_cast<char>('A' + i);
        if (i < numFunds_) {
            const uint32_t f = funds_[i];
            list.AddString(f <= 1000000 ? format("%c (%ukHz)", letter, f / 1000)
                                        : format("%c (%uMHz)", letter, f / 1000000));
        } else {
            list.AddString(std::string(1, letter));
        }
    }
    if (sel >= 0 && sel < numFunds_)
        list.SetCurSel(sel);
}

void CIOPtListEditorPage::fillPointList()
{
    points_.ResetContent();
    QTXIOPtList* p_list = p_data_->p_list;
    if (p_list == nullptr)
        return;
    // Row i shows point i. Selecting, inserting and removing use the row number as the list
    // position, so the box must not be sorted or filtered.
    for (int i = 0; i < p_list->getCount(); ++i)
        points_.AddString(p_list->getPoint(i)->getName());
}

void CIOPtListEditorPage::fillFormats(CComboBox& list)
{
    list.ResetContent();
    for (int i = 0; i < NUM_POINT_FORMATS; ++i)
        list.AddString(IOPT_FORMATS[i].display);
}

void CIOPtListEditorPage::selectFormat(CComboBox& list, int fmt)
{
    list.SetCurSel(fmt >= 0 && fmt < NUM_POINT_FORMATS ? fmt : -1);
}

void CIOPtListEditorPage::layoutFor(uint32_t type)
{
    // The comparison relies on the order of the type values: types up to intermod have a
    // fundamental, later ones hide the box.
    showPair(IDC_FUND_LABEL, fund_, type <= IOPtListFmt::e_typeIntermod);
    // The cases below append rows, so the boxes are emptied first; otherwise each call would add
    // the same rows again.
    for (CComboBox* p_list : {&list1_, &list2_, &format2_})
        p_list->ResetContent();
    switch (type) {
    case IOPtListFmt::e_typeFrequency:
        SetDlgItemText(IDC_LABEL1, "Frequency:");
        for (uint32_t f : IOPT_PRESET_FREQS)
            list1_.AddString(format("%d", static_cast<int>(f)));
        showPair(IDC_LABEL1, list1_, true);
        showPair(IDC_LABEL2, list2_, false);
        showPair(IDC_LABEL3, format2_, false);
        break;
    case IOPtListFmt::e_typeHarmonic:
        SetDlgItemText(IDC_LABEL1, "Harmonic:");
        // H0 takes row 0, which makes the row number equal to the harmonic number. showParams()
        // and onList1() depend on this.
        list1_.AddString("H0 (Fund)");
        for (int h = 1; h <= MAX_HARMONIC; ++h)
            list1_.AddString(format("H%d", h));
        SetDlgItemText(IDC_LABEL2, "Format:");
        fillFormats(list2_);
        showPair(IDC_LABEL1, list1_, true);
        showPair(IDC_LABEL2, list2_, true);
        showPair(IDC_LABEL3, format2_, false);
        break;
    case IOPtListFmt::e_typeIntermod:
        SetDlgItemText(IDC_LABEL1, "F2 Frequency:");
        fillFundamentals(list1_);
        SetDlgItemText(IDC_LABEL2, "Intermod:");
        // Order 0 is left out, so rows 0 to 5 stand for -3, -2, -1, 1, 2 and 3. showParams() and
        // onList2() convert between row and order and must change together with this list.
        for (int order : {-3, -2, -1, 1, 2, 3})
            list2_.AddString(format("%d", order));
        SetDlgItemText(IDC_LABEL3, "Format:");
        fillFormats(format2_);
        showPair(IDC_LABEL1, list1_, true);
        showPair(IDC_LABEL2, list2_, true);
        showPair(IDC_LABEL3, format2_, true);
        break;
    default:
        showPair(IDC_LABEL1, list1_, false);
        showPair(IDC_LABEL2, list2_, false);
        showPair(IDC_LABEL3, format2_, false);
        break;
    }
}

int CIOPtListEditorPage::findPresetFreq(uint32_t freq)
{
    // The frequency is compared in the same text form as the rows, so it must match a preset to
    // the hertz. Otherwise -1 leaves the box without a selection.
    const std::string text = format("%d", static_cast<int>(freq));
    for (int i = 0; i < static_cast<int>(std::size(IOPT_PRESET_FREQS)); ++i)
        if (format("%d", static_cast<int>(IOPT_PRESET_FREQS[i])) == text)
            return i;
    return -1;
}

void CIOPtListEditorPage::showParams()
{
    // The layout comes first because it empties and refills the boxes, which would undo a
    // selection set before it.
    layoutFor(params_.type);
    type_.SetCurSel(params_.type < IOPtListFmt::e_typeLast ? static_cast<int>(params_.type) : -1);
    fund_.SetCurSel(params_.fundIdx >= 0 && params_.fundIdx < MAX_FUNDS ? params_.fundIdx : -1);
    switch (params_.type) {
    case IOPtListFmt::e_typeFrequency:
        list1_.SetCurSel(findPresetFreq(params_.freq));
        break;
    case IOPtListFmt::e_typeHarmonic:
        list1_.SetCurSel(params_.harmonic >= 0 && params_.harmonic <= MAX_HARMONIC ? params_.harmonic : -1);
        selectFormat(list2_, params_.fmtUnits);
        active_.SetCheck(params_.active != 0 ? BST_CHECKED : BST_UNCHECKED);
        break;
    case IOPtListFmt::e_typeIntermod: {
        // The second frequency is matched by whole kilohertz below 1 MHz and by whole megahertz
        // from there on. 13560000 is reduced to 13 and selects the first fundamental that also
        // gives 13.
        const uint32_t step = params_.f2Freq < 1000000 ? 1000u : 1000000u;
        int match = 0;
        for (int i = 0; i < numFunds_; ++i) {
            if (funds_[i] / step == params_.f2Freq / step) {
                match = i;
                break;
            }
        }
        list1_.SetCurSel(match);
        const int order = params_.imOrder;
        // The missing order 0 makes the shift differ by sign: -3 gives row 0, -1 row 2, 1 row 3
        // and 3 row 5. Order 0 has no row and clears the selection.
        list2_.SetCurSel(order < 0 ? order + 3 : order > 0 ? order + 2 : -1);
        selectFormat(format2_, params_.fmtUnits);
        break;
    }
    default:
        break;
    }
}

void CIOPtListEditorPage::showName()
{
    char buf[SensorPoint::TEXT_SIZE] = {};
    // The name is built afresh from the parameters, so a name typed by hand is replaced as soon as
    // a box handler runs.
    IOPtListFmt::buildName(buf, sizeof(buf), params_);
    name_.SetWindowText(buf);
}

void CIOPtListEditorPage::showPoint()
{
    QTXIOPtList* p_list = p_data_->p_list;
    const int sel = points_.GetCurSel();
    if (p_list == nullptr || sel < 0)
        return;
    const QTXPoint* p_point = p_list->getPoint(sel);
    if (p_point == nullptr)
        return;
    IOPtListFmt::fromPoint(params_, p_point);
    // A known fundamental index takes its frequency from the table; with an index outside it, the
    // frequency that fromPoint() left in params_ stays.
    if (params_.fundIdx >= 0 && params_.fundIdx < numFunds_)
        params_.freq = funds_[params_.fundIdx];
    showParams();
    info_.SetWindowText(format("Point %d of %d", sel + 1, p_list->getCount()));
    // The box shows the name stored in the point, not one built from the parameters, so that
    // Insert finds this same point again.
    name_.SetWindowText(p_point->getName());
    // showParams() sets the check box for harmonics alone, so it is set here for the other types
    // too.
    active_.SetCheck(params_.active != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void CIOPtListEditorPage::onType()
{
    const int sel = type_.GetCurSel();
    if (sel < 0)
        return;
    params_.type = static_cast<uint32_t>(sel);
    // An intermod needs a second frequency and an order other than 0. The second fundamental is
    // proposed, or the first if there is just one, and order -3, the first row. Values already set
    // are kept when the user switches types.
    if (params_.type == IOPtListFmt::e_typeIntermod) {
        if (params_.f2Freq == 0)
            params_.f2Freq = numFunds_ >= 2 ? funds_[1] : numFunds_ == 1 ? funds_[0] : 0;
        if (params_.imOrder == 0)
            params_.imOrder = -3;
    }
    showParams();
    showName();
}

void CIOPtListEditorPage::onFundamental()
{
    const int sel = fund_.GetCurSel();
    // Without a selection the first fundamental, A, is assumed.
    const int index = sel < 0 ? 0 : sel;
    params_.fundIdx = index;
    params_.freq = fundAt(index);
    showName();
}

void CIOPtListEditorPage::onList1()
{
    const int sel = list1_.GetCurSel();
    switch (params_.type) {
    case IOPtListFmt::e_typeFrequency:
        if (sel >= 0) {
            // The row text is parsed back into hertz; a result that is zero or negative is stored
            // as 0, the value for no frequency.
            const int hz =
                StringUtil::parseFreqText(trim(list1_.GetLBText(sel)).c_str(), StringUtil::e_funitsHz, true);
            params_.freq = hz > 0 ? static_cast<uint32_t>(hz) : 0;
        }
        break;
    case IOPtListFmt::e_typeHarmonic:
        if (sel >= 0)
            params_.harmonic = sel < MAX_HARMONIC ? sel : MAX_HARMONIC;
        break;
    case IOPtListFmt::e_typeIntermod:
        if (sel >= 0)
            params_.f2Freq = fundAt(sel);
        break;
    default:
        break;
    }
    showName();
}

void CIOPtListEditorPage::onList2()
{
    const int sel = list2_.GetCurSel();
    if (sel >= 0) {
        // This reverses the conversion in showParams(): rows 0 to 2 become -3 to -1, rows 3 to 5
        // become 1 to 3.
        if (params_.type == IOPtListFmt::e_typeIntermod)
            params_.imOrder = sel < 3 ? sel - 3 : sel - 2;
        else if (params_.type <= IOPtListFmt::e_typeHarmonic)
            params_.fmtUnits = sel;
    }
    showName();
}

void CIOPtListEditorPage::onFormat2()
{
    const int sel = format2_.GetCurSel();
    // This box is used for the intermod format; harmonics have theirs in the second list, handled
    // by onList2().
    if (params_.type == IOPtListFmt::e_typeIntermod && sel >= 0)
        params_.fmtUnits = sel;
    showName();
}

void CIOPtListEditorPage::onNew()
{
    // New does not touch the list: it moves the parameters on to the next likely point of the
    // chosen type, ready for Insert. Without a type there is nothing to continue from, so the
    // editor is cleared.
    const int sel = type_.GetCurSel();
    if (sel < 0) {
        resetEditor();
        return;
    }
    params_.type = static_cast<uint32_t>(sel);
    // Formats run in a circle: after the last one, or from a negative value, the next is 0.
    auto nextFormat = [](int fmt) { return fmt + 1 < NUM_POINT_FORMATS && fmt >= 0 ? fmt + 1 : 0; };
    switch (params_.type) {
    case IOPtListFmt::e_typeFrequency:
        // The proposal moves to the next letter, for example from A to B; an unused letter gives
        // frequency 0. After the last letter the editor is cleared instead of starting over.
        if (params_.fundIdx + 1 < MAX_FUNDS) {
            ++params_.fundIdx;
            params_.freq = fundAt(params_.fundIdx);
        } else {
            resetEditor();
            return;
        }
        break;
    case IOPtListFmt::e_typeHarmonic:
        if (params_.freq == 0)
            params_.freq = fundAt(params_.fundIdx);
        // The harmonic counts up within one format. After MAX_HARMONIC it returns to 0 and the
        // next format begins, so repeated use goes through the harmonics format by format.
        if (params_.harmonic < MAX_HARMONIC) {
            ++params_.harmonic;
        } else {
            params_.harmonic = 0;
            params_.fmtUnits = nextFormat(params_.fmtUnits);
        }
        break;
    case IOPtListFmt::e_typeIntermod:
        if (params_.freq == 0)
            params_.freq = fundAt(params_.fundIdx);
        // The order runs -3, -2, -1, 1, 2, 3 and steps over 0, which is no valid order. After 3 it
        // returns to -3 with the next format.
        if (params_.imOrder < 3) {
            ++params_.imOrder;
            if (params_.imOrder == 0)
                params_.imOrder = 1;
        } else {
            params_.imOrder = -3;
            params_.fmtUnits = nextFormat(params_.fmtUnits);
        }
        break;
    default:
        break;
    }
    showParams();
    showName();
}

void CIOPtListEditorPage::onInsert()
{
    QTXIOPtList* p_list = p_data_->p_list;
    if (p_list == nullptr)
        return;
    const std::string name = name_.GetWindowText();
    // The comma is refused along with the empty name, and the focus goes back to the box so that
    // the user can correct it.
    if (name.empty() || name.find(',') != std::string::npos) {
        warn(format(INVALID_NAME_TEXT, ","));
        name_.SetFocus();
        return;
    }
    try {
        for (int i = 0; i < p_list->getCount(); ++i) {
            QTXPoint* p_point = p_list->getPoint(i);
            // A name already in the list means an update in place. Nothing is added, so the limits
            // below do not apply to it.
            if (sameIOPtName(p_point->getName(), name)) {
                // The point keeps its name and place; the list is marked so that the change is sent.
                IOPtListFmt::toPoint(p_point, params_);
                setModified(TRUE);
                p_list->setModified(true);
                return;
            }
        }
        try {
            // The limits report by throwing to the handler just below, so they share one warning
            // and one exit, with the list still untouched.
            if (p_list->getCount() >= p_list->getCapacity())
                throw Exc(format(LIST_FULL_TEXT, p_list->getCapacity()).c_str());
            // Each new frequency point may need a slot in the table of fundamentals, so a full
            // table refuses further ones.
            if (params_.type == IOPtListFmt::e_typeFrequency && numFunds_ >= MAX_FUNDS)
                throw Exc(format(FREQ_LIMIT_TEXT, MAX_FUNDS).c_str());
            // The three transient types may each occur once in a list. Other types count as 0 and
            // pass.
            const int held =
                params_.type == IOPtListFmt::e_typeTransient            ? p_list->getTransientCount()
                : params_.type == IOPtListFmt::e_typeTransientLength    ? p_list->getTransientLengthCount()
                : params_.type == IOPtListFmt::e_typeTransientIntensity ? p_list->getTransientIntensityCount()
                                                                        : 0;
            if (held > 0) {
                // A count above 0 is possible for the three transient types alone, so an unknown
                // type never indexes the name table here.
                const char* display = IOPT_TYPE_NAMES[params_.type].display;
                throw Exc(format(ONE_ONLY_TEXT, display, display).c_str());
            }
        } catch (const Exc& exc) {
            warn(exc.getMessage());
            return;
        }
        // The flag needs both a ticked box and a harmonic below 5: harmonic 4 can be active,
        // harmonic 5 is stored as inactive whatever the box says.
        params_.active = params_.harmonic < 5 && active_.GetCheck() == BST_CHECKED ? 1 : 0;
        std::unique_ptr<QTXPoint> point(IOPtListFmt::makePoint(name.c_str(), params_));
        if (!point)
            return;
        const int sel = points_.GetCurSel();
        // The new point goes right behind the selected one, so with row 2 selected it lands in row
        // 3. Without a selection it goes to the front.
        const int at = sel < 0 ? 0 : sel + 1;
        if (!p_list->insertPoint(point.get(), at))
            return;
        if (params_.type == IOPtListFmt::e_typeFrequency) {
            // The frequency is read back from the inserted point, because the name may have been
            // typed by hand and differ from the parameters. collectFundamentals() parses points
            // the same way, so both arrive at the same table entry.
            IOPtParams back;
            IOPtListFmt::parseName(p_list->getPoint(at), back);
            params_.freq = back.freq;
            if (addFundamental(params_.freq))
                fillFundamentals(fund_);
        }
        fillPointList();
        // Refilling the box loses the selection, so the new point is selected again; a further
        // Insert then follows it.
        points_.SetCurSel(at);
    } catch (const std::exception&) {
    }
}

void CIOPtListEditorPage::onRemove()
{
    QTXIOPtList* p_list = p_data_->p_list;
    const int sel = points_.GetCurSel();
    if (p_list == nullptr || sel < 0 || p_list->getCount() == 0)
        return;
    const QTXPoint* p_point = p_list->getPoint(sel);
    if (p_point == nullptr)
        return;
    // Kind and fundamental index are read before the removal, since the point must not be used
    // after it.
    const bool wasFreq = p_point->getKind() == e_ptkFreq;
    int fundIdx = -1;
    if (wasFreq) {
        IOPtParams p;
        IOPtListFmt::fromPoint(p, p_point);
        fundIdx = p.fundIdx;
    }
    if (!p_list->removePoint(sel))
        return;
    // The table changes only once the point is really gone. The letters behind the gap move up, so
    // the boxes that show them are refilled, including the second frequency box while an intermod
    // is being edited.
    if (wasFreq && removeFundamental(fundIdx)) {
        fillFundamentals(fund_);
        if (params_.type == IOPtListFmt::e_typeIntermod)
            fillFundamentals(list1_);
    }
    fillPointList();
    if (p_list->getCount() == 0) {
        resetEditor();
    } else {
        // The point that moved up into the row is selected next. After the last row is removed the
        // first one is taken: of 5 points, removing row 4 leaves 4, and the selection goes to row
        // 0.
        points_.SetCurSel(sel < p_list->getCount() ? sel : 0);
        showPoint();
    }
    setModified(TRUE);
}
