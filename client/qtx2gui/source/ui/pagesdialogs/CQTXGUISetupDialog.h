#pragma once

#include <string>

#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"

// The setup file prompts: the Save As and Open file dialogs in "$HOME/Documents/QTX/Setups" with the
// proposed name "QTXSetup.reg".
class CQTXGUISetupDialog : public SetupFilePrompt {
public:
    static constexpr const char* DEFAULT_NAME = "QTXSetup.reg";

    bool promptSaveFile(std::string& path) override;
    bool promptRecallFile(std::string& path) override;
    // The folder the prompts open in (made when missing).
    static std::string setupFolder();
};
