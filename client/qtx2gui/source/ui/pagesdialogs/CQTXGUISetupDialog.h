#pragma once

#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"

#include <string>

// Asks for a setup file in the setups folder ("QTX/Setups" below the user's documents folder; not
// created: while it is missing the file dialog opens at its nearest existing parent). The setup
// document makes one for each Save Setup or Recall Setup command.
class CQTXGUISetupDialog : public SetupFilePrompt {
public:
    CQTXGUISetupDialog() = default;

    // An existing file; false on Cancel (the path then holds the default name).
    bool promptRecallFile(std::string& path) override;
    // A file to write; ".reg" is appended when the file name has no "." after its first
    // character. False on Cancel.
    bool promptSaveFile(std::string& path) override;

    static std::string setupsFolder();
    // The setups folder, or its nearest parent that exists.
    static std::string initialFolder();

    static constexpr const char* DEFAULT_NAME = "QTXSetup.reg";
    static constexpr const char* FILTER = "Setup Files (*.reg)|*.reg|All Files (*.*)|*.*||";

private:
    bool prompt(bool open, std::string& path);
};
