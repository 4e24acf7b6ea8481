// File > Save Setup and File > Recall Setup of one file, as the tests drive them, and the notices they leave.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"
#include "support/WarningTexts.h"

// The file dialogs of a setup, answered with one path.
struct FixedSetupPrompt : SetupFilePrompt {
    explicit FixedSetupPrompt(std::string p) : path(std::move(p)) {}
    std::string path;
    bool promptSaveFile(std::string& out) override { return (out = path, true); }
    bool promptRecallFile(std::string& out) override { return (out = path, true); }
};

// Recalls the setup file at `path` as it is: the recall's refusal, empty when it was recalled.
inline std::string recallSetupFile(const std::string& path)
{
    FixedSetupPrompt prompt(path);
    CQTXGUISetupDoc doc(prompt);
    return doc.recallSetup() == e_setupDone ? std::string() : doc.getLastError();
}

// Saves the setup into `path`, then recalls that file: the recall's refusal, empty when it was recalled.
inline std::string saveAndRecallSetup(const std::string& path)
{
    FixedSetupPrompt prompt(path);
    CQTXGUISetupDoc doc(prompt);
    if (doc.saveSetup() != e_setupDone)
        return "not saved: " + doc.getLastError();
    return doc.recallSetup() == e_setupDone ? std::string() : doc.getLastError();
}

// The notices the connection manager was given since the last call, oldest first.
inline std::vector<std::string> takeToldNotices()
{
    std::vector<std::string> out;
    std::string text;
    while (takeWarningText(*QTXMngr::getInstance(), text))
        out.push_back(text);
    return out;
}
