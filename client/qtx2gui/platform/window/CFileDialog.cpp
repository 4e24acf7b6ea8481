/*
 * Asks for a file name and repeats the question until the answer passes the checks its flags
 * demand. The constructor turns the arguments into a FileDialogRequest; DoModal passes it to
 * answerFileDialog, completes the extension, tests the path and stores it in path_, from which the
 * getters cut their parts. showFileDialog puts such a request to the user with Qt's own dialogs,
 * using fileDialogTypeList for the filter texts.
 */
#include "qtx2gui/platform/window/CFileDialog.h"

#include "qtx2gui/platform/window/CWnd.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/QtText.h"

#include <QFileDialog>
#include <QStringList>

#include <algorithm>
#include <filesystem>

std::optional<std::string> showFileDialog(const FileDialogRequest& r)
{
    QStringList filters;
    for (const std::string& type : fileDialogTypeList(r))
        filters << toQ(type);
    QString start = toQ(r.initialDir);
    // Directory and name are joined into one start path, as Qt takes both in a single argument.
    // Without a directory the name stands alone.
    if (!r.fileName.empty())
        start = start.isEmpty() ? toQ(r.fileName) : start + QLatin1Char('/') + toQ(r.fileName);
    QWidget* parent = r.owner != nullptr ? r.owner->widget() : nullptr;
    // The layer asks about overwriting itself, so that every answer to the request is checked alike.
    const QString path =
        r.open ? QFileDialog::getOpenFileName(parent, toQ(r.title), start, filters.join(QStringLiteral(";;")))
               : QFileDialog::getSaveFileName(parent, toQ(r.title), start, filters.join(QStringLiteral(";;")),
                                              nullptr, QFileDialog::DontConfirmOverwrite);
    // Qt returns an empty path when the user cancels.
    if (path.isEmpty())
        return std::nullopt;
    return fromQ(path);
}

// Builds one Qt filter per type, with the patterns in parentheses and separated by spaces:
// "Images" with "*.png;*.jpg" becomes "Images (*.png *.jpg)". A description that already ends this
// way, like "Text (*.txt)", is used unchanged.
std::vector<std::string> fileDialogTypeList(const FileDialogRequest& request)
{
    std::vector<std::string> types;
    for (const auto& [desc, patterns] : request.filters) {
        std::string shown = patterns;
        std::replace(shown.begin(), shown.end(), ';', ' ');
        const std::string suffix = "(" + shown + ")";
        // The platform's own filter strings name their patterns in the description already.
        if (desc.size() >= suffix.size() &&
            desc.compare(desc.size() - suffix.size(), suffix.size(), suffix) == 0)
            types.push_back(desc);
        else
            types.push_back(desc + " " + suffix);
    }
    return types;
}

// Reads description and pattern in turn, separated by bars. "Text|*.txt||" splits into "Text",
// "*.txt" and an empty part; the loop takes whole pairs only, so the closing bar leaves no entry.
// A last part without a bar behind it still counts.
std::vector<std::pair<std::string, std::string>> CFileDialog::parseFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        parts.push_back(current);
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty() || !parts[i + 1].empty())
            out.emplace_back(parts[i], parts[i + 1]);
    return out;
}

CFileDialog::CFileDialog(BOOL openFileDialog, const std::string& defaultExt, const std::string& fileName,
                         DWORD flags, const std::string& filter, CWnd* parent)
    : flags_(flags)
{
    request_.open = openFileDialog != FALSE;
    // A leading dot is dropped because DoModal adds its own: ".txt" and "txt" both become "txt".
    request_.defaultExt = !defaultExt.empty() && defaultExt[0] == '.' ? defaultExt.substr(1) : defaultExt;
    request_.fileName = fileName;
    request_.filters = parseFilter(filter);
    request_.owner = parent;
    request_.title = request_.open ? "Open" : "Save As";
}

INT_PTR CFileDialog::DoModal()
{
    namespace fs = std::filesystem;
    CWnd* owner = request_.owner;
    // Each failed check shows its message and asks again with the unchanged request. The ways out
    // are a cancelled dialog and a path that passes.
    for (;;) {
        const std::optional<std::string> chosen = answerFileDialog(request_);
        if (!chosen || chosen->empty())
            return IDCANCEL;
        fs::path p(*chosen);
        // Done before the checks, so that they test the final name. With "txt", "notes" becomes
        // "notes.txt", while "v1.2" stays, since ".2" already counts as an extension.
        if (!request_.defaultExt.empty() && !p.has_extension())
            p += "." + request_.defaultExt;
        const std::string path = p.string();
        // The overloads with an error code report a failure as false instead of throwing.
        std::error_code ec;
        const bool exists = fs::exists(p, ec);
        // A bare file name has no parent path and skips this test.
        if ((flags_ & OFN_PATHMUSTEXIST) != 0 && p.has_parent_path() &&
            !fs::is_directory(p.parent_path(), ec)) {
            MessageBox(owner, path + "\nPath does not exist.\nCheck the path and try again.", request_.title,
                       MB_OK | MB_ICONWARNING);
            continue;
        }
        if (request_.open && (flags_ & OFN_FILEMUSTEXIST) != 0 && !exists) {
            MessageBox(owner, path + "\nFile not found.\nCheck the file name and try again.", request_.title,
                       MB_OK | MB_ICONWARNING);
            continue;
        }
        if (!request_.open && (flags_ & OFN_OVERWRITEPROMPT) != 0 && exists) {
            if (MessageBox(owner, p.filename().string() + " already exists.\n" + existingQuestion_,
                           "Confirm Save As", MB_YESNO | MB_ICONWARNING) != IDYES)
                continue;
        }
        // Written only on success; after a cancel the getters still describe the previous choice,
        // or nothing.
        path_ = path;
        return IDOK;
    }
}

std::string CFileDialog::GetFileName() const
{
    return std::filesystem::path(path_).filename().string();
}

// Returned without the dot: "a.tar.gz" gives "gz", and GetFileTitle gives "a.tar".
std::string CFileDialog::GetFileExt() const
{
    const std::string ext = std::filesystem::path(path_).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

std::string CFileDialog::GetFileTitle() const
{
    return std::filesystem::path(path_).stem().string();
}

std::string CFileDialog::GetFolderPath() const
{
    return std::filesystem::path(path_).parent_path().string();
}
