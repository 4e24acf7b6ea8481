// Whether a stopped capture still owes its stop's save, as the roads judge it: a capture whose stop's save has run
// owes none, however often Stop is pressed after, so a road does not count on a save that will not come to write
// the data it would otherwise ask about.
#include "CaptureRunFixture.h"
#include "ShellFixture.h"
#include "gui/pagesdialogs/PageControls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace owedstopsave {
namespace {

constexpr const char* SAVE_QUESTION = "Save changes to ";

class OwedStopSaveTest : public StartedCaptureTest {};

// A free run stopped with auto-save off: its stop's save has run and its datasets wait unsaved. Auto-save turned
// on since (another program's File Options: the options are shared) writes none of them, for no stop is to come;
// a second Mode > Stop changes nothing of that. The tracking sheet's OK then asks about them, once, and Cancel
// leaves them in the window and the options as they were.
TEST_F(OwedStopSaveTest, AStopWhoseSaveRanOwesNoneAndTheSheetAsksAboutItsData)
{
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 1, 3);
    stopRun(p_doc);
    ASSERT_EQ(3, p_doc->getStdContents()->getNumPooled()) << "the stop's save wrote with auto-save off";
    setFileOptions(captures_.path(), true);
    command(shell_ids::ID_MODE_STOP);
    pumpEvents();
    ASSERT_EQ(3, p_doc->getStdContents()->getNumPooled());
    const std::string stored = readText(registryPath());

    boxes_.requests.clear();
    boxes_.onShow = [this](const MessageBoxRequest& r) {
        if (r.text.rfind(SAVE_QUESTION, 0) == 0)
            boxes_.answers.push_front(IDCANCEL);
    };
    CScanPropertySheet* sheet = p_doc->getScanSheet();
    bool done = false;
    QTimer::singleShot(0, [&] {
        pumpEvents();
        sheet->activateSlot(CScanPropertySheet::e_pageTrigger);
        pumpEvents();
        pagectl::type(sheet->getPage(CScanPropertySheet::e_pageTrigger), CTriggerPage::IDC_VOLT_LEVEL, "150");
        sheet->PressButton(PSBTN_OK);
        pumpEvents();
        if (sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible())
            sheet->PressButton(PSBTN_CANCEL);
        done = true;
    });
    command(shell_ids::ID_MODE_TRK_OPTIONS);
    boxes_.onShow = nullptr;
    ASSERT_TRUE(done);
    const std::vector<std::string> texts = boxes_.texts();
    EXPECT_EQ(1, std::count_if(texts.begin(), texts.end(),
                               [](const std::string& t) { return t.rfind(SAVE_QUESTION, 0) == 0; }))
        << ::testing::PrintToString(texts);
    EXPECT_EQ(3, p_doc->getStdContents()->getNumPooled()) << "the data asked about left the window";
    EXPECT_TRUE(stored == readText(registryPath())) << "the cancelled apply stored options";
}

}  // namespace
}  // namespace owedstopsave
}  // namespace shelltest
