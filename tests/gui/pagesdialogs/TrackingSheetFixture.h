// The standard tracking sheet in a test: a registry file of the test's own, message boxes and beeps
// answered and recorded, an owner window that records the posted apply command, and helpers that work
// the pages' controls by id as the user would.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdFreqPage.h"
#include "qtx2gui/source/ui/pagesdialogs/StdTrackingStrings.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

class TrackingSheetTest : public ProfileTest {
protected:
    TrackingSheetTest() { registerStdTrackingStrings(); }

    // A sheet as the document builds it, loaded from the registry (slots 3 to 5 empty).
    CScanPropertySheet& makeSheet()
    {
        sheet_ = std::make_unique<CScanPropertySheet>("Standard Tracking Mode Configuration", &owner_);
        sheet_->addPages(nullptr);
        sheet_->load();
        return *sheet_;
    }

    // Runs the sheet modally with `script` once it shows; a sheet still open afterwards is cancelled.
    void run(const std::function<void()>& script)
    {
        QTimer::singleShot(0, [&] {
            pumpEvents();
            script();
            if (isOpen())
                sheet_->PressButton(PSBTN_CANCEL);
        });
        sheet_->DoModal();
        pumpEvents();
    }

    // Shown and not ended (an ended sheet keeps its window until DoModal returns).
    bool isOpen() const { return sheet_->GetSafeHwnd() != nullptr && sheet_->widget()->isVisible(); }
    CMyPropPage* page(int slot) { return sheet_->getPage(slot); }
    CStdFreqPage* freqPage() { return static_cast<CStdFreqPage*>(page(CScanPropertySheet::e_pageFreq)); }
    CMyPropPage* show(int slot)
    {
        sheet_->activateSlot(slot);
        pumpEvents();
        return page(slot);
    }

    static void type(CWnd* wnd, int id, const std::string& text) { wnd->GetDlgItem(id)->SetWindowText(text); }
    static void click(CWnd* wnd, int id)
    {
        static_cast<QAbstractButton*>(wnd->GetDlgItem(id)->widget())->click();
        pumpEvents();
    }
    static void select(CWnd* wnd, int id, int index)
    {
        static_cast<CComboBox*>(wnd->GetDlgItem(id))->SetCurSel(index);
        wnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), CBN_SELCHANGE), 0);
        pumpEvents();
    }
    static void pick(CWnd* wnd, int id, int index)
    {
        auto* list = static_cast<CListBox*>(wnd->GetDlgItem(id));
        if (static_cast<QListWidget*>(list->widget())->selectionMode() == QAbstractItemView::SingleSelection)
            list->SetCurSel(index);
        else
            list->SetSel(index, TRUE);
        wnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), LBN_SELCHANGE), 0);
        pumpEvents();
    }
    static std::vector<std::string> lines(CWnd* wnd, int id)
    {
        auto* list = static_cast<CListBox*>(wnd->GetDlgItem(id));
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetText(i));
        return out;
    }
    static std::string text(CWnd* wnd, int id) { return wnd->GetDlgItemText(id); }

    int postedApplies() const
    {
        int n = 0;
        for (const Received& r : owner_.received)
            if (r.message == WM_COMMAND && r.wParam == CScanPropertySheet::ID_SCAN_SHEET_APPLIED)
                ++n;
        return n;
    }
    std::vector<std::string> boxTexts() const { return boxes_.texts(); }

    // A configuration with one fundamental of that frequency (harmonics as a HarmSel mask).
    static StdCfgObj oneFundamental(uint32_t hz, uint16_t harmSel = 0, int measMode = 0)
    {
        StdCfgObj cfg;
        StdFundamental f;
        f.Freq = hz;
        f.HarmSel = harmSel;
        f.MeasMode = measMode;
        for (uint32_t& s : f.StateFreq)
            s = hz;
        cfg.addFundamental(f);
        return cfg;
    }

    // Makes every write to the store fail (its lock file cannot be opened) until allowWrites.
    void refuseWrites()
    {
        const std::string lock = path_ + ".lock";
        std::remove(lock.c_str());
        ASSERT_EQ(0, ::mkdir(lock.c_str(), 0700));
    }
    void allowWrites() { ::rmdir((path_ + ".lock").c_str()); }

    RecordingWindow owner_;
    MessageBoxRecorder boxes_;
    BeepRecorder beeps_;
    std::unique_ptr<CScanPropertySheet> sheet_;
};
