// The modal "I/O Point Editor" sheet: the List Manager page (0) and the Point Editor page (1), a menu
// bar of its own (menu 181: File New, Open, Save As, Exit; the Connection items go to the main
// frame's route), and OK and Apply that write the changes to the receiver. An update that fails, or
// finds no connection, is reported and keeps the sheet open with its changes pending.
#pragma once

#include <memory>
#include <string>

#include "qtx2gui/platform/window/CMenu.h"
#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/source/pnpconfig/IOPtEditorData.h"

class CIOPtListEditorPage;
class CIOPtListMngrPage;

class CIOPtEditorPropertySheet : public CPropertySheet {
public:
    static constexpr const char* CAPTION = "I/O Point Editor";
    static constexpr const char* FILE_FILTER = "I/O Point Files (*.csv)|*.csv|";

    CIOPtEditorPropertySheet();
    CIOPtEditorPropertySheet(UINT captionId, CWnd* parent, UINT selectPage = 0);
    CIOPtEditorPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage = 0);
    ~CIOPtEditorPropertySheet() override;

    IOPtEditorData& data() { return *p_data_; }
    CMenu& menu() { return menu_; }

protected:
    BOOL OnInitDialog() override;

private:
    void addPages();
    void registerHandlers();
    void loadStdCfg();
    // OK (close) and Apply: sends the list manager's changes; the sheet closes only when they went.
    void applyChanges(bool close);
    void onFileOpen();
    void onFileSaveAs();

    CMenu menu_;
    std::unique_ptr<IOPtEditorData> p_data_;
    std::unique_ptr<CIOPtListMngrPage> p_mngrPage_;
    std::unique_ptr<CIOPtListEditorPage> p_editorPage_;
};
