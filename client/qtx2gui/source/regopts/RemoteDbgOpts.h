#pragma once

#include <string>

#include "qtx2gui/source/regopts/Persistent.h"

struct StoredSection;

// The options of the host's debug log (section "RemoteDbg"): whether it runs ("IsEnabled", default 0),
// the debug level asked of the host ("Level", default 2) and the local log file ("LogFilename").
class RemoteDbgOpts : public Persistent {
public:
    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();

    RemoteDbgOpts();
    RemoteDbgOpts(const RemoteDbgOpts& other);

    virtual void load();
    // False when the store refused.
    virtual bool save();

    bool isEnabled() const { return IsEnabled_; }
    void setEnabled(bool enabled) { IsEnabled_ = enabled; }
    int getLevel() const { return Level_; }
    void setLevel(int level) { Level_ = level; }
    std::string getLogFilename() const { return LogFilename_; }
    void setLogFilename(const std::string& path) { LogFilename_ = path; }

private:
    bool IsEnabled_ = false;
    int Level_ = 2;
    std::string LogFilename_;
};
