// What the I/O point editor's sheet shares with its two pages: the list chosen in the list manager,
// whether it is the active one, and the tracking configuration last saved in the registry.
#pragma once

#include <string>

#include "qtx/source/StdCfgObj.h"

class QTXIOPtList;

struct IOPtEditorData {
    // The list chosen in the list manager (which owns every list); null when none.
    QTXIOPtList* p_list = nullptr;
    // True when p_list is the list the list manager shows as active.
    bool isActive = false;
    StdCfgObj stdCfg;

    void set(QTXIOPtList* list, bool active)
    {
        p_list = list;
        isActive = active;
    }
};

// List and point names hold at most 99 characters: two names are the same when their first 99
// characters are equal, ignoring the case of ASCII letters.
bool sameIOPtName(const std::string& a, const std::string& b);
// The name cut to 99 characters.
std::string cutIOPtName(const std::string& name);
// A list name must serve as a file name (isValidFileName); the characters it must not hold.
bool isValidIOPtListName(const std::string& name);
const char* invalidIOPtListNameChars();
