#include "qtx2gui/source/ui/pagesdialogs/CQTXGUISetupDialog.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "qtx2gui/platform/window/CFileDialog.h"

namespace {
const char* const FILTER = "Setup Files (*.reg)|*.reg|All Files (*.*)|*.*||";
}

std::string CQTXGUISetupDialog::setupFolder()
{
    const char* home = std::getenv("HOME");
    const std::string folder = std::string(home != nullptr ? home : ".") + "/Documents/QTX/Setups";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

bool CQTXGUISetupDialog::promptSaveFile(std::string& path)
{
    CFileDialog dlg(FALSE, "reg", DEFAULT_NAME, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    FILTER);
    dlg.setInitialDir(setupFolder());
    if (dlg.DoModal() != IDOK)
        return false;
    path = dlg.GetPathName();
    return true;
}

bool CQTXGUISetupDialog::promptRecallFile(std::string& path)
{
    CFileDialog dlg(TRUE, "reg", DEFAULT_NAME, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, FILTER);
    dlg.setInitialDir(setupFolder());
    if (dlg.DoModal() != IDOK)
        return false;
    path = dlg.GetPathName();
    return true;
}
