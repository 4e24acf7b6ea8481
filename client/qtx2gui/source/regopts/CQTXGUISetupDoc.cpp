#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"

#include <exception>

#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"

CQTXGUISetupDoc::CQTXGUISetupDoc(SetupFilePrompt& prompt) : prompt_(prompt) {}

SetupResult CQTXGUISetupDoc::saveSetup()
{
    lastError_.clear();
    std::string path;
    if (!prompt_.promptSaveFile(path)) {
        return e_setupCancelled;
    }
    if (path.empty()) {
        lastError_ = "No setup file was named.";
        return e_setupFailed;
    }
    try {
        AppProfile& prof = profile();
        // A profile that nothing has written yet still exports, as an empty key.
        prof.store().createKey(prof.appKey());
        prof.exportProfile(path);
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return e_setupFailed;
    }
    return e_setupDone;
}

SetupResult CQTXGUISetupDoc::recallSetup()
{
    lastError_.clear();
    std::string path;
    if (!prompt_.promptRecallFile(path)) {
        return e_setupCancelled;
    }
    if (path.empty()) {
        lastError_ = "No setup file was named.";
        return e_setupFailed;
    }
    try {
        profile().importProfile(path);
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return e_setupFailed;
    }
    return e_setupDone;
}
