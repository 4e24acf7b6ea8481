/*
 * Registers the I/O point editor's menu and command prompts once per process, and holds the naming
 * rules for lists and points. Comparison first cuts both names with cutIOPtName and then folds
 * ASCII case, so text beyond the cut never tells two names apart. Whether a list name is valid is
 * left to the general file name check.
 */
#include <string>
#include <utility>
#include <mutex>

#include "qtx2gui/platform/window/Resources.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/source/pnpconfig/IOPtEditorData.h"
#include "qtx2gui/source/pnpconfig/IOPtEditorIds.h"
#include "qtx2gui/source/ui/FileNameUtil.h"

void registerIOPtEditorResources()
{
    static std::once_flag once;
    // Later calls return without registering again, and a concurrent caller waits until the first
    // has finished. If the lambda throws, the flag stays unset and the next call runs it again.
    std::call_once(once, [] {
        RegisterMenuResource(
            IDR_IOPT_EDITOR_MENU,
            {MenuItemDef::popup("&File",
                                {MenuItemDef::command(ID_IOPT_FILE_NEW, "&New\tCtrl+N"),
                                 MenuItemDef::command(ID_IOPT_FILE_OPEN, "&Open...\tCtrl+O"),
                                 MenuItemDef::command(ID_IOPT_FILE_SAVE_AS, "Save &As..."),
                                 MenuItemDef::separator(), MenuItemDef::command(ID_IOPT_FILE_EXIT, "E&xit")}),
             MenuItemDef::popup("&Connection", {MenuItemDef::command(ID_CONNECTION_OPEN, "&Open"),
                                                MenuItemDef::command(ID_CONNECTION_CLOSE, "&Close"),
                                                MenuItemDef::command(ID_CONNECTION_NEW, "&New...")})});
        RegisterStrings({{ID_IOPT_FILE_NEW, "Create a new I/O point list"},
                         {ID_IOPT_FILE_OPEN, "Open an I/O point list from your PC"},
                         {ID_IOPT_FILE_SAVE_AS, "Save the selected I/O point list to your PC"},
                         {ID_IOPT_FILE_EXIT, "Close the I/O point editor"}});
        // The connection commands are the main frame's: their texts stay the frame's when it has them.
        const std::pair<UINT, const char*> connection[] = {
            {ID_CONNECTION_OPEN, "Open a connection to the QTX2."},
            {ID_CONNECTION_CLOSE, "Close the connection to the QTX2."},
            {ID_CONNECTION_NEW, "QTX2 Connection options."}};
        for (const auto& [id, text] : connection) {
            std::string held;
            // Checked for each id separately, so a prompt is added just where none is held yet.
            if (!LoadString(id, held))
                RegisterStrings({{id, text}});
        }
    });
}

namespace {

// Only ASCII letters fold: the bytes of other characters are compared as they are.
char asciiLower(char c)
{
    // 'A' (65) becomes 65 - 65 + 97 = 97, which is 'a'; the cast undoes the promotion to int.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string cutIOPtName(const std::string& name)
{
    // A shorter or empty name comes back whole, since position 0 is valid for any length. The
    // limit counts bytes.
    return name.substr(0, 99);
}

bool sameIOPtName(const std::string& a, const std::string& b)
{
    const std::string x = cutIOPtName(a);
    const std::string y = cutIOPtName(b);
    // Lengths are compared after the cut, so a 120-byte name can equal a 99-byte one. Equal
    // lengths also keep y[i] in range in the loop below.
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (asciiLower(x[i]) != asciiLower(y[i]))
            return false;
    return true;
}

bool isValidIOPtListName(const std::string& name)
{
    return isValidFileName(name.c_str());
}

const char* invalidIOPtListNameChars()
{
    return INVALID_FILE_CHARS;
}
