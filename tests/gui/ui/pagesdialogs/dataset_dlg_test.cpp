// The dataset dialog driven through its edit and buttons: the range it shows, the numbers OK
// accepts or refuses (with the message and the focus), and Cancel.

#include "gui/xfolderdlg/ToolDialogTestSupport.h"

#include "qtx2gui/source/ui/pagesdialogs/CDatasetDlg.h"

namespace {

// The steps given to runModal run while the dialog is open, so they copy the texts into locals and
// the checks wait for the end code. With the range 1 to 250 the edit starts on 250, the upper
// bound.
TEST(DatasetDlg, OpensOnTheNewestNumberWithTheRange)
{
    CDatasetDlg dlg;
    dlg.setRange(1, 250);
    std::string number, range;
    const INT_PTR result = runModal(dlg, [&] {
        number = dlg.GetDlgItemText(CDatasetDlg::IDC_DATASET);
        range = dlg.GetDlgItemText(CDatasetDlg::IDC_RANGE);
        saveReview(dlg, "dataset-dlg");
        click(dlg, CDatasetDlg::IDC_CANCEL);
    });
    EXPECT_EQ(number, "250");
    EXPECT_EQ(range, "1 to 250");
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.getDataset(), 0u) << "Cancel gives 0, not the number shown";
}

TEST(DatasetDlg, OkAcceptsOnlyNumbersInTheRange)
{
    struct Case {
        std::string typed;
        bool accepted;
        std::uint32_t chosen;
    };
    // 1 and 250 are the two ends of the range and both pass, while 0 and 251 lie just outside.
    // 4294967296 is 2^32, one more than 32 unsigned bits hold, so a wrapping conversion would turn
    // it into 0; the twenty nines overflow 64 bits as well. "12x" counts as 12: the digits in
    // front are taken and the rest is dropped.
    const Case cases[] = {
        {"1", true, 1},    {"250", true, 250}, {"17", true, 17},         {"0", false, 0},
        {"251", false, 0}, {"", false, 0},     {"4294967296", false, 0}, {"99999999999999999999", false, 0},
        {"12x", true, 12},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        CDatasetDlg dlg;
        dlg.setRange(1, 250);
        bool openAfterRefusal = false;
        const INT_PTR result = runModal(dlg, [&] {
            typeText(dlg, CDatasetDlg::IDC_DATASET, c.typed);
            pressEnter(dlg, CDatasetDlg::IDC_DATASET);
            // Still visible after Enter means the number was refused. The 5 typed next is in
            // range, so the later check for 0 shows that Escape ignores a valid number in the
            // edit.
            if (dlg.IsWindowVisible()) {
                openAfterRefusal = true;
                typeText(dlg, CDatasetDlg::IDC_DATASET, "5");
                pressEscape(dlg);
            }
        });
        if (c.accepted) {
            EXPECT_EQ(result, IDOK) << c.typed;
            EXPECT_EQ(dlg.getDataset(), c.chosen) << c.typed;
            EXPECT_TRUE(boxes.requests.empty()) << c.typed;
        } else {
            EXPECT_TRUE(openAfterRefusal) << c.typed;
            EXPECT_EQ(result, IDCANCEL) << c.typed;
            EXPECT_EQ(dlg.getDataset(), 0u) << c.typed;
            ASSERT_EQ(boxes.requests.size(), 1u) << c.typed;
            EXPECT_EQ(boxes.requests[0].text, "dataset number must be between (1) and(250).\n");
            EXPECT_EQ(boxes.requests[0].owner, nullptr) << "no owner window";
            EXPECT_EQ(boxes.requests[0].type & MB_ICONMASK, MB_ICONWARNING);
        }
    }
}

}  // namespace
