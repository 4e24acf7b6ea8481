/*
 * Runs the file dialog for recalling and saving setups, both through prompt. The caller's path
 * first receives the default name and is replaced only once a file is chosen.
 */
#include "qtx2gui/source/ui/pagesdialogs/CQTXGUISetupDialog.h"

#include "qtx2gui/platform/window/CFileDialog.h"
#include "qtx2gui/platform/window/ShellFolders.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string CQTXGUISetupDialog::setupsFolder()
{
    return GetDocumentsFolder() + "/QTX/Setups";
}

std::string CQTXGUISetupDialog::initialFolder()
{
    fs::path p(setupsFolder());
    std::error_code ec;
    // Climbs until a directory exists; the comparison with the parent stops at a root, which is
    // its own parent. The error code keeps is_directory from throwing.
    while (!fs::is_directory(p, ec) && p.has_parent_path() && p != p.parent_path())
        p = p.parent_path();
    return p.string();
}

bool CQTXGUISetupDialog::prompt(bool open, std::string& path)
{
    path = DEFAULT_NAME;
    try {
        const DWORD flags = open ? OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY
                                 : OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
        CFileDialog dlg(open ? TRUE : FALSE, "", path, flags, FILTER, nullptr);
        dlg.setInitialDir(initialFolder());
        if (dlg.DoModal() != IDOK)
            return false;
        std::string chosen = dlg.GetPathName();
        if (!open) {
            const std::string name = fs::path(chosen).filename().string();
            // The search starts at the second character, so ".setup" becomes ".setup.reg" while
            // "a.txt" stays as typed.
            if (name.find('.', 1) == std::string::npos)
                chosen += ".reg";
        }
        path = chosen;
        return true;
    } catch (const std::exception&) {
        // An exception is reported like a Cancel.
        return false;
    }
}

bool CQTXGUISetupDialog::promptRecallFile(std::string& path)
{
    return prompt(true, path);
}

bool CQTXGUISetupDialog::promptSaveFile(std::string& path)
{
    return prompt(false, path);
}
