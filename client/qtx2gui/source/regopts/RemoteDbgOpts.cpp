/*
 * Loads and saves the debug log options as one registry record, each within a single scope, so
 * that load reads one copy of the section and save commits its three writes together.
 */
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"

#include "qtx2gui/source/regopts/StoredValues.h"

RemoteDbgOpts::RemoteDbgOpts() : Persistent("RemoteDbg") {}

// Persistent cannot be copied, so the base is built anew: the section takes the instance number of
// this moment, and the source's findings and property bag stay behind.
RemoteDbgOpts::RemoteDbgOpts(const RemoteDbgOpts& other)
    : Persistent("RemoteDbg"),
      IsEnabled_(other.IsEnabled_),
      Level_(other.Level_),
      LogFilename_(other.LogFilename_)
{}

void RemoteDbgOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    IsEnabled_ = getProfileBool("IsEnabled", false);
    Level_ = getDeclaredInt("Level", 2);
    LogFilename_ = getProfileString("LogFilename");
}

bool RemoteDbgOpts::save()
{
    WriteScope scope(*this);
    writeProfileBool("IsEnabled", IsEnabled_);
    writeProfileInt("Level", Level_);
    writeProfileString("LogFilename", LogFilename_);
    return scope.commit();
}

StoredSection RemoteDbgOpts::storedValues()
{
    // The host's debug levels.
    static const ValueRange LEVEL{"Debug Log", "debug level", 0, 9, betweenWarning};
    return {"RemoteDbg",
            true,
            {flagValue("IsEnabled", "Debug Log", "enabled"), wholeValue("Level", LEVEL),
             textValue("LogFilename")},
            {}};
}
