#pragma once

#include "qtx2gui/platform/window/CDialog.h"

#include <cstdint>

// "View Dataset (TRK)" (template 165): the number of the tracking dataset the data view is to
// show, within the range of numbers the document holds.
class CDatasetDlg : public CDialog {
public:
    static constexpr UINT IDD = 165;
    static constexpr int IDC_DATASET = 1121;
    static constexpr int IDC_RANGE = 1425;
    static constexpr int IDC_CANCEL = 1426;

    explicit CDatasetDlg(CWnd* parent = nullptr);

    // The range; the dialog opens showing the last number.
    void setRange(std::uint32_t first, std::uint32_t last);
    // The number OK accepted; 0 after Cancel.
    std::uint32_t getDataset() const { return chosen_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::uint32_t first_ = 0;
    std::uint32_t last_ = 0;
    std::uint32_t chosen_ = 0;
};
