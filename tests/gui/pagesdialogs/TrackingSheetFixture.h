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
#include "gui/pagesdialogs/PageControls.h"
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
