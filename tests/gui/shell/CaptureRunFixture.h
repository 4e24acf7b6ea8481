// A document's capture driven as the analyzer drives it, with no receiver: a run started in free-run or
// trigger mode, tracking datasets handed over, the stop and its scan-stopped event.
#pragma once

#include <memory>

#include "ShellFixture.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/Notifier.h"

namespace shelltest {

// Swallows the posts of a start (its request to connect), so that no connection is made.
class NullTarget : public NotifyTarget {
public:
    void postMessage(UINT, WPARAM, LPARAM) override {}
};

class CaptureRunTest : public ShellTest {
protected:
    // A run as the user starts it (free run or trigger), acquiring as after the receiver's first trigger
    // information; no receiver is asked.
    void startRun(CQTXGUIDoc* p_doc, int mode)
    {
        NullTarget none;
        getNotifier().setTarget(&none);
        if (mode == CQTXGUIDoc::e_smodeTrigger)
            p_doc->startTrigger();
        else
            p_doc->startFreeRun();
        QTXMngr::getInstance()->setPendingCommand(0);
        p_doc->onTriggerInfo();
        getNotifier().setFrame(frame());
        ASSERT_EQ(mode, p_doc->getScanMode());
    }

    // Mode > Stop and the scan-stopped event that follows it.
    static void stopRun(CQTXGUIDoc* p_doc)
    {
        p_doc->OnScanStop();
        p_doc->onScanStopped();
    }

    // Datasets as the analyzer hands them over, harmonic 1 at the given volts.
    static void addData(CQTXGUIDoc* p_doc, int volts, int count = 1)
    {
        const std::unique_ptr<StdDataset> p_ds = harmonicsDataset(static_cast<float>(volts), 0.5f);
        for (int i = 0; i < count; ++i)
            p_doc->getStdContents()->addDataset(*p_ds);
    }
};

}  // namespace shelltest
