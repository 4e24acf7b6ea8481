#pragma once

// Shared by the view-option, marker and alert tests: a registry file of their own, recorded
// message boxes, and the user's actions on a page's controls as the controls report them.

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/CPropertySheet.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The quantity combo of the graph pages (the time plot's and the time-domain measurement page's).
inline constexpr int IDC_QUANTITY = 1029;

struct FundSpec {
    uint32_t freq;
    uint16_t harmSel;
    int32_t measMode;
};

inline StdCfgObj makeStdCfg(const std::vector<FundSpec>& funds, int numStates = 1)
{
    StdCfgObj cfg;
    cfg.clearFundamentals();
    for (const FundSpec& f : funds) {
        StdFundamental fund;
        fund.Freq = f.freq;
        fund.HarmSel = f.harmSel;
        fund.MeasMode = f.measMode;
        cfg.addFundamental(fund);
    }
    cfg.setNumStates(numStates);
    return cfg;
}

// A click, a selection change or an edit as the control sends it to the page.
inline void notify(CWnd* page, int id, UINT code)
{
    page->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), code), 0);
}
inline void click(CWnd* page, int id)
{
    notify(page, id, BN_CLICKED);
}
inline void choose(CWnd* page, int id, int index)
{
    auto* combo = dynamic_cast<CComboBox*>(page->GetDlgItem(id));
    ASSERT_NE(nullptr, combo);
    combo->SetCurSel(index);
    notify(page, id, CBN_SELCHANGE);
}
inline void pick(CWnd* page, int id, int index)
{
    auto* list = dynamic_cast<CListBox*>(page->GetDlgItem(id));
    ASSERT_NE(nullptr, list);
    list->SetCurSel(index);
    notify(page, id, LBN_SELCHANGE);
}
inline void type(CWnd* page, int id, const std::string& text)
{
    page->GetDlgItem(id)->SetWindowText(text);
}
inline std::vector<std::string> comboTexts(CWnd* page, int id)
{
    std::vector<std::string> out;
    auto* combo = dynamic_cast<CComboBox*>(page->GetDlgItem(id));
    for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i)
        out.push_back(combo->GetLBText(i));
    return out;
}
inline std::vector<std::string> listTexts(CWnd* page, int id)
{
    std::vector<std::string> out;
    auto* list = dynamic_cast<CListBox*>(page->GetDlgItem(id));
    for (int i = 0; list != nullptr && i < list->GetCount(); ++i)
        out.push_back(list->GetText(i));
    return out;
}
inline std::string comboText(CWnd* page, int id)
{
    auto* combo = dynamic_cast<CComboBox*>(page->GetDlgItem(id));
    return combo != nullptr && combo->GetCurSel() >= 0 ? combo->GetLBText(combo->GetCurSel())
                                                       : std::string("<none>");
}

// Runs the sheet modally with `script` once its loop runs; a sheet still open afterwards is
// cancelled. Returns the modal result.
inline INT_PTR runSheet(CPropertySheet& sheet, const std::function<void()>& script)
{
    QTimer::singleShot(0, [&] {
        pumpEvents();
        script();
        pumpEvents();
        if (sheet.GetSafeHwnd() != nullptr)
            sheet.PressButton(PSBTN_CANCEL);
    });
    return sheet.DoModal();
}

inline std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Saves a picture of the window (its top-level window) for review: the file must be written and hold a
// picture of the window's size.
inline void grabReview(CWnd* window, const std::string& name)
{
    ASSERT_NE(nullptr, window->widget());
    QWidget* top = window->widget()->window();
    const QPixmap picture = top->grab();
    ASSERT_FALSE(picture.isNull()) << name;
    const QString path = QString::fromStdString(reviewImagePath(name));
    ASSERT_TRUE(picture.save(path)) << reviewImagePath(name);
    EXPECT_EQ(picture.size(), QImage(path).size()) << reviewImagePath(name);
}

// Whether the control is shown to the user: its widget and every parent up to the window visible.
inline bool shown(CWnd* window, int id)
{
    CWnd* p_item = window->GetDlgItem(id);
    return p_item != nullptr && p_item->widget() != nullptr && p_item->widget()->isVisible();
}
