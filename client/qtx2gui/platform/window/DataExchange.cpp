/*
 * Copies values between dialog controls and variables in the direction m_bSaveAndValidate gives:
 * false fills the controls, true reads them back. A DDX call records its control id through
 * PrepareCtrl, so a DDV check must directly follow the DDX call for its own control. Refused input
 * goes to failWith, which shows the message and calls Fail; Fail focuses the recorded control and
 * throws DataExchangeFailure, so the exchanges after it do not run.
 */
#include "qtx2gui/platform/window/DataExchange.h"

#include "qtx2gui/platform/window/CButton.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/MessageBox.h"

#include <QAbstractButton>
#include <QRadioButton>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Strips spaces and tabs at both ends, because from_chars does not skip leading blanks. Text of
// blanks alone becomes empty, which the parsers refuse.
std::string trim(const std::string& s)
{
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    const auto b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The whole text must be one number: " +42 " gives 42, while "12abc", an empty field and a number
// too large for T are refused. For an unsigned T, "-1" is refused as well.
template <class T>
bool parseWhole(const std::string& text, T& out)
{
    const std::string t = trim(text);
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && begin != end;
}

// Follows the same steps as parseWhole, but also refuses "inf" and "nan", which from_chars reads
// as valid doubles.
bool parseReal(const std::string& text, double& out)
{
    const std::string t = trim(text);
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    if (begin != end && *begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && begin != end && std::isfinite(out);
}

// Fifteen significant digits hide binary rounding noise: the sum 0.1 + 0.2 is shown as 0.3 instead
// of 0.30000000000000004. Very large or small values come out with an exponent.
std::string realText(double v)
{
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

// Replaces the first %1, then searches the resulting text for %2, so a1 must not itself contain
// "%2"; the callers pass numbers.
std::string replaceArgs(std::string text, const std::string& a1, const std::string& a2)
{
    if (auto p = text.find("%1"); p != std::string::npos)
        text.replace(p, 2, a1);
    if (auto p = text.find("%2"); p != std::string::npos)
        text.replace(p, 2, a2);
    return text;
}

// The message has to come first, because Fail throws and does not return.
[[noreturn]] void failWith(CDataExchange* dx, const std::string& message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    dx->Fail();
}

// A whole number shown in, or read back from, the control of that id.
template <typename T>
void exchangeWhole(CDataExchange* dx, int id, T& value, const char* refusal)
{
    CWnd* c = dx->PrepareCtrl(id);
    if (c == nullptr)
        return;
    if (!dx->m_bSaveAndValidate) {
        c->SetWindowText(std::to_string(value));
        return;
    }
    // Parsing into a local keeps the caller's value unchanged when the entry is refused.
    T v = 0;
    if (!parseWhole(c->GetWindowText(), v))
        failWith(dx, refusal);
    value = v;
}

}  // namespace

// The id is recorded even when no control is found; Fail uses it to look the control up again.
CWnd* CDataExchange::PrepareCtrl(int id)
{
    lastId_ = id;
    return m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItem(id) : nullptr;
}

void CDataExchange::Fail()
{
    if (m_pDlgWnd != nullptr) {
        CWnd* control = m_pDlgWnd->GetDlgItem(lastId_);
        // A CDialog moves the focus through its own GotoDlgCtrl; in another kind of window the
        // control is focused directly.
        if (auto* dialog = dynamic_cast<CDialog*>(m_pDlgWnd))
            dialog->GotoDlgCtrl(control);
        else if (control != nullptr)
            control->SetFocus();
    }
    throw DataExchangeFailure{};
}

// A control that already has a window is left as it is, so running the exchange again does not
// attach it a second time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (control.GetSafeHwnd() == nullptr)
        control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
    dx->PrepareCtrl(id);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value)
{
    CWnd* c = dx->PrepareCtrl(id);
    if (c == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = c->GetWindowText();
    else
        c->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    exchangeWhole(dx, id, value, "Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    exchangeWhole(dx, id, value, "Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    exchangeWhole(dx, id, value, "Please enter a positive integer.");
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    CWnd* c = dx->PrepareCtrl(id);
    if (c == nullptr)
        return;
    if (!dx->m_bSaveAndValidate) {
        c->SetWindowText(realText(value));
        return;
    }
    double v = 0;
    if (!parseReal(c->GetWindowText(), v))
        failWith(dx, "Please enter a number.");
    value = v;
}

// A missing item, or one that is not a CButton, leaves the value untouched in both directions.
void DDX_Check(CDataExchange* dx, int id, int& value)
{
    auto* b = dynamic_cast<CButton*>(dx->PrepareCtrl(id));
    if (b == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = b->GetCheck();
    else
        b->SetCheck(value);
}

// Walks the ids upwards from firstId and stops at the first one that is not a radio button. The
// ids of a group must therefore be consecutive, and the id after the last must not be another
// radio button. With buttons 100, 101 and 102, checking 101 saves 1, and loading 2 checks 102.
void DDX_Radio(CDataExchange* dx, int firstId, int& value)
{
    dx->PrepareCtrl(firstId);
    if (dx->m_pDlgWnd == nullptr)
        return;
    // Set before the walk, so that -1 remains when no button is found checked.
    if (dx->m_bSaveAndValidate)
        value = -1;
    for (int i = 0;; ++i) {
        auto* b = dynamic_cast<CButton*>(dx->m_pDlgWnd->GetDlgItem(firstId + i));
        if (b == nullptr || qobject_cast<QRadioButton*>(b->widget()) == nullptr)
            break;
        if (dx->m_bSaveAndValidate) {
            if (b->GetCheck() == BST_CHECKED)
                value = i;
        } else {
            b->SetCheck(i == value ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    auto* c = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
    if (c == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        index = c->GetCurSel();
    else
        c->SetCurSel(index);
}

void DDX_CBString(CDataExchange* dx, int id, std::string& value)
{
    auto* c = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
    if (c == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        // Saving takes the text rather than the selection, so text that matches no list entry is
        // kept too.
        value = c->GetWindowText();
    } else if (c->SelectString(-1, value) == CB_ERR) {
        // The search selected no entry, so the value is set as plain text.
        c->SetWindowText(value);
    }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    auto* l = dynamic_cast<CListBox*>(dx->PrepareCtrl(id));
    if (l == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        index = l->GetCurSel();
    else
        l->SetCurSel(index);
}

// Both limits are allowed values, and nothing is checked while controls are being filled. When a
// value is refused here, the preceding DDX call has already stored it in the variable.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue)
{
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        failWith(dx, replaceArgs("Please enter an integer between %1 and %2.", std::to_string(minValue),
                                 std::to_string(maxValue)));
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue)
{
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        failWith(dx, replaceArgs("Please enter an integer between %1 and %2.", std::to_string(minValue),
                                 std::to_string(maxValue)));
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue)
{
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        failWith(dx, replaceArgs("Please enter an integer between %1 and %2.", std::to_string(minValue),
                                 std::to_string(maxValue)));
}

// The limits in the message pass through realText, so they look the same as numbers shown in the
// controls.
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue)
{
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        failWith(dx, replaceArgs("Please enter a number between %1 and %2.", realText(minValue),
                                 realText(maxValue)));
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars)
{
    // This text has no %2, so the last argument goes unused.
    if (dx->m_bSaveAndValidate && static_cast<int>(value.size()) > maxChars)
        failWith(dx, replaceArgs("Please enter no more than %1 characters.", std::to_string(maxChars), ""));
}
