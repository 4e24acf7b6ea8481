#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CWnd;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// What a file dialog asks; it is answered with a path or nothing (cancelled).
struct FileDialogRequest {
    bool open = true;  // Open or Save As
    std::string title;
    std::string initialDir;
    std::string fileName;  // proposed name
    std::string defaultExt;  // without the dot
    // (description, patterns separated by ';') from a "desc|*.a;*.b|desc|*.*||" filter.
    std::vector<std::pair<std::string, std::string>> filters;
    CWnd* owner = nullptr;
    bool folder = false;  // a folder is asked for (the folder picker), not a file
    // The caller's own dialog, which asks the user and returns the answer it took (the folder picker);
    // empty: the Qt file dialog.
    std::function<std::optional<std::string>()> dialog;
};
// The entries of the dialog's type list, one per filter: the description followed by its patterns in
// parentheses, unless the description already ends with exactly those.
std::vector<std::string> fileDialogTypeList(const FileDialogRequest& request);

// Every file dialog of the program is answered here: by the user, in the request's own dialog or else in the
// Qt file dialog (showFileDialog). It is defined in a file of its own (FileDialogAnswer.cpp): a program that
// links a definition of its own has its file dialogs answered as that does. An answer that does not come from
// the request's own dialog goes through that dialog's checks as a typed one would.
std::optional<std::string> answerFileDialog(const FileDialogRequest& request);
// The modal Qt file dialog: the path chosen, or nothing (cancelled).
std::optional<std::string> showFileDialog(const FileDialogRequest& request);

// The Open / Save As dialog. After the user chose a path: the default extension is added to a
// name without one; with OFN_FILEMUSTEXIST (Open) a missing file, and with OFN_PATHMUSTEXIST
// a missing folder, is refused with a message and the dialog is asked again; with
// OFN_OVERWRITEPROMPT (Save) an existing file needs a Yes to "<name> already exists." followed by the
// caller's question (by default "Do you want to replace it?"), else the dialog is asked again.
class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const std::string& defaultExt = std::string(),
                const std::string& fileName = std::string(),
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const std::string& filter = std::string(), CWnd* parent = nullptr);

    INT_PTR DoModal();  // IDOK or IDCANCEL
    std::string GetPathName() const { return path_; }
    std::string GetFileName() const;  // name with extension
    std::string GetFileExt() const;  // without the dot
    std::string GetFileTitle() const;  // name without extension
    std::string GetFolderPath() const;

    void setTitle(const std::string& title) { request_.title = title; }
    void setInitialDir(const std::string& dir) { request_.initialDir = dir; }
    // What the question about an existing file asks after "<name> already exists.": what choosing it
    // will do to it.
    void setExistingFileQuestion(const std::string& question) { existingQuestion_ = question; }
    DWORD flags() const { return flags_; }

    static std::vector<std::pair<std::string, std::string>> parseFilter(const std::string& filter);

private:
    FileDialogRequest request_;
    DWORD flags_;
    std::string path_;
    std::string existingQuestion_ = "Do you want to replace it?";
};
