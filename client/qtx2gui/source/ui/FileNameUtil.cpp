/*
 * Creates folder paths and cleans or tests typed names, using plain strings and POSIX calls.
 * makeDirPath() works in two passes, first looking for the first missing level and then creating
 * from there on, while a scoped object keeps the wait cursor shown. The two name functions share
 * one trimming helper and one list of forbidden characters.
 */
#include "qtx2gui/source/ui/FileNameUtil.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

// The extern declaration in the header gives this const array external linkage. The loops over it
// rely on its terminating zero.
const char INVALID_FILE_CHARS[] = "\\/:*?\"<>|";

namespace {

std::atomic<FileNameWaitCursorHook> g_waitCursor{nullptr};

// Reads the hook once and keeps it, so that show and hide reach the same function even if the hook
// is changed in between. The destructor hides the cursor on every return path; a copy would hide
// it twice.
class WaitCursor {
public:
    WaitCursor() : hook_(g_waitCursor.load())
    {
        if (hook_ != nullptr) {
            hook_(true);
        }
    }
    ~WaitCursor()
    {
        if (hook_ != nullptr) {
            hook_(false);
        }
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    FileNameWaitCursorHook hook_;
};

// "  a b \n" has its first text character at 2 and its last at 4, so 3 characters are kept: "a b".
std::string trimmed(const std::string& text)
{
    const char* ws = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(ws);
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

bool isDir(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void setFileNameWaitCursorHook(FileNameWaitCursorHook hook)
{
    g_waitCursor.store(hook);
}

// "/data/a/b" becomes "/data/a/b/", with slashes at 0, 5, 7 and 9, so each level ends at a slash
// and the last needs no special case. If only "/data" exists, missing is 7 and the second loop
// creates "/data/a" and "/data/a/b".
bool makeDirPath(const std::string& pathIn)
{
    if (pathIn.empty()) {
        return true;
    }
    WaitCursor cursor;
    std::string path = pathIn;
    if (path.back() != '/') {
        path += '/';
    }
    // Find the first level that does not exist.
    std::string::size_type missing = std::string::npos;
    for (std::string::size_type p = path.find('/'); p != std::string::npos; p = path.find('/', p + 1)) {
        if (p == 0) {
            continue;  // the root
        }
        struct stat st {};
        if (::stat(path.substr(0, p).c_str(), &st) == 0) {
            continue;
        }
        // Any other error, such as ENOTDIR for a file in the middle of the path, leaves the level
        // untestable.
        if (errno != ENOENT) {
            return false;
        }
        missing = p;
        break;
    }
    if (missing == std::string::npos) {
        return true;
    }
    // Levels already created stay when a later one fails. A doubled slash as in "a//b" yields the
    // level "a/" after "a"; its EEXIST passes because it is a folder.
    for (std::string::size_type p = missing; p != std::string::npos; p = path.find('/', p + 1)) {
        const std::string level = path.substr(0, p);
        if (::mkdir(level.c_str(), 0777) != 0) {
            // A folder that appeared since the test is what was wanted.
            if (errno != EEXIST || !isDir(level)) {
                return false;
            }
        }
    }
    return true;
}

std::string removeInvalidFileChars(const std::string& text)
{
    std::string out = trimmed(text);
    for (const char* p = INVALID_FILE_CHARS; *p != '\0'; ++p) {
        std::string::size_type pos;
        // Searches again from the start after each erase, until the character is gone: "a:b?.txt"
        // ends as "ab.txt". A text of forbidden characters only ends empty.
        while ((pos = out.find(*p)) != std::string::npos) {
            out.erase(pos, 1);
        }
    }
    return out;
}

bool isValidFileName(const char* text)
{
    if (text == nullptr) {
        return false;
    }
    // Only the copy is trimmed: " a.txt " passes, and the caller's text keeps its blanks.
    const std::string name = trimmed(text);
    return !name.empty() && name.find_first_of(INVALID_FILE_CHARS) == std::string::npos;
}
