#pragma once

#include "qtx2gui/platform/window/CWinApp.h"

// The program's application: registry home "Software\Marn\QTX2_GUI", the capture document's template
// (resource 129), the main frame (resource 128), File > New and the About box.
class CQTXGUIApp : public CWinApp {
public:
    CQTXGUIApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    // The main window's close: every capture window is asked about its unsaved data before any of them
    // stops or saves, so that a Cancel in the last leaves the first as it was.
    BOOL SaveAllModified() override;

    void OnAppAbout();
};
