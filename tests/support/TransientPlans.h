// The transient records' settings that the suites and benchmarks run against the stand-in host.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/source/regopts/Persistent.h"

namespace testplans {

// Each transient record saved to a file of its own in folder, which is made first; false when the folder
// cannot be made or the settings' save is refused.
[[nodiscard]] inline bool saveArcFolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return false;
    GUIArcCfgObj cfg;
    cfg.setDefaults();
    cfg.setSaveDataEn(true);
    cfg.setBaseDir(folder);
    Persistent store;
    cfg.toProps(store.getProperties());
    return store.saveProperties(GUIArcCfgObj::SECTION);
}

}  // namespace testplans
