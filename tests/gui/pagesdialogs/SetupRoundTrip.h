// What the pages' round trips through the profile and a setup file share.
#pragma once

#include <string>
#include <vector>

#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"
#include "support/WarningTexts.h"

// The notices the connection manager was given since the last call, oldest first.
inline std::vector<std::string> takeToldNotices()
{
    std::vector<std::string> out;
    std::string text;
    while (takeWarningText(*QTXMngr::getInstance(), text))
        out.push_back(text);
    return out;
}

// File > Save Setup into `path`, then File > Recall Setup of that file: the recall's refusal, empty when the
// setup was recalled.
inline std::string saveAndRecallSetup(const std::string& path)
{
    struct Prompt : SetupFilePrompt {
        std::string path;
        bool promptSaveFile(std::string& out) override { return (out = path, true); }
        bool promptRecallFile(std::string& out) override { return (out = path, true); }
    } prompt;
    prompt.path = path;
    CQTXGUISetupDoc doc(prompt);
    if (doc.saveSetup() != e_setupDone)
        return "not saved: " + doc.getLastError();
    return doc.recallSetup() == e_setupDone ? std::string() : doc.getLastError();
}
