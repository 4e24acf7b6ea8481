#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CAlphanumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

// The trigger page with tool events (template 172): trigger on the tool's wafer-in-chamber signal or on
// a list of process steps. No sheet adds it.
class CTriggerToolPage : public CTriggerPage {
public:
    static constexpr UINT IDD_TOOL = 172;
    static constexpr int MAX_STEP_CHARS = STEP_EDIT_CHARS;
    enum { IDC_TOOL_EN = 1159, IDC_WAFER = 1152, IDC_STEPS = 1153, IDC_STEP_LIST = 1147, IDC_WAC = 1108 };

    CTriggerToolPage();

    CWnd* validate() override;
    BOOL storeControls() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The page rewrites the step edit: its change notification does not mark the page.
    void setStepText(const std::string& text);

    CAlphanumericEdit stepEdit_{MAX_STEP_CHARS};
    bool ignoreStepChange_ = false;
};
