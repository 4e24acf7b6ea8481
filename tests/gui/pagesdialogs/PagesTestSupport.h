#pragma once

// The configuration pages under test: a registry file of the test's own, a sheet that drives single
// pages as the program's sheets do, and the user's actions on controls (typing, clicking, choosing,
// leaving an edit).

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"
#include "support/FolderFreeSpace.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

// A sheet over the given pages with the program's apply protocol: modified pages are validated (a named
// control is focused on its activated page and the apply fails) and applied (a refusal fails the apply).
class PageSheet : public CPropertySheet {
public:
    explicit PageSheet(CWnd* owner) : CPropertySheet("Pages", owner)
    {
        onCommand(ID_APPLY_NOW, [this] { applyAll(); });
        onCommand(IDOK, [this] {
            if (applyAll())
                EndDialog(IDOK);
        });
    }
    INT_PTR DoModal() override
    {
        for (int i = 0; i < GetPageCount(); ++i) {
            auto* page = static_cast<CMyPropPage*>(GetPage(i));
            page->setModified(FALSE);
            page->setApplied(FALSE);
            page->setLimits(*getReceiverLimits());
        }
        return CPropertySheet::DoModal();
    }
    BOOL applyAll()
    {
        for (int i = 0; i < GetPageCount(); ++i) {
            auto* page = static_cast<CMyPropPage*>(GetPage(i));
            if (!page->isModified())
                continue;
            if (CWnd* control = page->validate()) {
                SetActivePage(page);
                control->SetFocus();
                focusedId = control->GetDlgCtrlID();
                return FALSE;
            }
            if (page->apply() != TRUE)
                return FALSE;
            page->setModified(FALSE);
            page->setApplied(TRUE);
        }
        return TRUE;
    }
    int focusedId = 0;
};

// The user's actions.
inline void typeInto(CWnd* page, int id, const std::string& text)
{
    page->GetDlgItem(id)->SetWindowText(text);
}
inline void clickButton(CWnd* page, int id)
{
    static_cast<QAbstractButton*>(page->GetDlgItem(id)->widget())->click();
}
inline void choose(CWnd* page, int id, int index)
{
    auto* combo = static_cast<QComboBox*>(page->GetDlgItem(id)->widget());
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}
inline std::string textOf(CWnd* page, int id)
{
    return page->GetDlgItemText(id);
}
inline int selectionOf(CWnd* page, int id)
{
    return static_cast<QComboBox*>(page->GetDlgItem(id)->widget())->currentIndex();
}
inline bool enabled(CWnd* page, int id)
{
    return page->GetDlgItem(id)->IsWindowEnabled() != FALSE;
}
// The focus enters the edit and leaves it for another control, as tabbing through it does.
inline void tabThrough(CWnd* page, int id, int nextId)
{
    page->GetDlgItem(id)->SetFocus();
    pumpEvents();
    page->GetDlgItem(nextId)->SetFocus();
    pumpEvents();
}
// The id of the control that has the focus (0 for none).
inline int focusedCtrl()
{
    CWnd* w = CWnd::GetFocus();
    return w != nullptr ? w->GetDlgCtrlID() : 0;
}

inline void saveReview(CWnd* window, const std::string& name)
{
    QWidget* top = window->widget()->window();
    top->grab().save(QString::fromStdString(reviewImagePath(name)));
}

// "ArcCfg" with detection on or off, the lowest frequency, the sample period and the length.
inline void storeArcCfg(bool enabled, int refFreqIndex, int periodNs, int windowNs)
{
    GUIArcCfgObj cfg;
    cfg.setDefaults();
    cfg.setEnabled(enabled);
    cfg.setRefFreqIndex(refFreqIndex);
    cfg.setPeakSample(periodNs);
    cfg.setWindow(windowNs);
    Persistent store;
    cfg.toProps(store.getProperties());
    ASSERT_TRUE(store.saveProperties(GUIArcCfgObj::SECTION));
}

// Pages on a test registry, the receiver limits of a TCP link and every message box recorded (and
// answered OK); the connection manager's warnings go to the same recorder.
class PagesTest : public ProfileTest {
protected:
    PagesTest()
    {
        getReceiverLimits()->setDefaults();
        getReceiverLimits()->minDisplayDataRate = ReceiverLimits::TCP_MIN_DISPLAY_RATE_MS;
        QTXMngr::getInstance()->setMessageSink([this](const std::string& text) {
            MessageBoxRequest r;
            r.text = text;
            boxes.requests.push_back(r);
        });
    }
    ~PagesTest() override
    {
        QTXMngr::getInstance()->setMessageSink({});
        freespace::setQuery({});
        getReceiverLimits()->setDefaults();
        getReceiverLimits()->minDisplayDataRate = ReceiverLimits::TCP_MIN_DISPLAY_RATE_MS;
    }

    // Runs a sheet of the pages with `script` once its loop runs; the script may close the sheet, else
    // it is cancelled. Returns the sheet's result.
    INT_PTR runPages(const std::vector<CMyPropPage*>& pages, const std::function<void(PageSheet&)>& script)
    {
        PageSheet sheet(&owner);
        for (CMyPropPage* page : pages)
            sheet.AddPage(page);
        QTimer::singleShot(0, [&] {
            pumpEvents();
            script(sheet);
            if (sheet.GetSafeHwnd() != nullptr)
                sheet.PressButton(PSBTN_CANCEL);
        });
        return sheet.DoModal();
    }

    RecordingWindow owner;
    MessageBoxRecorder boxes;
};
