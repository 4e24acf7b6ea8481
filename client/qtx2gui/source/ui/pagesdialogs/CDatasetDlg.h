#pragma once

#include "qtx2gui/platform/window/CDialog.h"

// The dataset dialog: chooses a tracking dataset number in a range. No controls yet: DoModal answers
// Cancel.
class CDatasetDlg : public CDialog {
public:
    explicit CDatasetDlg(CWnd* parent = nullptr) : CDialog(0, parent) {}

    void setRange(int first, int last)
    {
        first_ = first;
        last_ = last;
        dataset_ = last;
    }
    int getDataset() const { return dataset_; }
    INT_PTR DoModal() override { return IDCANCEL; }

private:
    int first_ = 0;
    int last_ = 0;
    int dataset_ = 0;
};
